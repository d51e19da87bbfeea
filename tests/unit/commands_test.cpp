// Recipe splitting into lines and the prefix flags of each line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"

namespace {

struct chopped {
  std::vector<std::string> lines;
  std::vector<int> flags;
  int any_recurse = 0;
};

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
  char **first = cmds.command_lines;
  text[0] = 'z';
  chop_commands(&cmds);
  EXPECT_EQ(cmds.command_lines, first);
  EXPECT_STREQ(cmds.command_lines[0], "a");
  chop_commands(nullptr);
}

TEST(CommandsChop, OneShellKeepsOneLine) {
  one_shell = 1;
  chopped r = chop("@echo a\n-false\n");
  one_shell = 0;
  EXPECT_EQ(r.lines, (std::vector<std::string>{"@echo a\n-false"}));
  EXPECT_EQ(r.flags, (std::vector<int>{line_silent}));
}

}  // namespace
