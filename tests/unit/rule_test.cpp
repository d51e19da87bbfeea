/*
 * Builds pattern rules from target lists, built-in specs and suffix entries, then checks which
 * rules remain, in what order and with which recipe. The fixture swaps the process-wide list head,
 * tail and count for empty ones before a test and puts them back after it. Most tests add rules,
 * run one operation and compare the list rendered as text, which checks order and the terminal
 * mark along with the names.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "commands.h"
#include "dep.h"
#include "filedef.h"
#include "make.h"
#include "rule.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Each test starts from an empty rule list and gets the real one back.
class RuleStore : public testing::Test {
 protected:
  // The string cache and file table come first, because the helpers use strcache_add and
  // enter_file. The fixed program name makes the fatal message in DumpChecksTheRuleCount
  // predictable: it starts with "make:".
  void SetUp() override {
    strcache_init();
    init_hash_files();
    saved_head_ = pattern_rules;
    saved_tail_ = last_pattern_rule;
    saved_num_ = num_pattern_rules;
    saved_suffix_file_ = suffix_file;
    saved_program_ = program;
    pattern_rules = last_pattern_rule = nullptr;
    num_pattern_rules = 0;
    program = "make";
  }
  void TearDown() override {
    pattern_rules = saved_head_;
    last_pattern_rule = saved_tail_;
    num_pattern_rules = saved_num_;
    suffix_file = saved_suffix_file_;
    program = saved_program_;
    if (suffixes_record_ != nullptr)
      suffixes_record_->deps = saved_suffixes_;
  }

  static commands *Recipe(const char *text) {
    auto *c = static_cast<commands *>(xcalloc(sizeof(commands)));
    c->commands = xstrdup(text);
    return c;
  }

  static dep *Deps(std::initializer_list<const char *> names) {
    // tail points at the link to fill next, so the names keep their order and an empty list
    // returns null.
    dep *head = nullptr, **tail = &head;
    for (const char *n : names) {
      *tail = alloc_dep();
      (*tail)->name = strcache_add(n);
      tail = &(*tail)->next;
    }
    return head;
  }

  // A makefile-style rule: every target has a %.
  static void Add(std::initializer_list<const char *> targets, std::initializer_list<const char *> deps,
                  commands *cmds, int terminal = 0, int override = 1) {
    unsigned int n = targets.size();
    auto **names = static_cast<const char **>(xmalloc(n * sizeof(const char *)));
    auto **percents = static_cast<const char **>(xmalloc(n * sizeof(const char *)));
    unsigned int i = 0;
    for (const char *t : targets) {
      names[i] = strcache_add(t);
      // Points at the % inside the cached name, so for lib%.a it is names[i] + 3; the rule's
      // stored suffix starts one character later.
      percents[i] = strchr(names[i], '%');
      ++i;
    }
    create_pattern_rule(names, percents, n, terminal, Deps(deps), cmds, override);
  }

  // The list as text: "targets: deps" per rule, "::" for terminal ones.
  static std::vector<std::string> Rules() {
    std::vector<std::string> out;
    for (const rule *r = pattern_rules; r != nullptr; r = r->next) {
      std::string s;
      for (unsigned int i = 0; i < r->num; ++i)
        s += (i ? " " : "") + std::string(r->targets[i]);
      s += r->terminal ? "::" : ":";
      for (const dep *d = r->deps; d != nullptr; d = d->next)
        s += " " + std::string(dep_name(d));
      out.push_back(s);
    }
    return out;
  }

  file *SuffixRecord(std::initializer_list<const char *> suffixes) {
    file *f = enter_file(strcache_add(".SUFFIXES"));
    suffixes_record_ = f;
    // Kept for TearDown; a second call in one test would overwrite it with the first call's list.
    saved_suffixes_ = f->deps;
    f->deps = enter_prereqs(Deps(suffixes), nullptr);
    return f;
  }

 private:
  rule *saved_head_ = nullptr, *saved_tail_ = nullptr;
  unsigned int saved_num_ = 0;
  file *saved_suffix_file_ = nullptr;
  const char *saved_program_ = nullptr;
  file *suffixes_record_ = nullptr;
  dep *saved_suffixes_ = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(RuleStore, CreateRecordsLengthsAndSuffixes) {
  Add({"lib%.a", "%.so"}, {"%.c"}, Recipe("x"));
  ASSERT_NE(pattern_rules, nullptr);
  const rule *r = pattern_rules;
  EXPECT_EQ(r->num, 2);
  // All six characters count, the % included. The suffix starts at offset 4, so 4 - 1 leaves the
  // three of "lib".
  EXPECT_EQ(r->lens[0], 6u);
  EXPECT_STREQ(r->suffixes[0], ".a");
  EXPECT_EQ(r->suffixes[0] - r->targets[0] - 1, 3);  // "lib" before the stem
  EXPECT_STREQ(r->suffixes[1], ".so");
  EXPECT_EQ(last_pattern_rule, r);
}

// Equal targets and prerequisites mean the same rule: the first %.o entry is unlinked and the new
// one appended behind %.x.
TEST_F(RuleStore, RedefinitionMovesToTheEnd) {
  commands *second = Recipe("second");
  Add({"%.o"}, {"%.c"}, Recipe("first"));
  Add({"%.x"}, {"%.y"}, Recipe("other"));
  Add({"%.o"}, {"%.c"}, second);
  EXPECT_EQ(Rules(), (Strings{"%.x: %.y", "%.o: %.c"}));
  EXPECT_EQ(last_pattern_rule->cmds, second);
}

TEST_F(RuleStore, DifferentPrerequisiteListsAreDifferentRules) {
  Add({"%.o"}, {"%.c"}, Recipe("a"));
  Add({"%.o"}, {"%.c", "%.h"}, Recipe("b"));
  Add({"%.o"}, {}, Recipe("c"));
  EXPECT_EQ(Rules(), (Strings{"%.o: %.c", "%.o: %.c %.h", "%.o:"}));
}

// The match is not symmetric, so the order of arrival decides: an old one-target rule gives way to
// a two-target one, but not the other way round.
TEST_F(RuleStore, SameWhenEveryOldTargetEqualsOneNewTarget) {
  Add({"%.o"}, {"%.c"}, Recipe("single"));
  // %.o is among the new targets, so the old single-target rule is replaced.
  Add({"%.x", "%.o"}, {"%.c"}, Recipe("multi"));
  EXPECT_EQ(Rules(), (Strings{"%.x %.o: %.c"}));
  // The old rule has two different targets; no one new target equals both.
  Add({"%.o"}, {"%.c"}, Recipe("single again"));
  EXPECT_EQ(Rules(), (Strings{"%.x %.o: %.c", "%.o: %.c"}));
}

TEST_F(RuleStore, BuiltInRuleNeverDisplacesAMakefileRule) {
  commands *mine = Recipe("mine");
  Add({"%.o"}, {"%.c"}, mine);
  pspec builtin{"%.o", "%.c", "$(COMPILE.c) $(OUTPUT_OPTION) $<"};
  install_pattern_rule(&builtin, 0);
  EXPECT_EQ(Rules(), (Strings{"%.o: %.c"}));
  EXPECT_EQ(pattern_rules->cmds, mine);

  // Nothing in the list matches this one, so it is appended, with a recipe that has no makefile
  // name and no split lines yet.
  pspec terminal{"%", "RCS/%,v", "$(CHECKOUT,v)"};
  install_pattern_rule(&terminal, 1);
  EXPECT_EQ(Rules(), (Strings{"%.o: %.c", "%:: RCS/%,v"}));
  ASSERT_NE(last_pattern_rule->cmds, nullptr);
  EXPECT_STREQ(last_pattern_rule->cmds->commands, "$(CHECKOUT,v)");
  EXPECT_EQ(last_pattern_rule->cmds->fileinfo.filenm, nullptr);
  EXPECT_EQ(last_pattern_rule->cmds->command_lines, nullptr);
}

// The terminal flag is not part of the comparison. The second rule matches, is dropped because
// override is 0, and must not turn the kept rule into a "::" one.
TEST_F(RuleStore, TerminalOnlyWhenAdded) {
  Add({"%"}, {"%,v"}, Recipe("kept"), 0, 1);
  Add({"%"}, {"%,v"}, Recipe("dropped"), 1, 0);
  EXPECT_EQ(Rules(), (Strings{"%: %,v"}));
}

TEST_F(RuleStore, FreeruleUnlinksHeadMiddleAndTail) {
  Add({"%.a"}, {}, Recipe("1"));
  Add({"%.b"}, {}, Recipe("2"));
  Add({"%.c"}, {}, Recipe("3"));
  Add({"%.d"}, {}, Recipe("4"));
  rule *first = pattern_rules;
  rule *second = first->next;
  // freerule needs the predecessor to relink the list. Once %.c is gone, %.b comes right before
  // %.d, so second serves for both calls; the head takes null.
  freerule(second->next, second);  // middle
  EXPECT_EQ(Rules(), (Strings{"%.a:", "%.b:", "%.d:"}));
  freerule(last_pattern_rule, second);  // tail
  EXPECT_EQ(last_pattern_rule, second);
  freerule(first, nullptr);  // head
  EXPECT_EQ(pattern_rules, second);
  EXPECT_EQ(Rules(), (Strings{"%.b:"}));
}

TEST_F(RuleStore, SuffixRulesBecomePatternRules) {
  suffix_file = SuffixRecord({".c", ".o"});
  commands *cmds = Recipe("$(CC) -c $<");
  enter_file(strcache_add(".c.o"))->cmds = cmds;
  enter_file(strcache_add(".o.c"));  // prerequisites only: no rule
  convert_to_pattern();
  // A suffix first gives a rule without prerequisites, then one for each pairing that has a
  // recipe: .c gives "%.c:" and, through .c.o, "%.o: %.c"; .o gives just "%.o:".
  EXPECT_EQ(Rules(), (Strings{"%.c:", "%.o: %.c", "%.o:"}));
  EXPECT_EQ(pattern_rules->next->cmds, cmds);
  EXPECT_EQ(pattern_rules->cmds, nullptr);
}

TEST_F(RuleStore, SuffixRuleToArchiveAlsoMakesMembers) {
  suffix_file = SuffixRecord({".cx", ".a"});
  enter_file(strcache_add(".cx.a"))->cmds = Recipe("ar");
  convert_to_pattern();
  // The one recipe for .cx.a yields two rules, the archive member form (%.o) ahead of the plain
  // %.a.
  EXPECT_EQ(Rules(), (Strings{"%.cx:", "(%.o): %.cx", "%.a: %.cx", "%.a:"}));
  const rule *member = pattern_rules->next;
  EXPECT_STREQ(member->suffixes[0], ".o)");
}

// A lone suffix names no target suffix, so the target becomes a bare %.
TEST_F(RuleStore, SingleSuffixRuleMatchesAnything) {
  suffix_file = SuffixRecord({".sx"});
  enter_file(strcache_add(".sx"))->cmds = Recipe("cat $< > $@");
  convert_to_pattern();
  EXPECT_EQ(Rules(), (Strings{"%.sx:", "%: %.sx"}));
}

// The maxima come from different rules: three targets from the second, three prerequisites and the
// 11-character long/%.name from the third.
TEST_F(RuleStore, LimitsCoverEveryRule) {
  Add({"%.a"}, {"%.c"}, Recipe("1"));
  Add({"%.b", "%.bb", "%.bbb"}, {"x"}, Recipe("2"));
  Add({"%.d"}, {"%.c", "%.h", "long/%.name"}, Recipe("3"));
  count_implicit_rule_limits();
  EXPECT_EQ(num_pattern_rules, 3u);
  EXPECT_EQ(max_pattern_targets, 3u);
  EXPECT_EQ(max_pattern_deps, 3u);
  EXPECT_EQ(max_pattern_dep_length, strlen("long/%.name"));
}

TEST_F(RuleStore, DumpPrintsRulesAndTotals) {
  Add({"%.o"}, {"%.c"}, nullptr);
  Add({"%"}, {"%,v"}, nullptr, 1);
  Add({"%.x", "%.y"}, {}, nullptr);
  // The dump compares num_pattern_rules with the rules it walks, so the total is brought up to
  // date first.
  count_implicit_rule_limits();
  CaptureStdout();
  print_rule_data_base();
  EXPECT_EQ(GetCapturedStdout(),
            "\n# Implicit Rules\n"
            "\n%.o: %.c\n"
            "\n%:: %,v\n"
            "\n%.x %.y:\n"
            "\n# 3 implicit rules, 1 (33.3%) terminal.\n");

  pattern_rules = last_pattern_rule = nullptr;
  CaptureStdout();
  num_pattern_rules = 0;
  print_rule_data_base();
  EXPECT_EQ(GetCapturedStdout(), "\n# Implicit Rules\n\n# No implicit rules.\n");
}

// One rule against a count of 2 is fatal; the message gives the recorded count first, then the
// counted one.
TEST_F(RuleStore, DumpChecksTheRuleCount) {
  Add({"%.o"}, {"%.c"}, nullptr);
  num_pattern_rules = 2;
  CaptureStdout();
  CaptureStderr();
  int status = -1;
  try {
    print_rule_data_base();
  } catch (const make_exit &e) {
    status = e.status;
  }
  // Ends the capture, as gtest allows one per stream at a time; the text itself is not needed.
  GetCapturedStdout();
  EXPECT_EQ(GetCapturedStderr(), "make: *** BUG: num_pattern_rules is wrong!  2 != 1.  Stop.\n");
  EXPECT_EQ(status, 2);
}

}  // namespace
