// Writes a large benchmark project into a directory, the same for a given
// seed and scale:
//
//   Makefile        variables, functions, pattern rules and the goals
//   inc/levelN.mk   a chain of includes, each including the next
//   src/*.c         sources of the object tree (older)
//   obj/*.o         the object tree itself (newer: up to date)
//   hdr/, hdr2/     headers found through vpath
//
// Goals: "uptodate" (the object tree, nothing to do; for -q), "phony" (the
// explicit targets with large prerequisite lists and tiny recipes; for -n),
// "jobs" (many independent tiny recipes; for -j), "all" (every one).
//
// usage: gen DIR [TARGETS [SEED]]
//
// Two more shapes, each written as a Makefile and an equivalent build.ninja,
// for the side-by-side runs of bench/run:
//
//   gen --flat DIR N     N sources src/dK/fI.c in directories of 100, found by
//                        $(wildcard src/*/*.c); a substitution reference names
//                        the objects obj/dK/fI.o, made by "obj/%.o: src/%.c"
//                        with a cp recipe; one final target "out" over all
//   gen --jobs DIR N     N independent trivial recipes (goal "all"); with
//                        GROW=1 on the command line the Makefile first builds
//                        a variable of about 160 MiB, so the recipes start
//                        from a process of about 400 MiB; the goal "nothing"
//                        runs no recipe (the cost of growing alone)
#include <sys/stat.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct scale {
  int targets;      // explicit phony targets
  int objects;      // object files built by a pattern rule
  int headers;      // headers found through vpath
  int variables;    // simple and recursive variables
  int include_depth;
  int jobs;         // independent recipes for the parallel run
};

void touch(const fs::path &p, time_t when) {
  std::ofstream(p) << "x\n";
  struct timeval tv[2] = {{when, 0}, {when, 0}};
  utimes(p.c_str(), tv);
}

void write_sources(const fs::path &dir, const scale &s, time_t now) {
  fs::create_directories(dir / "src");
  fs::create_directories(dir / "obj");
  fs::create_directories(dir / "hdr");
  fs::create_directories(dir / "hdr2");
  for (int i = 0; i < s.headers; ++i)
    touch(dir / (i % 2 ? "hdr2" : "hdr") / ("h" + std::to_string(i) + ".h"), now - 3600);
  for (int i = 0; i < s.objects; ++i) {
    touch(dir / "src" / ("f" + std::to_string(i) + ".c"), now - 3600);
    touch(dir / "obj" / ("f" + std::to_string(i) + ".o"), now - 60);
  }
}

void write_includes(const fs::path &dir, const scale &s, std::mt19937 &rng) {
  fs::create_directories(dir / "inc");
  for (int d = 0; d < s.include_depth; ++d) {
    std::ofstream out(dir / "inc" / ("level" + std::to_string(d) + ".mk"));
    out << "LEVEL_" << d << " := " << d << "\n";
    out << "DEPTH += $(LEVEL_" << d << ")\n";
    out << "inc_" << d << "_list := $(addprefix inc$(LEVEL_" << d << ")_,"
        << "a b c d e f g h)\n";
    out << "ifeq ($(LEVEL_" << d << "),0)\nFIRST_LEVEL := yes\nelse\n"
        << "OTHER_LEVELS += " << d << "\nendif\n";
    // A few rules per level, so that the reader records rules everywhere.
    for (int k = 0; k < 5; ++k)
      out << "lvl" << d << "_" << k << ": ; @:\n";
    if (d + 1 < s.include_depth)
      out << "include inc/level" << d + 1 << ".mk\n";
    (void)rng;
  }
}

void write_variables(std::ofstream &out, const scale &s, std::mt19937 &rng) {
  out << "WORDS := $(foreach n,0 1 2 3 4 5 6 7 8 9,w$(n)a w$(n)b w$(n)c)\n";
  out << "V0 := $(WORDS)\n";
  for (int i = 1; i < s.variables; ++i) {
    const int j = static_cast<int>(rng() % i);
    switch (i % 6) {
    case 0: out << "V" << i << " := $(patsubst w%,x%,$(V" << j << "))\n"; break;
    case 1: out << "V" << i << " = $(V" << j << ") r" << i << "\n"; break;
    case 2: out << "V" << i << " := $(filter w1a w2b w3c w4a x5b w6c,$(V" << j << ") $(WORDS))\n"; break;
    case 3: out << "V" << i << " := $(sort $(subst a,b,$(V" << j << ")))\n"; break;
    case 4: out << "V" << i << " += $(V" << j << ":w%=y%)\n"; break;
    default: out << "V" << i << " ?= $(strip $(firstword $(V" << j << ")) $(lastword $(WORDS)))\n"; break;
    }
  }
  out << "define reverse\n$(if $(1),$(call reverse,$(wordlist 2,$(words $(1)),$(1))) $(firstword $(1)))\nendef\n";
  out << "REV := $(call reverse,$(WORDS))\n";
  out << "SUM := $(foreach v,$(filter V%,$(.VARIABLES)),$(if $(filter simple,$(flavor $(v))),s,r))\n";
}

void write_makefile(const fs::path &dir, const scale &s, std::mt19937 &rng) {
  std::ofstream out(dir / "Makefile");
  out << "# Generated benchmark makefile.\n";
  out << ".PHONY: all uptodate phony jobs\n";
  out << "all: uptodate phony jobs\n\n";
  write_variables(out, s, rng);

  out << "\nvpath %.h hdr hdr2\n";
  out << "include inc/level0.mk\n\n";

  // Pattern rules that mostly fail, then the one that matches.
  out << "obj/%.o: src/%.f ; @echo never\n";
  out << "obj/%.o: src/%.p ; @echo never\n";
  out << "obj/%.o: src/%.c\n\t@:\n\n";

  // The object tree: every object needs its source (through the pattern rule)
  // and a few headers (no rule of their own; found by vpath).
  out << "OBJS := $(patsubst %,obj/f%.o,";
  for (int i = 0; i < s.objects; ++i)
    out << i << (i + 1 < s.objects ? " " : "");
  out << ")\nuptodate: $(OBJS)\n";
  for (int i = 0; i < s.objects; ++i) {
    out << "obj/f" << i << ".o:";
    for (int k = 0; k < 3; ++k)
      out << " h" << rng() % s.headers << ".h";
    out << "\n";
  }

  // Explicit phony targets; every hundredth has a large prerequisite list.
  out << "\nPHONIES := $(addprefix t,$(shell seq 0 " << s.targets - 1 << "))\n";
  out << ".PHONY: $(PHONIES)\nphony: $(PHONIES)\n";
  for (int i = 0; i < s.targets; ++i) {
    if (i % 50 == 0)
      out << "t" << i << ": TV := $(V" << rng() % s.variables << ")\n";
    out << "t" << i << ":";
    const int n = (i % 100 == 99) ? 500 : static_cast<int>(rng() % 6);
    for (int k = 0; k < n && i > 0; ++k)
      out << " t" << rng() % i;
    out << "\n";
    out << "\t@: $@ $(words $^)" << (i % 50 == 0 ? " $(TV)" : "") << "\n";
  }

  // Independent recipes for the parallel run.
  out << "\nJOBS := $(addprefix j,$(shell seq 0 " << s.jobs - 1 << "))\n";
  out << ".PHONY: $(JOBS)\njobs: $(JOBS)\n$(JOBS):\n\t@true\n";
}

void write_flat(const fs::path &dir, int n, time_t now) {
  for (int i = 0; i < n; ++i) {
    const std::string sub = "d" + std::to_string(i / 100);
    if (i % 100 == 0) {
      fs::create_directories(dir / "src" / sub);
      fs::create_directories(dir / "obj" / sub);
    }
    touch(dir / "src" / sub / ("f" + std::to_string(i) + ".c"), now - 3600);
  }
  std::ofstream mk(dir / "Makefile");
  mk << "SRCS := $(wildcard src/*/*.c)\n"
     << "OBJS := $(SRCS:src/%.c=obj/%.o)\n"
     << "out: $(OBJS)\n\t@touch $@\n"
     << "obj/%.o: src/%.c\n\tcp $< $@\n";
  std::ofstream nj(dir / "build.ninja");
  nj << "rule cp\n  command = cp $in $out\n"
     << "rule touch\n  command = touch $out\n";
  std::string all;
  for (int i = 0; i < n; ++i) {
    const std::string stem = "d" + std::to_string(i / 100) + "/f" + std::to_string(i);
    nj << "build obj/" << stem << ".o: cp src/" << stem << ".c\n";
    all += " obj/" + stem + ".o";
  }
  nj << "build out: touch" << all << "\ndefault out\n";
}

void write_jobs(const fs::path &dir, int n) {
  std::ofstream mk(dir / "Makefile");
  // Doubling a 1.25 KiB word 17 times: 160 MiB, and the copies the expansion
  // makes on the way, without spending long on it.
  mk << "ifdef GROW\nbig := $(subst x,xxxxxxxxxxxxxxxx,$(subst x,xxxxxxxxxxxxxxxx,xxxxx))\n"
     ;
  for (int i = 0; i < 17; ++i) mk << "big := $(big)$(big)\n";
  mk << "endif\n";
  std::ofstream nj(dir / "build.ninja");
  nj << "rule true\n  command = true\n";
  mk << "all:";
  for (int i = 0; i < n; ++i) {
    mk << " j" << i;
    nj << "build j" << i << ": true\n";
  }
  mk << "\nnothing: ; @:\n.PHONY: all nothing";
  for (int i = 0; i < n; ++i) mk << " j" << i;
  mk << "\n";
  for (int i = 0; i < n; ++i) mk << "j" << i << ":\n\t@true\n";
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 4 && (std::string(argv[1]) == "--flat" || std::string(argv[1]) == "--jobs")) {
    const fs::path dir = argv[2];
    const int n = atoi(argv[3]);
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (std::string(argv[1]) == "--flat")
      write_flat(dir, n, time(nullptr));
    else
      write_jobs(dir, n);
    return 0;
  }
  if (argc < 2) {
    fprintf(stderr, "usage: %s DIR [TARGETS [SEED]]\n", argv[0]);
    return 2;
  }
  const fs::path dir = argv[1];
  const int targets = argc > 2 ? atoi(argv[2]) : 20000;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(atoi(argv[3])) : 12345u;
  const scale s{targets, targets / 4, 200, 2000, 100, 2000};

  std::mt19937 rng(seed);
  fs::remove_all(dir);
  fs::create_directories(dir);
  write_sources(dir, s, time(nullptr));
  write_includes(dir, s, rng);
  write_makefile(dir, s, rng);
  return 0;
}
