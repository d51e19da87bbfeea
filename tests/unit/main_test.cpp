// The driver: escaping for MAKEFLAGS, file-name arguments, the MAKEFLAGS
// and MFLAGS texts, MAKEFLAGS decoding and the debug levels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "filedef.h"
#include "variable.h"

namespace {

// Runs the escaper on a scratch buffer and cuts the result by the returned end pointer, since no
// terminator is written to stop at.
std::string quoted(const char *in) {
  // An input character becomes at most two output characters, so twice the length is enough. The
  // four characters "$$ \" become eight, in a buffer of nine.
  std::string buf(strlen(in) * 2 + 1, 'Z');
  char *end = quote_for_env(buf.data(), in);
  return std::string(buf.data(), size_t(end - buf.data()));
}

TEST(MainQuoteForEnv, EscapesBlanksBackslashesAndDollars) {
  struct {
    const char *in, *out;
  } cases[] = {
      {"", ""},           {"plain", "plain"},    {"a b", "a\\ b"},
      {"a\tb", "a\\\tb"}, {"$x", "$$x"},         {"a\\b", "a\\\\b"},
      {"$$ \\", "$$$$\\ \\\\"},
  };
  for (const auto &c : cases) EXPECT_EQ(quoted(c.in), c.out) << c.in;
}

TEST(MainQuoteForEnv, DoesNotTerminateTheOutput) {
  // The Z filling makes a stray write visible. After "ab" the end is buf + 2 and buf[2] must still
  // be Z, so a caller that wants a C string has to add the terminator itself.
  char buf[8] = "ZZZZZZZ";
  char *end = quote_for_env(buf, "ab");
  EXPECT_EQ(end, buf + 2);
  EXPECT_EQ(buf[2], 'Z');
}

class MainCommandLineFile : public ::testing::Test {
protected:
  // The names returned are looked up in the string cache, so the cache has to exist before a test
  // body runs.
  void SetUp() override { strcache_init(); }
};

// Leading "./" groups are dropped together with extra slashes, but never down to an empty name:
// "././foo" gives "foo", while "././/" still gives "./". A "./" further inside, as in "./a/./b",
// is left alone.
TEST_F(MainCommandLineFile, NormalisesLeadingDotSlash) {
  struct {
    const char *in, *out;
  } cases[] = {
      {"foo", "foo"},       {"./foo", "foo"},       {".//foo", "foo"},
      {"././foo", "foo"},   {"./", "./"},           {"././/", "./"},
      {".", "."},           {"./a/./b", "a/./b"},   {"../x", "../x"},
      {"/abs/./x", "/abs/./x"}, {".foo", ".foo"},
  };
  for (const auto &c : cases) {
    const char *r = expand_command_line_file(c.in);
    EXPECT_STREQ(r, c.out) << c.in;
    EXPECT_TRUE(strcache_iscached(r)) << c.in;
  }
}

TEST_F(MainCommandLineFile, ResultIsTheCachedString) {
  // EXPECT_EQ compares the two pointers here, not the text, so this holds only if both calls hand
  // out the same cache entry.
  EXPECT_EQ(expand_command_line_file("./same"), strcache_add("same"));
}

// An empty name ends in make_exit with status 2. FAIL is reached only when the call returns
// normally.
TEST_F(MainCommandLineFile, EmptyNameIsFatal) {
  try {
    expand_command_line_file("");
    FAIL() << "no fatal error";
  } catch (const make_exit &e) {
    EXPECT_EQ(e.status, 2);
  }
}

// Saves every setting the switch table writes, and puts it back.
class MainSwitches : public ::testing::Test {
protected:
  // Saves the settings and then puts them in a neutral state in which define_makeflags(1, 0)
  // yields an empty text. The global variable table is created only when it has none yet.
  void SetUp() override {
    strcache_init();
    init_hash_files();
    if (global_variable_set.table.ht_vec == nullptr) init_hash_global_variable_set();
    current_variable_set_list = &global_setlist;
    // Addresses are collected so that one loop can save, clear and restore the settings. A new
    // integer switch has to be added here, or its value leaks from one test into the next.
    ints_ = {&always_make_set, &debug_flag, &env_overrides, &print_usage_flag,
             &ignore_errors_flag, &keep_going_flag, &check_symlink_flag, &just_print_flag,
             &print_data_base_flag, &question_flag, &no_builtin_rules_flag,
             &no_builtin_variables_flag, &silent_flag, &touch_flag, &print_version_flag,
             &print_directory_flag, &inhibit_print_directory_flag,
             &warn_undefined_variables_flag, &posix_pedantic, &db_level};
    // Saves first, then clears. When SetUp runs again in the same test it appends another batch,
    // but TearDown reads from index 0 and so still gets the values from before the test.
    for (int *p : ints_) saved_ints_.push_back(*p), *p = 0;
    lists_ = {&makefiles, &directories, &include_directories, &old_files, &new_files,
              &eval_strings, &jobserver_auth, &db_flags, &verbosity_flags};
    for (stringlist **p : lists_) saved_lists_.push_back(*p), *p = nullptr;
    saved_job_slots_ = job_slots;
    saved_load_ = max_load_average;
    saved_cv_ = command_variables;
    // One job slot and a negative load limit are the values for which no -j or -l appears in the
    // text.
    job_slots = 1;
    max_load_average = -1.0;
    command_variables = nullptr;
  }
  // Restores by index, so the pointer lists and their saved values must keep the same order. It
  // can be followed by another SetUp, as MakeflagsText does for each case.
  void TearDown() override {
    for (size_t i = 0; i < ints_.size(); ++i) *ints_[i] = saved_ints_[i];
    for (size_t i = 0; i < lists_.size(); ++i) *lists_[i] = saved_lists_[i];
    job_slots = saved_job_slots_;
    max_load_average = saved_load_;
    command_variables = saved_cv_;
    // A leftover MAKEFLAGS would keep its export state and value, and the next test could no
    // longer see what a first definition does.
    for (const char *n : {"MAKEFLAGS", "MFLAGS", "FOO"})
      undefine_variable_in_set(n, unsigned(strlen(n)), o_invalid, nullptr);
  }

  // Builds a list in the shape the switch code uses: idx elements followed by a null. Two items
  // give idx 2, max 3 and list[2] null. Only the pointers are copied, so the strings must outlive
  // the list.
  static stringlist *list_of(std::vector<const char *> items) {
    auto *sl = new stringlist;
    sl->idx = unsigned(items.size());
    sl->max = sl->idx + 1;
    sl->list = new const char *[sl->max];
    for (unsigned int i = 0; i < sl->idx; ++i) sl->list[i] = items[i];
    sl->list[sl->idx] = nullptr;
    return sl;
  }

  // Returns the stored text without expanding it, so references such as $(MAKEOVERRIDES) can be
  // compared literally. The marker keeps a missing variable apart from an empty one.
  static std::string value_of(const char *name) {
    variable *v = lookup_variable_in_set(name, unsigned(strlen(name)), &global_variable_set);
    return v != nullptr ? v->value : "<undefined>";
  }

  // Defines the variable with environment origin, for decode_env_switches to pick up by name; 9 is
  // the length of "MAKEFLAGS".
  static void set_makeflags(const char *value) {
    define_variable_in_set("MAKEFLAGS", 9, value, o_env, 1, nullptr, NILF);
  }

  std::vector<int *> ints_;
  std::vector<int> saved_ints_;
  std::vector<stringlist **> lists_;
  std::vector<stringlist *> saved_lists_;
  unsigned int saved_job_slots_ = 1;
  double saved_load_ = -1.0;
  command_variable *saved_cv_ = nullptr;
  // One entry with null members. Cases point command_variables at it because a non-empty list is
  // all that the text depends on.
  command_variable dummy_cv_{nullptr, nullptr};
};

// One row of the MAKEFLAGS table: how to set the switches, the two arguments of define_makeflags,
// and both expected texts.
struct MakeflagsCase {
  const char *name;
  // Receives the address of dummy_cv_, so the lambdas need not capture the fixture.
  std::function<void(command_variable *)> setup;
  // With all at 0, switches with arguments and command variables are left out. With makefile at 1,
  // -n, -q and -t are left out.
  int all, makefile;
  // MFLAGS is the switch part of MAKEFLAGS with a dash in front, without the trailing variable
  // references, and empty when there are no switches.
  const char *makeflags, *mflags;
};

TEST_F(MainSwitches, MakeflagsText) {
  const MakeflagsCase cases[] = {
      {"nothing", [](command_variable *) {}, 1, 0, "", ""},
      {"letters in reverse table order",
       [](command_variable *) { keep_going_flag = silent_flag = 1; }, 0, 0, "sk", "-sk"},
      {"long switch alone", [](command_variable *) { inhibit_print_directory_flag = 1; }, 0, 0,
       " --no-print-directory", "- --no-print-directory"},
      {"long switch before a letter",
       [](command_variable *) { inhibit_print_directory_flag = keep_going_flag = 1; }, 0, 0,
       " --no-print-directory -k", "- --no-print-directory -k"},
      {"argument switch", [](command_variable *) { include_directories = list_of({"inc"}); }, 1,
       0, "I inc", "-I inc"},
      {"arguments only when all",
       [](command_variable *) { include_directories = list_of({"inc"}); }, 0, 0, "", ""},
      {"list elements in the order given",
       [](command_variable *) { include_directories = list_of({"a", "b c"}); }, 1, 0,
       "I a -I b\\ c", "-I a -I b\\ c"},
      {"jobserver mode",
       [](command_variable *) {
         keep_going_flag = 1;
         // Zero slots come out as a bare -j, next to the same descriptor pair under both
         // spellings.
         job_slots = 0;
         jobserver_auth = list_of({"3,4"});
       },
       1, 0, "k --jobserver-fds=3,4 --jobserver-auth=3,4 -j", "-k --jobserver-fds=3,4 --jobserver-auth=3,4 -j"},
      {"a fifo pool under the new spelling alone",
       [](command_variable *) {
         job_slots = 0;
         // The last element wins: "3,4" does not appear in the text at all.
         jobserver_auth = list_of({"3,4", "fifo:/tmp/p"});
       },
       1, 0, " --jobserver-auth=fifo:/tmp/p -j", "- --jobserver-auth=fifo:/tmp/p -j"},
      {"-j with a number is passed on as 1", [](command_variable *) { job_slots = 4; }, 1, 0,
       "j 1", "-j 1"},
      {"load limit", [](command_variable *) { max_load_average = 2.5; }, 1, 0, "l 2.5",
       "-l 2.5"},
      {"debug string", [](command_variable *) { db_flags = list_of({"b"}); }, 1, 0,
       " --debug=b", "- --debug=b"},
      {"no -n -q -t while makefiles are remade",
       [](command_variable *) { just_print_flag = question_flag = touch_flag = keep_going_flag = 1; },
       1, 1, "k", "-k"},
      {"-n -q -t otherwise",
       [](command_variable *) { just_print_flag = question_flag = touch_flag = keep_going_flag = 1; },
       1, 0, "tqnk", "-tqnk"},
      {"command variables alone", [](command_variable *cv) { command_variables = cv; }, 1, 0,
       "$(MAKEOVERRIDES)", ""},
      {"command variables after switches",
       [](command_variable *cv) {
         // The " -- " separates switches from the reference. With no switches before it, as in the
         // previous case, the separator is missing too.
         command_variables = cv;
         keep_going_flag = 1;
       },
       1, 0, "k -- $(MAKEOVERRIDES)", "-k"},
      {"command variables under .POSIX",
       [](command_variable *cv) {
         command_variables = cv;
         // posix_pedantic changes only which variable is referred to; the switch letters stay the
         // same.
         keep_going_flag = posix_pedantic = 1;
       },
       1, 0, "k -- $(-*-command-variables-*-)", "-k"},
      {"command variables only when all",
       [](command_variable *cv) {
         command_variables = cv;
         keep_going_flag = 1;
       },
       0, 0, "k", "-k"},
      {"eval strings",
       [](command_variable *) {
         env_overrides = 1;
         // The reference appears even with all at 0, unlike the one for command variables. The
         // string X=1 itself is not copied into the text.
         eval_strings = list_of({"X=1"});
       },
       0, 0, "e $(-*-eval-flags-*-)", "-e"},
      {"eval strings alone", [](command_variable *) { eval_strings = list_of({"X=1"}); }, 0, 0,
       "$(-*-eval-flags-*-)", ""},
  };
  for (const MakeflagsCase &c : cases) {
    // Resets between the rows, so a switch set by one cannot show up in the next. The first round
    // undoes the SetUp that the framework has already run.
    TearDown();
    SetUp();
    c.setup(&dummy_cv_);
    const char *ret = define_makeflags(c.all, c.makefile);
    EXPECT_EQ(value_of("MAKEFLAGS"), c.makeflags) << c.name;
    EXPECT_EQ(value_of("MFLAGS"), c.mflags) << c.name;
    ASSERT_NE(ret, nullptr) << c.name;
    EXPECT_STREQ(ret, c.makeflags) << c.name;
  }
}

TEST_F(MainSwitches, FirstMakeflagsIsExported) {
  define_makeflags(0, 0);
  variable *v = lookup_variable_in_set("MAKEFLAGS", 9, &global_variable_set);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->export_, v_export);
  EXPECT_EQ(v->origin, o_file);
  EXPECT_TRUE(v->recursive);
  // The same variable object is checked after the second call: redefining the text must update it
  // in place and leave the export choice alone.
  v->export_ = v_noexport;  // as an "unexport MAKEFLAGS" would
  define_makeflags(1, 0);
  EXPECT_EQ(v->export_, v_noexport);
}

TEST_F(MainSwitches, EnvironmentLettersWithoutDash) {
  // A first word without a dash is read as a group of switch letters, which is the form
  // define_makeflags writes.
  set_makeflags("ks");
  decode_env_switches("MAKEFLAGS", 9);
  EXPECT_EQ(keep_going_flag, 1);
  EXPECT_EQ(silent_flag, 1);
}

TEST_F(MainSwitches, EnvironmentAssignmentAfterDashes) {
  // Words after the double dash are taken as command-line assignments: FOO gets command origin,
  // and the head of command_variables points to that very variable.
  set_makeflags("k -- FOO=bar");
  decode_env_switches("MAKEFLAGS", 9);
  EXPECT_EQ(keep_going_flag, 1);
  variable *v = lookup_variable("FOO", 3);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v->value, "bar");
  EXPECT_EQ(v->origin, o_command);
  ASSERT_NE(command_variables, nullptr);
  EXPECT_EQ(command_variables->variable, v);
}

// These four switches are accepted together with their arguments but leave no trace, so the lists
// stay null as SetUp made them.
TEST_F(MainSwitches, EnvironmentIgnoresDirectoriesAndMakefiles) {
  set_makeflags("-C dir -f file -o old -W new");
  decode_env_switches("MAKEFLAGS", 9);
  EXPECT_EQ(directories, nullptr);
  EXPECT_EQ(makefiles, nullptr);
  EXPECT_EQ(old_files, nullptr);
  EXPECT_EQ(new_files, nullptr);
}

TEST_F(MainSwitches, EnvironmentEscapedBlankStaysInTheWord) {
  set_makeflags("-I a\\ b -I c");
  decode_env_switches("MAKEFLAGS", 9);
  ASSERT_NE(include_directories, nullptr);
  ASSERT_EQ(include_directories->idx, 2u);
  EXPECT_STREQ(include_directories->list[0], "a b");
  EXPECT_STREQ(include_directories->list[1], "c");
  EXPECT_EQ(include_directories->list[2], nullptr);
}

TEST_F(MainSwitches, EnvironmentErrorsDoNotStopTheRun) {
  // A count of zero is refused without an exception: job_slots keeps the 1 from SetUp, and the -k
  // after the bad switch is still decoded.
  set_makeflags("-j0 -k");
  EXPECT_NO_THROW(decode_env_switches("MAKEFLAGS", 9));
  EXPECT_EQ(job_slots, 1u);
  EXPECT_EQ(keep_going_flag, 1);
}

TEST_F(MainSwitches, EnvironmentNumbersAsNextWords) {
  // The numbers stand in words of their own, as in the "j 1" and "l 2.5" that define_makeflags
  // produces. A fraction needs no leading digit.
  set_makeflags("-j 3 -l .5");
  decode_env_switches("MAKEFLAGS", 9);
  EXPECT_EQ(job_slots, 3u);
  EXPECT_DOUBLE_EQ(max_load_average, 0.5);
}

TEST_F(MainSwitches, RoundTripThroughMakeflags) {
  keep_going_flag = 1;
  include_directories = list_of({"x y"});
  max_load_average = 1.5;
  // Kept as a copy, so the text does not depend on the returned pointer once MAKEFLAGS is defined
  // again.
  std::string text = define_makeflags(1, 0);
  // Cleared so that the values checked below can only come from decoding the text. The blank in "x
  // y" has to survive both escaping and unescaping.
  keep_going_flag = 0;
  include_directories = nullptr;
  max_load_average = -1.0;
  set_makeflags(text.c_str());
  decode_env_switches("MAKEFLAGS", 9);
  EXPECT_EQ(keep_going_flag, 1);
  ASSERT_NE(include_directories, nullptr);
  EXPECT_STREQ(include_directories->list[0], "x y");
  EXPECT_DOUBLE_EQ(max_load_average, 1.5);
}

// Levels may be separated by commas or blanks, and in this table the more specific ones bring
// dbg_basic with them: "v,j" gives basic, verbose and jobs.
TEST_F(MainSwitches, DebugLevels) {
  struct {
    const char *arg;
    int level;
  } cases[] = {
      {"b", dbg_basic},
      {"v,j", dbg_basic | dbg_verbose | dbg_jobs},
      {"verbose", dbg_basic | dbg_verbose},
      {"I M", dbg_basic | dbg_implicit | dbg_makefiles},
      {"a", dbg_all},
      {"basic", dbg_basic},
  };
  for (const auto &c : cases) {
    // Starts from zero so that bits from the previous case cannot mix into this result.
    db_level = 0;
    db_flags = list_of({c.arg});
    decode_debug_flags();
    EXPECT_EQ(db_level, c.level) << c.arg;
  }
}

// db_flags is still null here, so the plain flag alone has to turn on all levels.
TEST_F(MainSwitches, DebugFlagMeansAll) {
  debug_flag = 1;
  decode_debug_flags();
  EXPECT_EQ(db_level, dbg_all);
}

TEST_F(MainSwitches, UnknownDebugLevelsAreFatal) {
  // One bad element spoils the whole argument: the empty one in "v,,j" counts as unknown, and the
  // valid b in "b,z" does not save it.
  for (const char *arg : {"x", "v,,j", "b,z"}) {
    db_flags = list_of({arg});
    EXPECT_THROW(decode_debug_flags(), make_exit) << arg;
  }
}

}  // namespace
