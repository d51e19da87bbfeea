// Mutation fuzzer for the makefile reader, the expansion engine and the
// command line.
//
// Seeds are the makefiles of the end-to-end cases (every "### file:" of a
// case that has a "Makefile"). Each run takes one seed, mutates it with byte
// flips, dictionary tokens and splices from other seeds, and runs the
// program (normally a sanitizer build) on it in a fresh directory with -n,
// -q or -p -q, so that no recipe runs; SHELL is set to /bin/true on the
// command line as well, and "SHELL" in the text is defaced so that no
// makefile can take it back. Runs go in their own network namespace when
// that is allowed.
//
// A run is a finding when it leaves a sanitizer report or ends with a
// sanitizer's exit status, dies by a signal it did not get from us, or
// outlives the time limit twice. Findings are
// written to the output directory, one directory each (Makefile, other
// files, args, env, report), and can be replayed or minimised
// (--minimize writes Makefile.min and the reduced args.txt beside them).
//
// Build it with the sanitizers, then run it on the sanitized program:
//
//   cmake -S . -B build-fuzz -G Ninja -DMAKE_SANITIZE=ON -DMAKE_FUZZ=ON
//         -DCMAKE_BUILD_TYPE=Debug -DMAKE_WERROR=OFF && cmake --build build-fuzz
//   fuzz_makefiles --make build-fuzz/make [--runs N] [--seed S] [--jobs J]
//                  [--timeout SEC] [--mode makefile|cmdline|both]
//                  [--seeds tests/e2e] [--out fuzz-findings]
//   fuzz_makefiles --make build-fuzz/make --replay fuzz-findings/asan-123
//   fuzz_makefiles --make build-fuzz/make --minimize fuzz-findings/asan-123
//
// Run i depends only on the seed and i, so a run repeats exactly. The
// summary's statuses include -1000 for runs that restarted themselves
// without end (a makefile remade by a recipe that changes nothing), which
// are the makefile's own loop and no finding.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#ifndef FUZZ_SEED_DIR
#define FUZZ_SEED_DIR "tests/e2e"
#endif

namespace {

struct InputFile {
  std::string name, text;
};

struct Input {
  std::vector<InputFile> files;  // files[0] is the Makefile
  std::vector<std::string> dirs;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;
};

enum class Kind { ok, sanitizer, stack_overflow, signal, hang };

const char *kind_name(Kind k) {
  switch (k) {
    case Kind::ok: return "ok";
    case Kind::sanitizer: return "asan";
    case Kind::stack_overflow: return "stackoverflow";
    case Kind::signal: return "signal";
    case Kind::hang: return "hang";
  }
  return "?";
}

struct Outcome {
  Kind kind = Kind::ok;
  std::string key;     // what the fault is, for telling findings apart
  std::string report;  // sanitizer log or a note
  int status = 0;
};

struct Options {
  std::string make, seeds = FUZZ_SEED_DIR, out = "fuzz-findings", mode = "both";
  std::string replay, minimize;
  long runs = 2000;
  unsigned long seed = 1;
  int jobs = 0;
  int timeout = 5;
  bool verbose = false;
};

Options opt;
std::string work_root;  // scratch directory of this fuzzer process

// ---------------------------------------------------------------------------
// Files

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool write_file(const std::string &path, std::string_view text) {
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return true;
}

int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
  remove(path);
  return 0;
}

void remove_tree(const std::string &path) { nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

void make_parents(const std::string &dir, const std::string &rel) {
  for (size_t i = rel.find('/'); i != std::string::npos; i = rel.find('/', i + 1))
    mkdir((dir + "/" + rel.substr(0, i)).c_str(), 0755);
}

// A seed file name must stay inside the run directory.
bool safe_name(const std::string &n) {
  return !n.empty() && n[0] != '/' && n.find("..") == std::string::npos;
}

// ---------------------------------------------------------------------------
// Seeds

std::vector<Input> load_seeds(const std::string &dir) {
  std::vector<Input> seeds;
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) {
    std::cerr << "fuzz: cannot open seed directory " << dir << "\n";
    exit(2);
  }
  std::vector<std::string> names;
  while (dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() > 2 && n.ends_with(".t") && n != "fuzz_regressions.t") names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());  // the same seed order everywhere

  for (const auto &n : names) {
    std::istringstream in(read_file(dir + "/" + n));
    std::string line;
    Input cur;
    InputFile *file = nullptr;
    bool noeol = false;
    auto finish_file = [&] {
      if (file != nullptr && noeol && file->text.ends_with('\n')) file->text.pop_back();
      file = nullptr;
    };
    auto finish_case = [&] {
      finish_file();
      auto mk = std::find_if(cur.files.begin(), cur.files.end(), [](auto &f) { return f.name == "Makefile"; });
      if (mk != cur.files.end()) {
        std::iter_swap(cur.files.begin(), mk);
        seeds.push_back(cur);
      }
      cur = Input{};
    };
    while (std::getline(in, line)) {
      if (line.starts_with("### ")) {
        finish_file();
        std::istringstream hdr(line.substr(4));
        std::string what, name;
        hdr >> what >> name;
        if (what == "case:") {
          finish_case();
        } else if (what == "file:" && safe_name(name)) {
          cur.files.push_back({name, ""});
          file = &cur.files.back();
          noeol = line.find(" noeol") != std::string::npos;
        } else if (what == "dir:" && safe_name(name)) {
          cur.dirs.push_back(name);
        }
        continue;
      }
      if (file != nullptr) file->text += line + "\n";
    }
    finish_case();
  }
  return seeds;
}

// ---------------------------------------------------------------------------
// Mutation

const std::vector<std::string> dictionary = {
    "$(", "${", ")", "}", ":", "::", "=", ":=", "::=", "+=", "?=", "!=", "%", "\\", "\n", "\t", "ifeq (", "ifneq (",
    "ifdef ", "ifndef ", "else", "else ifeq (a,b)", "endif", "define ", "endef", "include ", "-include ",
    "sinclude ", "override ", "export ", "unexport ", "private ", "vpath ", "vpath % ", "$(call", "$(eval",
    "$(foreach", "$(patsubst", "$(shell", "$(subst", "$(word", "$(wordlist", "$(words", "$(firstword",
    "$(lastword", "$(filter", "$(filter-out", "$(sort", "$(strip", "$(findstring", "$(dir", "$(notdir",
    "$(suffix", "$(basename", "$(addprefix", "$(addsuffix", "$(join", "$(wildcard", "$(realpath", "$(abspath",
    "$(if", "$(or", "$(and", "$(value", "$(origin", "$(flavor", "$(error", "$(warning", "$(info", "$(file",
    "$(file >", "$(file <", "$(MAKE)", ".PHONY:", ".SECONDEXPANSION:", ".SUFFIXES:", ".DEFAULT:", ".PRECIOUS:",
    ".INTERMEDIATE:", ".SECONDARY:", ".DELETE_ON_ERROR:", ".ONESHELL:", ".POSIX:", ".NOTPARALLEL:",
    ".EXPORT_ALL_VARIABLES:", ".IGNORE:", ".SILENT:", ".LOW_RESOLUTION_TIME:", ".DEFAULT_GOAL", ".RECIPEPREFIX",
    ".VARIABLES", ".FEATURES", ".INCLUDE_DIRS", "MAKEFLAGS", "MAKEFILES", "VPATH", "$$", "$$$$", "|", ";", "#",
    "(", ")", ",", "$@", "$<", "$^", "$+", "$?", "$*", "$%", "$|", "$(@D)", "$(<F)", "$(*:.c=.o)", "$(x:%=%.o)",
    "$(x:a=b)", "%.o: %.c", "%:", "%::", "lib(a.o)", "a(b)", "(", "@", "-", "+", "*", "?", "[", "]", "~", "'",
    "\"", "`", "\\\n", "\\\\", "\\#", "\\%", " ", "  ", "x", "a", "b", "all", ".c.o:", ".o:", "a.o", "foo",
    "$(x)", "$(x)$(x)", "x = $(x)", "x := $(x)", "$($(x))", "$(call x,$(x))", "$(foreach v,a b,$(v))",
    "$(eval x := 1)", "$(eval $(x))", "$(if ,,)", "$(word 0,a)", "$(word -1,a)", "$(wordlist 0,-1,a b)",
    "$(wordlist 99999999999999999999,1,a)", "$(word 18446744073709551617,a)", "$(patsubst %,%%,a)",
    "$(subst ,,a)", "%%", "$(%)", "$(:)", "$(:=)", "$(=)", "$( )", "$()", "${}", "$(", "$", "\x01", "\xff",
    "\r", "\r\n", "\f", "\v", std::string(1, '\0'),
};

const std::string interesting_bytes = "$(){}:=%\\\n\t#;|@+-*?,' \"`$$::;;";

using Rng = std::mt19937_64;

size_t pick(Rng &rng, size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

const std::string &token(Rng &rng) { return dictionary[pick(rng, dictionary.size())]; }

std::string random_line(Rng &rng) {
  std::string s;
  size_t n = 1 + pick(rng, 8);
  for (size_t i = 0; i < n; ++i) s += token(rng);
  return s + "\n";
}

std::string random_lines_of(Rng &rng, const std::string &text) {
  if (text.empty()) return "";
  size_t a = pick(rng, text.size());
  size_t b = std::min(text.size(), a + 1 + pick(rng, 200));
  return text.substr(a, b - a);
}

void mutate(Rng &rng, std::string &s, const std::vector<Input> &seeds) {
  // Mostly few edits, so that runs get past the first syntax error.
  size_t rounds = 1;
  while (rounds < 8 && pick(rng, 2) == 0) ++rounds;
  for (size_t r = 0; r < rounds; ++r) {
    size_t pos = pick(rng, s.size() + 1);
    switch (pick(rng, 11)) {
      case 0:
        if (!s.empty()) s[pick(rng, s.size())] ^= char(1u << pick(rng, 8));
        break;
      case 1:
        if (!s.empty()) s[pick(rng, s.size())] = interesting_bytes[pick(rng, interesting_bytes.size())];
        break;
      case 2:
      case 3:
        s.insert(pos, token(rng));
        break;
      case 4:
        if (pos < s.size()) s.erase(pos, 1 + pick(rng, 16));
        break;
      case 5:
        if (!s.empty()) s.insert(pos, random_lines_of(rng, s));
        break;
      case 6: {
        const Input &other = seeds[pick(rng, seeds.size())];
        s.insert(pos, random_lines_of(rng, other.files[0].text));
        break;
      }
      case 7: {
        size_t nl = s.rfind('\n', pos == 0 ? 0 : pos - 1);
        s.insert(nl == std::string::npos ? 0 : nl + 1, random_line(rng));
        break;
      }
      case 8:
        s.resize(pos);
        break;
      case 9: {
        std::string t = token(rng), rep;
        size_t n = 1 + pick(rng, 300);
        for (size_t i = 0; i < n; ++i) rep += t;
        s.insert(pos, rep);
        break;
      }
      case 10:
        s.insert(pos, 1, char(pick(rng, 256)));
        break;
    }
  }
  if (s.size() > 65536) s.resize(65536);
}

// No makefile may take SHELL (or .SHELLFLAGS) back from /bin/true.
void deface_shell(std::string &s) {
  for (size_t i = s.find("SHELL"); i != std::string::npos; i = s.find("SHELL", i)) s[i + 4] = 'X';
}

const std::vector<std::vector<std::string>> safe_arg_sets = {
    {"-n"}, {"-p", "-q"}, {"-r", "-R", "-n"}, {"-n", "-k", "-j4"}, {"-n", "-B", "--warn-undefined-variables"},
    {"-q", "-r"}, {"-n", "-p"}, {"-n", "-d"}, {"-q", "-k"}, {"-p", "-q", "-k"},
};

// One row of the switch table, as far as the command-line fuzzing needs it.
struct Switch {
  const char *name;  // "-x" or "--long"
  int arg;           // 0 none, 1 required, 2 optional
};

const std::vector<Switch> switch_table = {
    {"-b", 0}, {"-B", 0}, {"--always-make", 0}, {"-C", 1}, {"--directory", 1}, {"-d", 0}, {"--debug", 2},
    {"-e", 0}, {"--environment-overrides", 0}, {"-f", 1}, {"--file", 1}, {"--makefile", 1}, {"-h", 0},
    {"-i", 0}, {"-I", 1}, {"--include-dir", 1}, {"-j", 2}, {"--jobs", 2}, {"--jobserver-fds", 1}, {"-k", 0},
    {"-l", 2}, {"--load-average", 2}, {"--max-load", 2}, {"-L", 0}, {"-m", 0}, {"-n", 0}, {"--dry-run", 0},
    {"--recon", 0}, {"-o", 1}, {"--old-file", 1}, {"--assume-old", 1}, {"-p", 0}, {"-q", 0}, {"-r", 0},
    {"-R", 0}, {"-s", 0}, {"--quiet", 0}, {"-S", 0}, {"--stop", 0}, {"-v", 0}, {"--verbosity", 1}, {"-w", 0},
    {"--no-print-directory", 0}, {"-W", 1}, {"--what-if", 1}, {"--new-file", 1}, {"--assume-new", 1},
    {"--warn-undefined-variables", 0}, {"--eval", 1}, {"--", 0}, {"-", 0}, {"--d", 2}, {"--no", 0},
    {"-x", 0}, {"--bogus", 0}, {"-jkn", 0}, {"-nj", 1}, {"-nC", 1}, {"-nf", 1},
};

const std::vector<std::string> switch_args = {
    "", "0", "1", "2", "4", "-1", "2x", "x", "99999999999999999999", "4294967297", ".5", "1e308", "nan",
    "-inf", "a", "b,v", "v,j", "x", ",", ",,", "a,,b", "basic", "i m", ".", "sub", "nonexist", "Makefile",
    "-", "3,4", "-1,-1", "0,1", "999999,2", "a,b", "3,", ",4", "x=1", "$(x)", "$$", "\\", "a\\ b", " ",
    "all", "%", "x := $(x)", "$(eval $(eval x))", "define x", "ifeq (", "endif", "include nonexist",
    "MAKEFLAGS+=k", "=", "foo:", ".PHONY: -", "$(info $(MAKEFLAGS))",
};

std::string random_word(Rng &rng) {
  switch (pick(rng, 4)) {
    case 0: return switch_args[pick(rng, switch_args.size())];
    case 1: return token(rng) + token(rng);
    case 2: return "V" + std::to_string(pick(rng, 3)) + "=" + token(rng);
    default: return "t" + std::to_string(pick(rng, 5));
  }
}

void add_random_switch(Rng &rng, std::vector<std::string> &args) {
  const Switch &sw = switch_table[pick(rng, switch_table.size())];
  std::string name = sw.name;
  if (name.starts_with("--") && name.size() > 4 && pick(rng, 3) == 0)
    name.resize(3 + pick(rng, name.size() - 3));  // an abbreviation, possibly ambiguous
  if (sw.arg == 0 || (sw.arg == 2 && pick(rng, 2) == 0)) {
    args.push_back(name);
  } else if (pick(rng, 2) == 0) {
    args.push_back(name);
    args.push_back(random_word(rng));
  } else {
    args.push_back(name + (name.starts_with("--") ? "=" : "") + random_word(rng));
  }
  // -C must not leave the run directory.
  if (!args.empty() && (name == "-C" || name.starts_with("--di") || name == "-nC")) {
    std::string &a = args.back();
    if (a.find("..") != std::string::npos || a.find('/') != std::string::npos) a = name + (name[1] == '-' ? "=sub" : "sub");
  }
}

std::string random_makeflags(Rng &rng) {
  std::string s;
  size_t n = pick(rng, 6);
  static const std::string letters = "BdeiknLpqrRsStvw-= \\$";
  if (pick(rng, 2) == 0)
    for (size_t i = 0; i < 1 + pick(rng, 5); ++i) s += letters[pick(rng, letters.size())];
  for (size_t i = 0; i < n; ++i) {
    if (!s.empty()) s += pick(rng, 4) == 0 ? "  " : " ";
    std::vector<std::string> a;
    if (pick(rng, 3) == 0) a.push_back(random_word(rng));
    else add_random_switch(rng, a);
    for (auto &w : a) s += w + " ";
  }
  if (pick(rng, 4) == 0) s += "\\";
  return s;
}

// Every command line keeps -n or -q, on the command line and in MAKEFLAGS,
// and -t only ever with -n.
Input make_input(unsigned long iteration, const std::vector<Input> &seeds) {
  std::seed_seq sq{(unsigned long)opt.seed, iteration};
  Rng rng(sq);
  Input in = seeds[pick(rng, seeds.size())];
  bool cmdline = opt.mode == "cmdline" || (opt.mode == "both" && pick(rng, 4) == 0);

  if (!cmdline || pick(rng, 3) == 0) mutate(rng, in.files[0].text, seeds);
  if (pick(rng, 10) == 0 && in.files.size() > 1) {
    size_t i = 1 + pick(rng, in.files.size() - 1);
    mutate(rng, in.files[i].text, seeds);
  }
  for (auto &f : in.files) deface_shell(f.text);

  if (!cmdline) {
    in.args = safe_arg_sets[pick(rng, safe_arg_sets.size())];
  } else {
    in.args = {pick(rng, 2) ? "-n" : "-q"};
    size_t n = 1 + pick(rng, 6);
    for (size_t i = 0; i < n; ++i) add_random_switch(rng, in.args);
    if (pick(rng, 2) == 0) in.env.push_back({"MAKEFLAGS", "n " + random_makeflags(rng)});
    if (pick(rng, 6) == 0) in.env.push_back({"MAKELEVEL", switch_args[pick(rng, switch_args.size())]});
    if (pick(rng, 8) == 0) in.env.push_back({"MAKEFILES", random_word(rng)});
    if (pick(rng, 8) == 0) in.env.push_back({"MFLAGS", random_makeflags(rng)});
    for (auto &a : in.args) deface_shell(a);
    for (auto &e : in.env) deface_shell(e.second);
  }
  return in;
}

// ---------------------------------------------------------------------------
// Running

double now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct Slot {
  std::string dir;  // the slot's scratch directory; the run happens in dir/run
  pid_t pid = 0;
  double deadline = 0;
  bool killed = false;
  bool restart_loop = false;
};

// A makefile whose rule claims to remake it without changing it makes the
// program restart itself for ever; that is the makefile's own loop. The
// restarted process keeps its pid and shows the count in its environment.
bool restarting(pid_t pid) {
  std::string env = read_file("/proc/" + std::to_string(pid) + "/environ");
  size_t at = env.find(std::string("\0MAKE_RESTARTS=", 15));
  return at != std::string::npos && atol(env.c_str() + at + 15) > 2;
}

void kill_slot(Slot &s) {
  s.restart_loop = restarting(s.pid);
  kill(-s.pid, SIGKILL);
  s.killed = true;
}

void prepare(const Slot &slot, const Input &in) {
  remove_tree(slot.dir);
  mkdir(slot.dir.c_str(), 0755);
  std::string run = slot.dir + "/run";
  mkdir(run.c_str(), 0755);
  mkdir((slot.dir + "/bin").c_str(), 0755);
  mkdir((run + "/sub").c_str(), 0755);
  for (auto &d : in.dirs) {
    make_parents(run, d + "/");
    mkdir((run + "/" + d).c_str(), 0755);
  }
  for (auto &f : in.files) {
    make_parents(run, f.name);
    write_file(run + "/" + f.name, f.text);
  }
}

// The statuses the sanitizers end a run with (set in exec_child).
constexpr int asan_exit_code = 86;
constexpr int ubsan_exit_code = 87;

[[noreturn]] void exec_child(const Slot &slot, const Input &in) {
  setpgid(0, 0);
  unshare(CLONE_NEWNET);  // no network where allowed; harmless when not
  if (chdir((slot.dir + "/run").c_str()) != 0) _exit(125);
  int null_in = open("/dev/null", O_RDONLY);
  int null_out = open("/dev/null", O_WRONLY);
  int err = open((slot.dir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(null_in, 0);
  dup2(null_out, 1);
  dup2(err, 2);
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  rlimit fs{32u << 20, 32u << 20};
  setrlimit(RLIMIT_FSIZE, &fs);
  rlimit cpu{rlim_t(opt.timeout * 3 + 5), rlim_t(opt.timeout * 3 + 6)};
  setrlimit(RLIMIT_CPU, &cpu);
  // Endless $(call) or $(eval) recursion is the makefile's own fault; a
  // hard stack limit makes it end soon in a stack overflow (which the
  // program may not raise past) instead of eating all memory.
  rlimit stack{16u << 20, 64u << 20};
  setrlimit(RLIMIT_STACK, &stack);
  signal(SIGXFSZ, SIG_IGN);

  std::vector<std::string> env = {
      "PATH=" + slot.dir + "/bin", "HOME=" + slot.dir, "LC_ALL=C",
      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:exitcode=" + std::to_string(asan_exit_code) +
          ":allocator_may_return_null=1:"
      "hard_rss_limit_mb=3000:detect_stack_use_after_return=0:log_path=" + slot.dir + "/san",
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=" + std::to_string(ubsan_exit_code) +
          ":log_path=" + slot.dir + "/san",
  };
  for (auto &e : in.env) env.push_back(e.first + "=" + e.second);
  std::vector<std::string> args = {opt.make};
  args.insert(args.end(), in.args.begin(), in.args.end());
  args.push_back("SHELL=/bin/true");

  std::vector<char *> argv, envp;
  for (auto &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  execve(opt.make.c_str(), argv.data(), envp.data());
  _exit(127);
}

void start(Slot &slot, const Input &in, int timeout) {
  prepare(slot, in);
  pid_t pid = fork();
  if (pid == 0) exec_child(slot, in);
  setpgid(pid, pid);
  slot.pid = pid;
  slot.deadline = now() + timeout;
  slot.killed = false;
  slot.restart_loop = false;
}

// The fault's identity: the sanitizer's headline and the first frame in
// the program's own code.
std::string fault_key(const std::string &log) {
  std::string head, frame;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (head.empty() && (line.find("ERROR: ") != std::string::npos || line.find("runtime error:") != std::string::npos)) {
      head = line.substr(line.find(line.find("runtime error:") != std::string::npos ? "runtime error:" : "ERROR: "));
      size_t addr = head.find(" on address");
      if (addr != std::string::npos) head.resize(addr);
      if (line.find("runtime error:") != std::string::npos) {
        size_t sp = line.find(": runtime error");
        head = line.substr(line.rfind('/', sp) == std::string::npos ? 0 : line.rfind('/', sp) + 1, sp) + " " + head;
      }
    }
    if (frame.empty() && line.find("    #") == 0 && line.find(" in ") != std::string::npos &&
        line.find("libasan") == std::string::npos && line.find("libubsan") == std::string::npos &&
        line.find("libc.so") == std::string::npos && line.find("__interceptor") == std::string::npos &&
        line.find("__asan") == std::string::npos && line.find("__sanitizer") == std::string::npos &&
        line.find("libstdc++") == std::string::npos) {
      frame = line.substr(line.find(" in ") + 4);
      size_t lp = frame.find(" /");
      if (lp != std::string::npos) frame = frame.substr(0, lp) + " " + frame.substr(frame.rfind('/') + 1);
    }
  }
  return head + " @ " + frame;
}

// Stack overflows are told apart by the functions that recur most.
std::string recursion_key(const std::string &log) {
  std::map<std::string, int> count;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    size_t at = line.find(" in ");
    if (line.find("    #") != 0 || at == std::string::npos || line.find("sanitizer") != std::string::npos) continue;
    std::string fn = line.substr(at + 4);
    fn = fn.substr(0, fn.find(' '));
    ++count[fn.substr(0, fn.find('('))];
  }
  std::vector<std::pair<int, std::string>> top;
  for (auto &[fn, n] : count) top.push_back({-n, fn});
  std::sort(top.begin(), top.end());
  std::string key = "stack-overflow in";
  for (size_t i = 0; i < top.size() && i < 3; ++i) key += " " + top[i].second;
  return key;
}

Outcome collect(const Slot &slot, int wstatus) {
  Outcome o;
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
  std::string log;
  if (DIR *d = opendir(slot.dir.c_str())) {
    while (dirent *e = readdir(d))
      if (std::string_view(e->d_name).starts_with("san.")) log += read_file(slot.dir + "/" + e->d_name);
    closedir(d);
  }
  if (!log.empty()) {
    o.kind = log.find("stack-overflow") != std::string::npos ? Kind::stack_overflow : Kind::sanitizer;
    if (log.find("rss limit exhausted") != std::string::npos || log.find("out of memory") != std::string::npos ||
        log.find("allocation-size-too-big") != std::string::npos)
      o.kind = Kind::hang;  // runaway growth: judged like a hang
    o.key = o.kind == Kind::stack_overflow ? recursion_key(log) : fault_key(log);
    o.report = log;
  } else if (WIFEXITED(wstatus) && (o.status == asan_exit_code || o.status == ubsan_exit_code)) {
    // A sanitizer ended the run but its log went missing (a descriptor
    // limit, a full disk, the program's own handler): still a finding.
    o.kind = Kind::sanitizer;
    o.key = std::string(o.status == asan_exit_code ? "AddressSanitizer" : "UndefinedBehaviorSanitizer") +
            " exit status without a report";
  } else if (slot.killed && slot.restart_loop) {
    o.status = -1000;  // counted apart, not a finding
  } else if (slot.killed) {
    o.kind = Kind::hang;
    o.key = "timeout";
  } else if (WIFSIGNALED(wstatus) && WTERMSIG(wstatus) != SIGXCPU && WTERMSIG(wstatus) != SIGXFSZ) {
    o.kind = Kind::signal;
    o.key = std::string("signal ") + strsignal(WTERMSIG(wstatus));
  } else if (WIFSIGNALED(wstatus)) {
    o.kind = Kind::hang;
    o.key = "cpu limit";
  }
  if (o.kind != Kind::ok && o.report.empty()) o.report = read_file(slot.dir + "/stderr").substr(0, 20000);
  return o;
}

// Runs one input to the end in the given slot.
Outcome run_one(Slot &slot, const Input &in, int timeout) {
  start(slot, in, timeout);
  int ws = 0;
  for (;;) {
    pid_t r = waitpid(slot.pid, &ws, WNOHANG);
    if (r == slot.pid) break;
    if (now() > slot.deadline && !slot.killed) kill_slot(slot);
    usleep(2000);
  }
  kill(-slot.pid, SIGKILL);  // stray children of the run
  return collect(slot, ws);
}

// ---------------------------------------------------------------------------
// Findings

void save_input(const std::string &dir, const Input &in) {
  mkdir(dir.c_str(), 0755);
  std::string files = dir + "/files";
  mkdir(files.c_str(), 0755);
  std::ofstream list(dir + "/files.txt");
  for (auto &f : in.files) {
    make_parents(files, f.name);
    write_file(files + "/" + f.name, f.text);
    list << f.name << "\n";
  }
  std::ofstream dirs(dir + "/dirs.txt");
  for (auto &d : in.dirs) dirs << d << "\n";
  std::ofstream args(dir + "/args.txt");
  for (auto &a : in.args) args << a << "\n";
  std::ofstream env(dir + "/env.txt");
  for (auto &e : in.env) env << e.first << "=" << e.second << "\n";
}

std::vector<std::string> lines_of(const std::string &path) {
  std::vector<std::string> v;
  std::istringstream in(read_file(path));
  std::string l;
  while (std::getline(in, l)) v.push_back(l);
  return v;
}

Input load_input(const std::string &dir) {
  Input in;
  for (auto &n : lines_of(dir + "/files.txt")) in.files.push_back({n, read_file(dir + "/files/" + n)});
  if (std::ifstream(dir + "/Makefile.min")) in.files[0].text = read_file(dir + "/Makefile.min");
  in.dirs = lines_of(dir + "/dirs.txt");
  in.args = lines_of(dir + "/args.txt");
  for (auto &e : lines_of(dir + "/env.txt")) {
    size_t eq = e.find('=');
    in.env.push_back({e.substr(0, eq), e.substr(eq + 1)});
  }
  return in;
}

// Shrinks the Makefile (and the argument list) while the same fault stays.
void minimize(Slot &slot, Input in, const Outcome &want) {
  auto same = [&](const Input &t) {
    Outcome o = run_one(slot, t, want.kind == Kind::hang ? opt.timeout : opt.timeout * 2);
    return o.kind == want.kind && (want.kind == Kind::hang || o.key == want.key);
  };
  for (size_t i = 0; i < in.args.size();) {
    Input t = in;
    t.args.erase(t.args.begin() + long(i));
    if (same(t)) in = t;
    else ++i;
  }
  for (size_t i = 1; i < in.files.size();) {
    Input t = in;
    t.files.erase(t.files.begin() + long(i));
    if (same(t)) in = t;
    else ++i;
  }
  std::string &text = in.files[0].text;
  for (size_t chunk = std::max<size_t>(1, text.size() / 2); chunk >= 1; chunk /= 2) {
    for (size_t pos = 0; pos < text.size();) {
      Input t = in;
      t.files[0].text.erase(pos, chunk);
      if (same(t)) {
        in = t;
      } else {
        pos += chunk;
      }
    }
    if (chunk == 1) break;
  }
  std::cout << "minimised Makefile (" << text.size() << " bytes):\n" << text << "\nargs:";
  for (auto &a : in.args) std::cout << " " << a;
  std::cout << "\n";
  write_file(opt.minimize + "/Makefile.min", text);
  std::ofstream(opt.minimize + "/args.txt") << [&] {
    std::string s;
    for (auto &a : in.args) s += a + "\n";
    return s;
  }();
}

void usage() {
  std::cerr << "usage: fuzz_makefiles --make PROGRAM [--runs N] [--seed S] [--jobs J] [--timeout SEC]\n"
               "       [--mode makefile|cmdline|both] [--seeds DIR] [--out DIR] [--verbose]\n"
               "       fuzz_makefiles --make PROGRAM --replay FINDING_DIR | --minimize FINDING_DIR\n";
  exit(2);
}

void parse_options(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage();
      return argv[++i];
    };
    if (a == "--make") opt.make = value();
    else if (a == "--seeds") opt.seeds = value();
    else if (a == "--out") opt.out = value();
    else if (a == "--mode") opt.mode = value();
    else if (a == "--runs") opt.runs = std::stol(value());
    else if (a == "--seed") opt.seed = std::stoul(value());
    else if (a == "--jobs") opt.jobs = std::stoi(value());
    else if (a == "--timeout") opt.timeout = std::stoi(value());
    else if (a == "--replay") opt.replay = value();
    else if (a == "--minimize") opt.minimize = value();
    else if (a == "--verbose") opt.verbose = true;
    else usage();
  }
  if (opt.make.empty()) usage();
  if (opt.make[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) opt.make = std::string(cwd) + "/" + opt.make;
  }
  if (opt.jobs <= 0) opt.jobs = int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

int fuzz(const std::vector<Input> &seeds) {
  mkdir(opt.out.c_str(), 0755);
  std::vector<Slot> slots(size_t(opt.jobs));
  std::vector<std::pair<long, Input>> running(slots.size());
  for (size_t i = 0; i < slots.size(); ++i) slots[i].dir = work_root + "/w" + std::to_string(i);
  std::map<std::string, long> seen;  // fault key -> first run
  std::map<int, long> statuses;
  long next = 0, done = 0, findings = 0;
  Slot confirm{work_root + "/confirm"};

  while (done < opt.runs) {
    for (size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].pid == 0 && next < opt.runs) {
        running[i] = {next, make_input((unsigned long)next, seeds)};
        start(slots[i], running[i].second, opt.timeout);
        ++next;
      }
    }
    bool any = false;
    for (size_t i = 0; i < slots.size(); ++i) {
      Slot &s = slots[i];
      if (s.pid == 0) continue;
      int ws = 0;
      if (waitpid(s.pid, &ws, WNOHANG) != s.pid) {
        if (now() > s.deadline && !s.killed) kill_slot(s);
        continue;
      }
      any = true;
      kill(-s.pid, SIGKILL);
      Outcome o = collect(s, ws);
      s.pid = 0;
      ++done;
      ++statuses[o.status];
      if (opt.verbose) {
        std::string err = read_file(s.dir + "/stderr");
        std::cout << "run " << running[i].first << " status " << o.status << ": " << err.substr(0, err.find('\n'))
                  << "\n";
      }
      if (o.kind == Kind::hang && o.key == "timeout") {
        // A loaded machine is slow: only a second, longer timeout counts.
        o = run_one(confirm, running[i].second, opt.timeout * 3);
      }
      if (o.kind == Kind::ok) continue;
      std::string key = std::string(kind_name(o.kind)) + ": " + o.key;
      bool fresh = !seen.count(key);
      if (fresh) seen[key] = running[i].first;
      if (!fresh && !opt.verbose) continue;
      ++findings;
      std::string dir = opt.out + "/" + kind_name(o.kind) + "-" + std::to_string(running[i].first);
      save_input(dir, running[i].second);
      write_file(dir + "/report.txt", key + "\n\n" + o.report);
      std::cout << "run " << running[i].first << ": " << key << (fresh ? "  [new]" : "") << "  -> " << dir
                << std::endl;
    }
    if (!any) usleep(2000);
    if (done % 500 == 0 && any) std::cerr << "fuzz: " << done << " runs\n";
  }
  std::cout << "\n" << done << " runs, " << seen.size() << " distinct findings\n";
  for (auto &[k, r] : seen) std::cout << "  run " << r << ": " << k << "\n";
  std::cout << "exit statuses (-1000: endless restart):";
  for (auto &[st, n] : statuses) std::cout << " " << st << "x" << n;
  std::cout << "\n";
  return seen.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  parse_options(argc, argv);
  char tmpl[] = "/tmp/fuzz-makefiles-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) {
    perror("mkdtemp");
    return 2;
  }
  work_root = tmpl;
  int rc = 0;
  if (!opt.replay.empty() || !opt.minimize.empty()) {
    std::string dir = opt.replay.empty() ? opt.minimize : opt.replay;
    Input in = load_input(dir);
    Slot slot{work_root + "/replay"};
    Outcome o = run_one(slot, in, opt.timeout * 3);
    std::cout << kind_name(o.kind) << ": " << o.key << " (status " << o.status << ")\n";
    if (opt.verbose || !opt.replay.empty()) std::cout << o.report << read_file(slot.dir + "/stderr").substr(0, 4000);
    if (!opt.minimize.empty() && o.kind != Kind::ok) minimize(slot, in, o);
    rc = o.kind == Kind::ok ? 0 : 1;
  } else {
    std::vector<Input> seeds = load_seeds(opt.seeds);
    std::cerr << "fuzz: " << seeds.size() << " seeds, " << opt.runs << " runs, seed " << opt.seed << ", "
              << opt.jobs << " jobs\n";
    rc = fuzz(seeds);
  }
  remove_tree(work_root);
  return rc;
}
