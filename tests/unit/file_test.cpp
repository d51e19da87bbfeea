/*
 * Exercises the table that maps names to file records, from lookup and merging to dumps,
 * prerequisite binding, timestamps and removal of intermediates. The FileDb fixture prepares the
 * string cache and the table, and its helpers build records, prerequisite links and recipes by
 * hand. Most tests then call one table operation and inspect the record fields or the captured
 * output. Two derived fixtures add a fixed time zone and a scratch directory. Since records
 * outlive their test, any flag or pointer that could affect a later walk over the table has to be
 * reset.
 */
#include <gtest/gtest.h>

#include "scratch.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "commands.h"
#include "dep.h"
#include "filedef.h"
#include "hash.h"
#include "make.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// The file table is process-wide and shared with other suites, so every
// test works on names of its own.
class FileDb : public testing::Test {
 protected:
  // Both set-up calls run before every test, so they must leave existing records usable. The
  // program name is pinned because expected messages begin with "make:".
  void SetUp() override {
    strcache_init();
    init_hash_files();
    saved_program_ = program;
    program = "make";
  }
  void TearDown() override { program = saved_program_; }

  // The name goes through the string cache first, because a record keeps the pointer it is given.
  static file *Enter(const char *name) { return enter_file(strcache_add(name)); }

  // A record whose double_colon points to itself is the head of a double-colon chain. This has to
  // be set before the name is entered again: it makes the next Enter append a new record instead
  // of returning this one.
  static file *DoubleColon(const char *name) {
    file *f = Enter(name);
    f->double_colon = f;
    f->is_target = 1;
    return f;
  }

  // Builds a single unlinked prerequisite. An order-only one is marked through ignore_mtime, which
  // the printing code uses to put it after the bar.
  static dep *Dep(file *f, bool order_only = false) {
    dep *d = alloc_dep();
    d->file = f;
    d->ignore_mtime = order_only;
    return d;
  }

  // The text is copied, but filenm is kept as a bare pointer and must outlive the recipe. A null
  // filenm stands for a recipe found by implicit rule search, as the conflict test relies on.
  static commands *Recipe(const char *text, const char *filenm, unsigned long line) {
    auto *c = static_cast<commands *>(xcalloc(sizeof(commands)));
    c->fileinfo.filenm = filenm;
    c->fileinfo.lineno = line;
    c->commands = xstrdup(text);
    return c;
  }

 private:
  const char *saved_program_ = nullptr;
};

// Leading "./" pairs and the extra slashes after them are dropped, so ".//.//fdb_norm" becomes
// "fdb_norm". A name made of nothing else keeps one "./" rather than becoming empty. Inner "/./",
// "../" and a trailing slash are left alone, so those spellings name different records.
TEST_F(FileDb, LookupStripsLeadingDotSlashOnly) {
  file *foo = Enter("fdb_norm");
  file *dot = Enter("./");
  file *odd = Enter("fdb_x/./bar");
  struct Case {
    const char *query;
    file *want;
  } cases[] = {
      {"fdb_norm", foo},       {"./fdb_norm", foo},       {"././fdb_norm", foo},
      {".//fdb_norm", foo},    {".//.//fdb_norm", foo},   {"./", dot},
      {".//", dot},            {"././", dot},             {"fdb_x/./bar", odd},
      {"fdb_x/bar", nullptr},  {"../fdb_norm", nullptr},  {"fdb_norm/", nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(lookup_file(c.query), c.want) << c.query;
}

TEST_F(FileDb, EnterFileStartsCleanAndReturnsTheSameRecord) {
  file *f = Enter("fdb_plain");
  // Pointer equality is meant here: the display name and the hash key share one string until a
  // rename separates them.
  EXPECT_EQ(f->name, f->hname);
  EXPECT_EQ(f->update_status, -1);
  // A record that is alone is its own last element.
  EXPECT_EQ(f->last, f);
  EXPECT_EQ(f->last_mtime, mtime_unknown);
  EXPECT_EQ(Enter("fdb_plain"), f);
}

// The table holds just the head, and later entries hang off it through prev, which leads from
// older to newer records. The head's last field points at the tail, and each added record points
// back to the head through double_colon.
TEST_F(FileDb, DoubleColonChainKeepsEntryOrder) {
  file *head = DoubleColon("fdb_dc");
  file *second = Enter("fdb_dc");
  file *third = Enter("fdb_dc");
  ASSERT_NE(second, head);
  ASSERT_NE(third, second);
  EXPECT_EQ(lookup_file("fdb_dc"), head);
  EXPECT_EQ(head->prev, second);
  EXPECT_EQ(second->prev, third);
  EXPECT_EQ(third->prev, nullptr);
  EXPECT_EQ(head->last, third);
  EXPECT_EQ(second->double_colon, head);
  EXPECT_EQ(third->double_colon, head);
}

// With no record under the new name there is nothing to merge. The hash key changes, while the
// display name stays "fdb_old" and no renamed link is set.
TEST_F(FileDb, RehashOntoFreeNameOnlyRekeys) {
  file *f = Enter("fdb_old");
  rehash_file(f, strcache_add("fdb_new"));
  EXPECT_EQ(lookup_file("fdb_old"), nullptr);
  EXPECT_EQ(lookup_file("fdb_new"), f);
  EXPECT_STREQ(f->hname, "fdb_new");
  EXPECT_STREQ(f->name, "fdb_old");
  EXPECT_EQ(f->renamed, nullptr);
}

// Unlike rehash_file, rename_file also changes the display name, and it does so for the records
// behind the head as well.
TEST_F(FileDb, RenameChangesNamesAlongTheChain) {
  file *head = DoubleColon("fdb_rn");
  file *second = Enter("fdb_rn");
  rename_file(head, strcache_add("fdb_rn2"));
  EXPECT_EQ(lookup_file("fdb_rn2"), head);
  EXPECT_STREQ(head->name, "fdb_rn2");
  EXPECT_STREQ(second->name, "fdb_rn2");
  EXPECT_STREQ(second->hname, "fdb_rn2");
}

TEST_F(FileDb, RehashToSameNameDoesNothing) {
  file *f = Enter("fdb_same");
  // The argument is a plain literal and not the cached pointer, so the names have to be compared
  // as text.
  rehash_file(f, "fdb_same");
  EXPECT_EQ(lookup_file("fdb_same"), f);
  EXPECT_EQ(f->renamed, nullptr);
}

// The larger timestamp wins whichever side holds it, and a nonexistent mark loses to a real time
// such as 7. The time before update is different: it comes from the renamed record even in the
// second case, where 5 is put beside 9 and the target keeps its own last_mtime.
TEST_F(FileDb, MergeKeepsLaterTimeAndRenamedRecordsBeforeUpdateTime) {
  struct Case {
    file_timestamp from, to, want;
  } cases[] = {{5, 9, 9}, {9, 5, 9}, {mtime_nonexistent, 7, 7}};
  int n = 0;
  for (const Case &c : cases) {
    std::string from_name = "fdb_mt_from" + std::to_string(n);
    // The counter advances after both names are built, so a pair shares one number and the next
    // case gets fresh records.
    std::string to_name = "fdb_mt_to" + std::to_string(n++);
    file *from = Enter(from_name.c_str());
    file *to = Enter(to_name.c_str());
    from->last_mtime = c.from;
    to->last_mtime = c.to;
    from->mtime_before_update = 42;
    to->mtime_before_update = 17;
    rehash_file(from, strcache_add(to_name.c_str()));
    EXPECT_EQ(to->last_mtime, c.want);
    EXPECT_EQ(to->mtime_before_update, 42u);
    // The merged record is not in the table any more, and its renamed link leads to the record
    // that replaced it.
    EXPECT_EQ(from->renamed, to);
    EXPECT_EQ(lookup_file(from_name.c_str()), nullptr);
    EXPECT_EQ(lookup_file(to_name.c_str()), to);
  }
}

// The target's own prerequisites stay in front and those of the renamed record follow, giving a
// then b. A merged flag is set if either side had it: precious and phony come from one record,
// cmd_target from the other.
TEST_F(FileDb, MergeAppendsPrerequisitesAndOrsFlags) {
  file *from = Enter("fdb_mg_from");
  file *to = Enter("fdb_mg_to");
  file *a = Enter("fdb_mg_a");
  file *b = Enter("fdb_mg_b");
  to->deps = Dep(a);
  from->deps = Dep(b);
  from->precious = 1;
  from->phony = 1;
  from->intermediate = 1;  // not one of the merged flags
  to->cmd_target = 1;
  rehash_file(from, strcache_add("fdb_mg_to"));
  ASSERT_NE(to->deps, nullptr);
  EXPECT_EQ(to->deps->file, a);
  ASSERT_NE(to->deps->next, nullptr);
  EXPECT_EQ(to->deps->next->file, b);
  EXPECT_TRUE(to->precious);
  EXPECT_TRUE(to->phony);
  EXPECT_TRUE(to->cmd_target);
  EXPECT_FALSE(to->intermediate);
}

TEST_F(FileDb, MergeFollowsRenamedLinks) {
  file *first = Enter("fdb_chain1");
  file *second = Enter("fdb_chain2");
  // This merge retires first and leaves second in the table under fdb_chain2.
  rehash_file(first, strcache_add("fdb_chain2"));
  ASSERT_EQ(first->renamed, second);
  // Re-keying the retired record moves the one it stands for.
  rehash_file(first, strcache_add("fdb_chain3"));
  EXPECT_EQ(lookup_file("fdb_chain3"), second);
  EXPECT_EQ(lookup_file("fdb_chain2"), nullptr);
}

TEST_F(FileDb, MergeTakesRecipeWhenTargetHasNone) {
  file *from = Enter("fdb_rc_from");
  file *to = Enter("fdb_rc_to");
  commands *c = Recipe("true", "Makefile", 3);
  from->cmds = c;
  rehash_file(from, strcache_add("fdb_rc_to"));
  // The recipe pointer itself is handed over, so both records now refer to the same recipe.
  EXPECT_EQ(to->cmds, c);
}

// Two different recipes on the merged records produce a three-line message. The first line depends
// on whether the target's recipe has a makefile position. The three lines cite the position of the
// renamed record's recipe, Makefile:3, even where they speak of the target.
TEST_F(FileDb, ConflictingRecipesAreReported) {
  struct Case {
    const char *to_file_name;
    unsigned long to_line;
    const char *first_line;
  } cases[] = {
      {"Makefile", 7, "Makefile:3: Recipe was specified for file `fdb_cf_from0' at Makefile:7,\n"},
      {nullptr, 0, "Makefile:3: Recipe for file `fdb_cf_from1' was found by implicit rule search,\n"},
  };
  int n = 0;
  for (const Case &c : cases) {
    std::string from_name = "fdb_cf_from" + std::to_string(n);
    std::string to_name = "fdb_cf_to" + std::to_string(n++);
    file *from = Enter(from_name.c_str());
    file *to = Enter(to_name.c_str());
    from->cmds = Recipe("echo from", "Makefile", 3);
    to->cmds = Recipe("echo to", c.to_file_name, c.to_line);
    CaptureStderr();
    rehash_file(from, strcache_add(to_name.c_str()));
    std::string err = GetCapturedStderr();
    EXPECT_EQ(err, std::string(c.first_line) + "Makefile:3: but `" + from_name +
                       "' is now considered the same file as `" + to_name + "'.\n" +
                       "Makefile:3: Recipe for `" + to_name + "' will be ignored in favor of the one for `" +
                       from_name + "'.\n");
    // One recipe survives: the one the last line says is kept.
    ASSERT_NE(to->cmds, nullptr);
    EXPECT_STREQ(to->cmds->commands, "echo from");
  }
}

TEST_F(FileDb, SameRecipeIsNoConflict) {
  file *from = Enter("fdb_sr_from");
  file *to = Enter("fdb_sr_to");
  // Both records share one recipe object, so there is nothing to choose between and nothing is
  // printed.
  from->cmds = to->cmds = Recipe("true", "Makefile", 1);
  CaptureStderr();
  rehash_file(from, strcache_add("fdb_sr_to"));
  EXPECT_EQ(GetCapturedStderr(), "");
}

// Runs a call that must end the run, and returns what it printed.
std::string FatalText(void (*call)(file *, const char *), file *f, const char *to) {
  CaptureStderr();
  // The status stays -1 if the call returns normally, which then fails the check for 2. Output
  // capture ends before that check, so a failure is not swallowed. EXPECT is needed here because
  // ASSERT cannot be used in a function that returns a value.
  int status = -1;
  try {
    call(f, to);
  } catch (const make_exit &e) {
    status = e.status;
  }
  std::string err = GetCapturedStderr();
  EXPECT_EQ(status, 2);
  return err;
}

TEST_F(FileDb, ColonKindConflictsAreFatal) {
  file *from = Enter("fdb_sc");
  // is_target is what makes this a single-colon target. A record without it is a mere prerequisite
  // and could be merged with a double-colon one.
  from->is_target = 1;
  DoubleColon("fdb_dc_target");
  EXPECT_EQ(FatalText(rehash_file, from, strcache_add("fdb_dc_target")),
            "make: *** can't rename single-colon `fdb_sc' to double-colon `fdb_dc_target'.  Stop.\n");

  from = DoubleColon("fdb_dc2");
  // The opposite direction needs is_target on the destination for the same reason.
  Enter("fdb_sc_target")->is_target = 1;
  EXPECT_EQ(FatalText(rehash_file, from, strcache_add("fdb_sc_target")),
            "make: *** can't rename double-colon `fdb_dc2' to single-colon `fdb_sc_target'.  Stop.\n");
}

// The destination is not a target, so it has no colon kind that could conflict. It takes on the
// double_colon link of the renamed record instead.
TEST_F(FileDb, DoubleColonMergesIntoPlainPrerequisite) {
  file *from = DoubleColon("fdb_dc3");
  file *to = Enter("fdb_plain3");
  rehash_file(from, strcache_add("fdb_plain3"));
  EXPECT_EQ(to->double_colon, from);
}

TEST_F(FileDb, SetCommandStateCoversAlsoMake) {
  file *f = Enter("fdb_cs");
  file *g = Enter("fdb_cs_also");
  // A recipe that makes several files reports one state, so the state must reach the files listed
  // in also_make too.
  f->also_make = Dep(g);
  set_command_state(f, cs_running);
  EXPECT_EQ(f->command_state, cs_running);
  EXPECT_EQ(g->command_state, cs_running);
}

// The list alternates normal and order-only entries, a, b, c, d. The output groups them as a and
// c, then the bar, then b and d, with list order kept inside each group.
TEST_F(FileDb, PrereqsPrintNormalBeforeOrderOnly) {
  dep *a = Dep(Enter("fdb_pa"));
  a->next = Dep(Enter("fdb_pb"), true);
  a->next->next = Dep(Enter("fdb_pc"));
  a->next->next->next = Dep(Enter("fdb_pd"), true);
  CaptureStdout();
  print_prereqs(a);
  EXPECT_EQ(GetCapturedStdout(), " fdb_pa fdb_pc | fdb_pb fdb_pd\n");

  // A link without a file record prints its own name. The null list that follows prints just a
  // newline, which accounts for the second one in the expected text.
  dep named{};
  named.name = "unentered";
  CaptureStdout();
  print_prereqs(&named);
  print_prereqs(nullptr);
  EXPECT_EQ(GetCapturedStdout(), " unentered\n\n");
}

// The head has an unknown time and prints "never checked", while the prerequisite is marked
// nonexistent and prints "does not exist". Its update_status of 0 adds "Successfully updated", a
// line that does not replace "File has not been updated". Having no is_target, it is headed "Not a
// target".
TEST_F(FileDb, DumpShowsRecordStateAndDoubleColonBlocks) {
  file *head = DoubleColon("fdb_dump");
  head->cmds = Recipe("echo one", "Makefile", 1);
  file *second = Enter("fdb_dump");
  second->is_target = 1;
  second->cmds = Recipe("echo two", "Makefile", 2);
  file *p = Enter("fdb_dump_p");
  p->phony = 1;
  p->precious = 1;
  p->last_mtime = mtime_nonexistent;
  p->update_status = 0;
  p->stem = strcache_add("st");
  head->deps = Dep(p);

  CaptureStdout();
  print_file_data_base();
  std::string out = GetCapturedStdout();
  // Searching backwards from position 0 can match just at the start, so this checks the prefix of
  // the dump.
  EXPECT_EQ(out.rfind("\n# Files\n", 0), 0u);
  EXPECT_NE(out.find("\n# files hash-table stats:\n# "), std::string::npos);
  EXPECT_NE(out.find("\n\nfdb_dump:: fdb_dump_p\n#  Implicit rule search has not been done.\n"
                     "#  Modification time never checked.\n#  File has not been updated.\n"),
            std::string::npos)
      << out;
  size_t first = out.find("\nfdb_dump:: fdb_dump_p\n");
  // The search starts at the first block, so the second record must be printed after the head.
  size_t again = out.find("\nfdb_dump::\n", first);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(again, std::string::npos);
  EXPECT_NE(out.find("\n\n# Not a target:\nfdb_dump_p:\n"
                     "#  Precious file (prerequisite of .PRECIOUS).\n"
                     "#  Phony target (prerequisite of .PHONY).\n"
                     "#  Implicit rule search has not been done.\n"
                     "#  Implicit/static pattern stem: `st'\n"
                     "#  File does not exist.\n"
                     "#  File has not been updated.\n"
                     "#  Successfully updated.\n"),
            std::string::npos)
      << out;
}

TEST_F(FileDb, VerifyReportsUncachedStrings) {
  file *f = Enter("fdb_verify");
  // The text lives in an ordinary array outside the string cache, which is what the check has to
  // notice. It is static so that the pointer stays valid.
  static char private_stem[] = "loose";
  f->stem = private_stem;
  CaptureStderr();
  verify_file_data_base();
  // The record stays in the table, so the loose pointer is taken out before any expectation runs
  // and cannot disturb a later check.
  f->stem = nullptr;
  std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("make: fdb_verify: Field 'stem' not cached: loose\n"), std::string::npos) << err;
}

// ---- prerequisite entry ----

// The names of a list, with a bar before each order-only one.
std::string Names(const dep *d) {
  std::string s;
  // The name is read through dep_name, so the helper works both before and after a link is bound
  // to a file record.
  for (; d != nullptr; d = d->next)
    s += std::string(s.empty() ? "" : " ") + (d->ignore_mtime ? "|" : "") + dep_name(d);
  return s;
}

// Everything after the bar is order-only, so "b | c d" marks both c and d. A bar with nothing
// behind it adds no entry.
TEST_F(FileDb, SplitPrereqsMarksOrderOnlyAfterTheBar) {
  struct Case {
    const char *text, *want;
  } cases[] = {
      {"b | c d", "b |c |d"},
      {"| c", "|c"},
      {"a b", "a b"},
      {"a |", "a"},
      {"", ""},
  };
  for (const Case &c : cases) {
    // split_prereqs takes writable text, so it gets a copy instead of the literal.
    std::string text = c.text;
    EXPECT_EQ(Names(split_prereqs(text.data())), c.want) << c.text;
  }
}

// The first name binds to the record that already exists. The second is entered as a new record
// with its leading "./" dropped, so it can be found as fdb_ep_new. Once bound, name is null and
// the file record supplies the name.
TEST_F(FileDb, EnterPrereqsBindsRecords) {
  file *existing = Enter("fdb_ep_old");
  std::string text = "fdb_ep_old ./fdb_ep_new";
  dep *d = enter_prereqs(split_prereqs(text.data()), nullptr);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->next, nullptr);
  EXPECT_EQ(d->file, existing);
  EXPECT_EQ(d->name, nullptr);
  EXPECT_EQ(d->next->file, lookup_file("fdb_ep_new"));
  EXPECT_EQ(enter_prereqs(nullptr, "x"), nullptr);
}

TEST_F(FileDb, EnterPrereqsFillsInTheStaticStem) {
  struct Case {
    const char *text, *stem, *want;
  } cases[] = {
      {"%.c", "fdb_x", "fdb_x.c"},
      {"pre%post fdb_plain_dep", "S", "preSpost fdb_plain_dep"},
      {"% fdb_keep", "", "fdb_keep"},  // a lone % with an empty stem is dropped
      {"%.h", "", ".h"},
      {"\\%.lit", "st", "%.lit"},     // quoted: literal
      {"\\%%.q", "st", "%st.q"},      // quoted one, then the stem
  };
  for (const Case &c : cases) {
    // Build links by hand, as the reader leaves them for a static pattern.
    dep *head = nullptr, **tail = &head;
    std::string text = c.text;
    for (char *w = strtok(text.data(), " "); w != nullptr; w = strtok(nullptr, " ")) {
      *tail = alloc_dep();
      (*tail)->name = strcache_add(w);
      tail = &(*tail)->next;
    }
    const char *stem = strcache_add(c.stem);
    dep *d = enter_prereqs(head, stem);
    EXPECT_EQ(Names(d), c.want) << c.text;
    // The stem is recorded on words without a percent too, such as fdb_plain_dep, and compared as
    // a pointer since it is the cached string that was passed in.
    for (; d != nullptr; d = d->next) {
      EXPECT_EQ(d->stem, stem);
      EXPECT_EQ(d->staticpattern, 0u);
      EXPECT_NE(d->file, nullptr);
    }
  }
}

// Text that awaits a second expansion is not a file name yet, so it must keep its doubled dollar
// and get no file record.
TEST_F(FileDb, EnterPrereqsLeavesSecondExpansionText) {
  dep *d = alloc_dep();
  d->name = "$$(x)";
  d->need_2nd_expansion = 1;
  EXPECT_EQ(enter_prereqs(d, nullptr), d);
  EXPECT_STREQ(d->name, "$$(x)");
  EXPECT_EQ(d->file, nullptr);
}

// ---- timestamps ----

class FileTimestamp : public FileDb {
 protected:
  // Printed times depend on the local zone, so it is forced to UTC. The old value is copied into a
  // string because setenv may invalidate the pointer from getenv, and had_tz_ tells an unset
  // variable from an empty one.
  void SetUp() override {
    FileDb::SetUp();
    const char *tz = getenv("TZ");
    had_tz_ = tz != nullptr;
    if (had_tz_)
      saved_tz_ = tz;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  void TearDown() override {
    if (had_tz_)
      setenv("TZ", saved_tz_.c_str(), 1);
    else
      unsetenv("TZ");
    // tzset makes the C library read the restored value; without it later tests would still run in
    // UTC.
    tzset();
    FileDb::TearDown();
  }

  static std::string Text(file_timestamp ts) {
    // The bound leaves out the terminator, hence the extra byte.
    char buf[file_timestamp_print_len_bound + 1];
    file_timestamp_sprintf(buf, ts);
    return buf;
  }

 private:
  bool had_tz_ = false;
  std::string saved_tz_;
};

// A timestamp is the seconds shifted left by 30 bits, plus the nanoseconds, plus 3 for the
// reserved low values. One second and 5 ns gives 1073741824 + 5 + 3 = 1073741832. The largest low
// part, 999999999 + 3, is still below 2^30, so nanoseconds cannot spill into the seconds.
TEST_F(FileTimestamp, EncodingAndRoundTrip) {
  struct Case {
    time_t s;
    long ns;
    file_timestamp want;
  } cases[] = {
      {0, 0, mtime_ordinary_min},
      {1, 0, (file_timestamp(1) << 30) + 3},
      {1, 5, (file_timestamp(1) << 30) + 8},
      {1700000000, 999999999, (file_timestamp(1700000000) << 30) + 999999999 + 3},
      {(time_t(1) << 34) - 1, 999999999, mtime_ordinary_max},
  };
  for (const Case &c : cases) {
    CaptureStderr();
    file_timestamp ts = file_timestamp_cons("f", c.s, c.ns);
    EXPECT_EQ(GetCapturedStderr(), "") << c.s;
    EXPECT_EQ(ts, c.want) << c.s;
    EXPECT_EQ(file_timestamp_s(ts), c.s);
    EXPECT_EQ(file_timestamp_ns(ts), c.ns);
  }
  // The largest ordinary second, 2^34 - 1, fills bits 30 to 63, so the upper 32 bits are ones.
  EXPECT_EQ(mtime_ordinary_max >> 32, 0xffffffffu);
}

// Seconds below zero become the smallest ordinary time, and 2^34, one past the last valid second,
// becomes the largest. A null name is reported as "Current time".
TEST_F(FileTimestamp, OutOfRangeIsClampedWithWarning) {
  struct Case {
    const char *fname;
    time_t s;
    file_timestamp want;
    const char *err;
  } cases[] = {
      {"old.c", -1, mtime_ordinary_min, "make: old.c: Timestamp out of range; substituting 1970-01-01 00:00:00\n"},
      {nullptr, -100000, mtime_ordinary_min,
       "make: Current time: Timestamp out of range; substituting 1970-01-01 00:00:00\n"},
      {"far.c", time_t(1) << 34, mtime_ordinary_max, nullptr},
  };
  for (const Case &c : cases) {
    CaptureStderr();
    EXPECT_EQ(file_timestamp_cons(c.fname, c.s, 0), c.want);
    std::string err = GetCapturedStderr();
    if (c.err != nullptr)
      EXPECT_EQ(err, c.err);
    else
      EXPECT_NE(err.find("far.c: Timestamp out of range; substituting "), std::string::npos) << err;
  }
}

// The reserved values take part in plain numeric comparison: unknown, nonexistent and old sort
// below any real time and new sorts above. Among real times seconds dominate, so 100 s with
// 999999999 ns is still less than 101 s.
TEST_F(FileTimestamp, ReservedValuesOrderBelowAndAboveRealTimes) {
  file_timestamp t0 = file_timestamp_cons(nullptr, 100, 0);
  file_timestamp t1 = file_timestamp_cons(nullptr, 100, 1);
  file_timestamp t2 = file_timestamp_cons(nullptr, 101, 0);
  file_timestamp late_ns = file_timestamp_cons(nullptr, 100, 999999999);
  EXPECT_LT(mtime_unknown, mtime_nonexistent);
  EXPECT_LT(mtime_nonexistent, mtime_old);
  EXPECT_LT(mtime_old, mtime_ordinary_min);
  EXPECT_LT(mtime_ordinary_min, t0);
  EXPECT_LT(t0, t1);
  EXPECT_LT(late_ns, t2);
  EXPECT_LT(t2, mtime_ordinary_max);
  EXPECT_LT(mtime_ordinary_max, mtime_new);
}

TEST_F(FileTimestamp, PrintedFormTrimsTheFraction) {
  // 1700000000 is 80000 seconds into its day, so the day starts at 1699920000, and adding 43200
  // gives 1699963200.
  const time_t noon = 1700000000 - 1700000000 % 86400 + 12 * 3600;  // 2023-11-14 12:00 UTC
  struct Case {
    time_t s;
    long ns;
    const char *want;
  } cases[] = {
      {0, 0, "1970-01-01 00:00:00"},
      {noon, 0, "2023-11-14 12:00:00"},
      {noon, 500000000, "2023-11-14 12:00:00.5"},
      {noon, 1, "2023-11-14 12:00:00.000000001"},
      {noon, 120000, "2023-11-14 12:00:00.00012"},
  };
  // Trailing zeros of the nine-digit fraction are cut, so 120000 ns, or .000120000, prints as
  // .00012. A zero fraction prints no point at all.
  for (const Case &c : cases)
    EXPECT_EQ(Text(file_timestamp_cons(nullptr, c.s, c.ns)), c.want);
}

TEST_F(FileTimestamp, NowIsARealTime) {
  // Starting from -1 shows that the call really stores the resolution.
  int resolution = -1;
  // The lower bound has whole seconds and was taken first, so a later reading with a fraction is
  // not below it.
  file_timestamp before = file_timestamp_cons(nullptr, time(nullptr), 0);
  file_timestamp now = file_timestamp_now(&resolution);
  EXPECT_EQ(resolution, 1);
  EXPECT_GE(now, before);
  EXPECT_LT(now, mtime_ordinary_max);
}

// ---- intermediate files ----

class FileIntermediates : public FileDb {
 protected:
  void SetUp() override {
    FileDb::SetUp();
    dir_ = scratch_directory();
  }
  // The records remain in the shared table. Clearing the intermediate flag keeps a later removal
  // from picking them up, and the global just-print flag is reset for the same reason.
  void TearDown() override {
    for (file *f : made_)
      f->intermediate = 0;
    just_print_flag = 0;
    FileDb::TearDown();
  }

  // Enters a record that qualifies for removal: flagged intermediate and with update_status 0. The
  // file is created empty if asked for, and the record is remembered for TearDown.
  file *Intermediate(const char *base, bool create) {
    std::string path = dir_ + "/" + base;
    if (create)
      close(open(path.c_str(), O_WRONLY | O_CREAT, 0644));
    file *f = Enter(path.c_str());
    f->intermediate = 1;
    f->update_status = 0;
    made_.push_back(f);
    return f;
  }
  bool Exists(const file *f) const { return access(f->name, F_OK) == 0; }
  // Removes whatever the test left on disk. For a file that is already gone, unlink just fails.
  void Cleanup() {
    for (file *f : made_)
      unlink(f->name);
  }

  std::string dir_;
  std::vector<file *> made_;
};

// Two plain intermediates go, while precious, secondary and not yet updated ones stay. The missing
// file is neither removed nor echoed.
TEST_F(FileIntermediates, RemovedOnOneEchoLine) {
  file *a = Intermediate("a.c", true);
  file *b = Intermediate("b.c", true);
  file *precious = Intermediate("p.c", true);
  precious->precious = 1;
  file *secondary = Intermediate("s.c", true);
  secondary->secondary = 1;
  file *undecided = Intermediate("u.c", true);
  undecided->update_status = -1;
  file *missing = Intermediate("gone.c", false);
  file *quiet = Intermediate("q.c", true);
  quiet->dontcare = 1;
  quiet->precious = 1;  // dontcare wins over precious, and is not echoed

  CaptureStdout();
  remove_intermediates(0);
  std::string out = GetCapturedStdout();
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(b));
  EXPECT_FALSE(Exists(quiet));
  EXPECT_TRUE(Exists(precious));
  EXPECT_TRUE(Exists(secondary));
  EXPECT_TRUE(Exists(undecided));
  // The order on the echo line follows the walk over the hash table, so either order is accepted.
  std::string one = "rm " + std::string(a->name) + " " + b->name + "\n";
  std::string other = "rm " + std::string(b->name) + " " + a->name + "\n";
  EXPECT_TRUE(out == one || out == other) << out;
  EXPECT_EQ(out.find(missing->name), std::string::npos);
  Cleanup();
}

TEST_F(FileIntermediates, JustPrintEchoesButKeeps) {
  file *a = Intermediate("n.c", true);
  just_print_flag = 1;
  CaptureStdout();
  // With the just-print flag set, the rm line is shown but the file stays on disk.
  remove_intermediates(0);
  EXPECT_EQ(GetCapturedStdout(), "rm " + std::string(a->name) + "\n");
  EXPECT_TRUE(Exists(a));

  // From a fatal signal under -n nothing at all happens.
  CaptureStdout();
  CaptureStderr();
  remove_intermediates(1);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(GetCapturedStderr(), "");
  Cleanup();
}

TEST_F(FileIntermediates, SignalReportsOnStandardError) {
  file *a = Intermediate("sig.c", true);
  CaptureStdout();
  CaptureStderr();
  // An argument of 1 means removal from a signal. The file is deleted and reported in a message on
  // standard error, with no rm line on standard output.
  remove_intermediates(1);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(GetCapturedStderr(), "make: *** Deleting intermediate file `" + std::string(a->name) + "'\n");
  EXPECT_FALSE(Exists(a));
}

}  // namespace
