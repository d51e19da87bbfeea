// Recipe splitting into lines and the prefix flags of each line.
#include <gtest/gtest.h>

#include "scratch.h"

#include <string>
#include <vector>

#include "commands.h"

namespace {

struct chopped {
  std::vector<std::string> lines;
  std::vector<int> flags;
  int any_recurse = 0;
};

// Runs chop_commands on a zeroed record and copies the outcome into containers. Each line is an
// allocation of its own, so the lines are freed one by one before the arrays that hold them.
chopped chop(const std::string &text) {
  commands cmds{};
  cmds.commands = const_cast<char *>(text.c_str());
  chop_commands(&cmds);
  chopped r;
  for (unsigned int i = 0; i < cmds.ncommand_lines; ++i) {
    r.lines.emplace_back(cmds.command_lines[i]);
    r.flags.push_back(cmds.lines_flags[i]);
    free(cmds.command_lines[i]);
  }
  r.any_recurse = cmds.any_recurse;
  free(cmds.command_lines);
  free(cmds.lines_flags);
  return r;
}

TEST(CommandsChop, LinesAndContinuations) {
  // A newline splits unless an odd number of backslashes stands before it: one or three join the
  // lines, while two are an escaped backslash and let the split happen. Joined lines keep both
  // backslash and newline. A blank line in the middle counts as a line, but a final newline does
  // not add one.
  struct {
    const char *text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\nb\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a \\\nb\nc", {"a \\\nb", "c"}},
      {"a \\\\\nb", {"a \\\\", "b"}},
      {"a \\\\\\\nb", {"a \\\\\\\nb"}},
      {"1\n2\n3\n4\n5\n6\n7\n8", {"1", "2", "3", "4", "5", "6", "7", "8"}},
  };
  for (const auto &c : cases) EXPECT_EQ(chop(c.text).lines, c.lines) << c.text;
}

TEST(CommandsChop, PrefixFlags) {
  // Prefix characters count in any order, with blanks between them, up to the first other
  // character, so "echo -@" has none. The recursion flag is also set by $(MAKE) or ${MAKE}
  // anywhere in the line. The closing bracket must follow directly, which leaves out $(MAKE_X) and
  // $(MAKEFLAGS).
  struct {
    const char *line;
    int flags;
  } cases[] = {
      {"echo", 0},
      {"@-+echo", line_silent | line_noerror | line_recurse},
      {"  -@echo", line_noerror | line_silent},
      {"\t@ echo", line_silent},
      {"echo -@", 0},
      {"cd sub && $(MAKE) all", line_recurse},
      {"${MAKE}", line_recurse},
      {"@$(MAKE)X", line_silent | line_recurse},
      {"$(MAKE_X) all", 0},
      {"echo $(MAKEFLAGS)", 0},
  };
  for (const auto &c : cases) {
    chopped r = chop(c.line);
    ASSERT_EQ(r.flags.size(), 1u) << c.line;
    EXPECT_EQ(r.flags[0], c.flags) << c.line;
    EXPECT_EQ(r.lines[0], c.line) << "prefixes stay in the text";
    // any_recurse holds the flag bit itself rather than a plain 1, hence the comparison with the
    // masked value.
    EXPECT_EQ(r.any_recurse, c.flags & line_recurse) << c.line;
  }
}

TEST(CommandsChop, AnyRecurseFromAnyLine) {
  chopped r = chop("echo a\n+echo b\n@echo c");
  EXPECT_EQ(r.flags, (std::vector<int>{0, line_recurse, line_silent}));
  EXPECT_EQ(r.any_recurse, line_recurse);
}

TEST(CommandsChop, SplitOnlyOnce) {
  commands cmds{};
  std::string text = "a\nb";
  cmds.commands = text.data();
  chop_commands(&cmds);
  // The second call must leave the existing split in place, so the array pointer is compared and
  // not just the text. Changing the source to "z" in between also shows that the lines are copies.
  char **first = cmds.command_lines;
  text[0] = 'z';
  chop_commands(&cmds);
  EXPECT_EQ(cmds.command_lines, first);
  EXPECT_STREQ(cmds.command_lines[0], "a");
  // A null record is accepted and ignored.
  chop_commands(nullptr);
}

TEST(CommandsChop, OneShellKeepsOneLine) {
  // This is a global switch, so it is cleared again before anything else runs. The whole recipe
  // stays one line without its final newline, and the flags come from its start alone: the "-"
  // before "false" sets nothing.
  one_shell = 1;
  chopped r = chop("@echo a\n-false\n");
  one_shell = 0;
  EXPECT_EQ(r.lines, (std::vector<std::string>{"@echo a\n-false"}));
  EXPECT_EQ(r.flags, (std::vector<int>{line_silent}));
}

}  // namespace

// ---------------------------------------------------------------------------
// Automatic variables and target deletion.

#include <fcntl.h>

#include "dep.h"
#include "filedef.h"
#include "job.h"
#include "variable.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

class CommandsAuto : public testing::Test {
 protected:
  void SetUp() override {
    strcache_init();
    // The file table has to be ready before enter_file adds the two special targets below. The
    // globals pointing to them are saved first, and TearDown restores them.
    init_hash_files();
    saved_program_ = program;
    program = "make";
    saved_suffix_ = suffix_file;
    saved_default_ = default_file;
    suffix_file = enter_file(strcache_add(".SUFFIXES"));
    default_file = enter_file(strcache_add(".DEFAULT"));
  }
  void TearDown() override {
    program = saved_program_;
    suffix_file = saved_suffix_;
    default_file = saved_default_;
    // DuplicatesAndOrderOnly turns this on; left set, it would change "$?" in the tests that
    // follow.
    always_make_flag = 0;
  }

  static file *Enter(const char *name) { return enter_file(strcache_add(name)); }

  // Prerequisites given as names; a leading '|' marks an order-only one, a
  // trailing '!' a changed one.
  static dep *Deps(std::vector<std::string> names) {
    dep *head = nullptr, **tail = &head;
    // The loop works on a copy of each name so that the markers can be stripped. A name must keep
    // at least one character once the bar is gone, because back() needs one. Appending through
    // tail preserves the order given.
    for (std::string n : names) {
      dep *d = alloc_dep();
      if (n[0] == '|') {
        d->ignore_mtime = 1;
        n.erase(0, 1);
      }
      if (n.back() == '!') {
        d->changed = 1;
        n.pop_back();
      }
      d->file = Enter(n.c_str());
      *tail = d;
      tail = &d->next;
    }
    return head;
  }

  static std::string Var(file *f, const char *name) {
    // Looks in the file's own set, so a global variable of the same name cannot satisfy a check.
    // The length of 1 limits this helper to single-character names, and "<undefined>" tells a
    // missing variable from an empty one.
    variable *v = lookup_variable_in_set(name, 1, f->variables->set);
    return v == nullptr ? "<undefined>" : v->value;
  }

  static void Set(file *f) {
    // The file needs its variable set before the automatic variables can be defined in it, so this
    // call comes first.
    initialize_file_variables(f, 0);
    set_file_variables(f);
  }

 private:
  const char *saved_program_ = nullptr;
  file *saved_suffix_ = nullptr;
  file *saved_default_ = nullptr;
};

TEST_F(CommandsAuto, DuplicatesAndOrderOnly) {
  file *f = Enter("ca_target");
  // "$+" keeps the repeated ca_b while "$^" drops it, and "$?" lists just the one marked as
  // changed. ca_b is order-only in the last entry but normal elsewhere, so "$|" is left with ca_c.
  f->deps = Deps({"ca_b!", "ca_a", "ca_b", "|ca_c", "|ca_b"});
  f->stem = "";
  Set(f);
  EXPECT_EQ(Var(f, "@"), "ca_target");
  EXPECT_EQ(Var(f, "<"), "ca_b");
  EXPECT_EQ(Var(f, "+"), "ca_b ca_a ca_b");
  EXPECT_EQ(Var(f, "^"), "ca_b ca_a");
  EXPECT_EQ(Var(f, "?"), "ca_b");
  EXPECT_EQ(Var(f, "|"), "ca_c");
  EXPECT_EQ(Var(f, "%"), "");
  // The order-only mention of ca_b now counts as a normal prerequisite.
  EXPECT_EQ(f->deps->next->next->next->next->ignore_mtime, 0u);
  EXPECT_EQ(f->deps->ignore_mtime, 0u);

  // With this flag every normal prerequisite counts as newer, so "$?" becomes the same list as
  // "$^", again without duplicates.
  always_make_flag = 1;
  Set(f);
  EXPECT_EQ(Var(f, "?"), "ca_b ca_a");
}

TEST_F(CommandsAuto, EmptyLists) {
  file *f = Enter("ca_lonely");
  f->deps = Deps({"|ca_oo"});
  Set(f);
  EXPECT_EQ(Var(f, "<"), "");
  EXPECT_EQ(Var(f, "^"), "");
  EXPECT_EQ(Var(f, "+"), "");
  EXPECT_EQ(Var(f, "?"), "");
  EXPECT_EQ(Var(f, "|"), "ca_oo");
}

TEST_F(CommandsAuto, StemFromSuffixes) {
  // The stem is the target name minus a known suffix, and it is stored in the file as well. A name
  // that is nothing but the suffix, like ".c", leaves an empty stem. A stem already set, as for
  // ca_pat.x, is kept.
  suffix_file->deps = Deps({".o", ".c"});
  file *f = Enter("ca_foo.c");
  Set(f);
  EXPECT_EQ(Var(f, "*"), "ca_foo");
  EXPECT_STREQ(f->stem, "ca_foo");

  file *g = Enter(".c");
  Set(g);
  EXPECT_EQ(Var(g, "*"), "");

  file *h = Enter("ca_pat.x");
  h->stem = "kept";
  Set(h);
  EXPECT_EQ(Var(h, "*"), "kept");
}

TEST_F(CommandsAuto, ArchiveMember) {
  suffix_file->deps = Deps({".o", ".c"});
  file *f = Enter("ca_lib.a(mem.o)");
  // For an archive member "$@" is the archive, "$%" the member, and "$*" comes from the member
  // name. Prerequisites of that form appear in the lists by member name, so ca_x.a(one.o) becomes
  // one.o.
  f->deps = Deps({"ca_x.a(one.o)", "ca_two.o"});
  Set(f);
  EXPECT_EQ(Var(f, "@"), "ca_lib.a");
  EXPECT_EQ(Var(f, "%"), "mem.o");
  EXPECT_EQ(Var(f, "*"), "mem");
  EXPECT_EQ(Var(f, "^"), "one.o ca_two.o");
  EXPECT_EQ(Var(f, "+"), "one.o ca_two.o");
}

TEST_F(CommandsAuto, DefaultRecipeMakesFirstPrerequisiteTheTarget) {
  commands cmds{};
  cmds.commands = const_cast<char *>("echo");
  // The case is recognised by both files sharing the same recipe record; "$<" then names the
  // target itself instead of ca_other.
  default_file->cmds = &cmds;
  file *f = Enter("ca_defaulted");
  f->cmds = &cmds;
  f->deps = Deps({"ca_other"});
  Set(f);
  EXPECT_EQ(Var(f, "<"), "ca_defaulted");
  // The records outlive the test; leave no pointer into this frame.
  f->cmds = nullptr;
  default_file->cmds = nullptr;
}

class CommandsDelete : public CommandsAuto {
 protected:
  void SetUp() override {
    CommandsAuto::SetUp();
    dir_ = scratch_directory();
  }
  void TearDown() override { CommandsAuto::TearDown(); }

  std::string Path(const char *name) { return dir_ + "/" + name; }
  // Creates an empty file on disk and enters its full path, so the record and the file agree on
  // the name.
  file *Made(const char *name) {
    std::string p = Path(name);
    int fd = open(p.c_str(), O_CREAT | O_WRONLY, 0644);
    close(fd);
    return Enter(p.c_str());
  }
  bool Exists(const char *name) { return access(Path(name).c_str(), F_OK) == 0; }

  std::string dir_;
};

TEST_F(CommandsDelete, ChangedTargetsAreDeleted) {
  file *f = Made("main");
  // Recording the file as nonexistent makes its present time differ from the remembered one, which
  // counts as changed by the recipe. The precious file gets the same treatment, so its flag alone
  // is what saves it.
  f->last_mtime = mtime_nonexistent;
  file *extra = Made("extra");
  extra->last_mtime = mtime_nonexistent;
  file *kept = Made("precious");
  kept->last_mtime = mtime_nonexistent;
  kept->precious = 1;
  f->also_make = Deps({extra->name, kept->name});

  child c{};
  c.file = f;
  CaptureStderr();
  delete_child_targets(&c);
  delete_child_targets(&c);  // once per child
  std::string err = GetCapturedStderr();
  EXPECT_EQ(err, "make: *** Deleting file `" + Path("main") + "'\n" + "make: *** [" + Path("main") +
                     "] Deleting file `" + Path("extra") + "'\n");
  EXPECT_FALSE(Exists("main"));
  EXPECT_FALSE(Exists("extra"));
  EXPECT_TRUE(Exists("precious"));
}

TEST_F(CommandsDelete, UntouchedPhonyAndDirectoriesStay) {
  file *same = Made("same");
  struct stat st;
  ASSERT_EQ(stat(same->name, &st), 0);
  // The timestamp is built from seconds and nanoseconds just as stat reports them. Dropping the
  // nanoseconds could make the file look changed and get it deleted.
  same->last_mtime = file_timestamp_cons(same->name, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  file *phony = Made("phony");
  phony->last_mtime = mtime_nonexistent;
  phony->phony = 1;
  ASSERT_EQ(mkdir(Path("dir").c_str(), 0755), 0);
  file *dir = Enter(Path("dir").c_str());
  dir->last_mtime = mtime_nonexistent;

  CaptureStderr();
  for (file *f : {same, phony, dir}) {
    // Each file gets a new child, because deletion happens once per child and a reused one would
    // skip the later files.
    child c{};
    c.file = f;
    delete_child_targets(&c);
  }
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_TRUE(Exists("same"));
  EXPECT_TRUE(Exists("phony"));
  EXPECT_TRUE(Exists("dir"));
}

}  // namespace

namespace {

TEST(CommandsPrint, RecipeWithOriginAndPrefix) {
  commands cmds{};
  cmds.commands = const_cast<char *>("@echo a\necho b \\\n  c");
  cmds.fileinfo = {"Makefile", 7};
  char saved = cmd_prefix;
  // Printed recipe lines start with this character, including the continuation after a
  // backslash-newline, which keeps its own indentation: ">  c".
  cmd_prefix = '>';
  testing::internal::CaptureStdout();
  print_commands(&cmds);
  // The second print reuses the record with new text and no file name, which selects the
  // "built-in" heading. The output has to follow the new text, and its final newline must not
  // produce an extra prefixed line.
  cmds.fileinfo = {nullptr, 0};
  cmds.commands = const_cast<char *>("x\n");
  print_commands(&cmds);
  cmd_prefix = saved;
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "#  recipe to execute (from `Makefile', line 7):\n>@echo a\n>echo b \\\n>  c\n"
            "#  recipe to execute (built-in):\n>x\n");
}

}  // namespace
