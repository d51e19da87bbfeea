#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "make.h"
#include "variable.h"

namespace {

// Runs an output routine at the start of the shared expansion buffer and
// returns what it wrote.
template <typename F>
std::string output_of(F produce) {
  char *o = produce(initialize_variable_output());
  variable_buffer_output(o, "", 1);
  return variable_buffer;
}

struct SubstCase {
  const char *text, *from, *to;
  int by_word;
  const char *expected;
};

TEST(FunctionSubst, SubstExpand) {
  const std::vector<SubstCase> cases = {
      {"cabab ab", "ab", "x", 0, "cxx x"},
      {"abc", "", "x", 0, "abcx"},
      {"abc", "z", "x", 0, "abc"},
      {"aaa", "a", "", 0, ""},
      {"", "a", "b", 0, ""},
      {"a ab a", "a", "b", 1, "b ab b"},
      {"ab a\tba a", "a", "X", 1, "ab X\tba X"},
      {"x.c y.c", "x.c", "z", 1, "z y.c"},
  };
  for (const auto &c : cases) {
    std::string got = output_of([&](char *o) {
      return subst_expand(o, c.text, c.from, c.to, strlen(c.from), strlen(c.to), c.by_word);
    });
    EXPECT_EQ(got, c.expected) << c.text << " / " << c.from << " -> " << c.to;
  }
}

struct PatsubstCase {
  const char *text, *pattern, *replace, *expected;
};

TEST(FunctionSubst, PatsubstExpand) {
  const std::vector<PatsubstCase> cases = {
      {"a.c b.h", "%.c", "%.o", "a.o b.h"},
      {"a.c b.c c.h", "%.c", "", "c.h"},
      {"c.h a.c b.c", "%.c", "", "c.h"},
      {"a ab a", "a", "b", "b ab b"},
      {"a", "a%a", "x", "a"},
      {"aa aba", "a%a", "<%>", "<> <b>"},
      {"src/x.c", "src/%", "obj/%", "obj/x.c"},
      {"x.c", "%.c", "lib", "lib"},
      {"  a.c\t\tb.c  ", "%.c", "%.o", "a.o b.o"},
      // Escaped percents are literal; an escaped backslash leaves the % active.
      {"50% 5x", "50\\%", "half", "half 5x"},
      {"a\\b", "a\\\\%", "[%]", "[b]"},
      {"a.c", "%.c", "\\%%", "%a"},
  };
  for (const auto &c : cases) {
    std::string pattern = c.pattern, replace = c.replace;
    std::string got = output_of([&](char *o) { return patsubst_expand(o, c.text, pattern.data(), replace.data()); });
    EXPECT_EQ(got, c.expected) << c.text << " / " << c.pattern << " -> " << c.replace;
  }
}

TEST(FunctionSubst, PatsubstExpandPatWithGivenPercents) {
  // The substitution-reference form: both percents located by the caller.
  const char *pattern = "%.c";
  const char *replace = "%.o";
  std::string got = output_of(
      [&](char *o) { return patsubst_expand_pat(o, "x.c y.cc", pattern, replace, pattern + 1, replace + 1); });
  EXPECT_EQ(got, "x.o y.cc");
}

struct MatchCase {
  const char *pattern, *str;
  int expected;
};

TEST(FunctionSubst, PatternMatches) {
  const std::vector<MatchCase> cases = {
      {"%.o", ".o", 1},   {"%.o", "o", 0},       {"%.o", "a.o", 1},   {"a%a", "a", 0},
      {"a%a", "aa", 1},   {"foo", "foo", 1},     {"foo", "fo", 0},    {"%", "", 1},
      {"lib%.a", "libx.a", 1}, {"lib%.a", "libx.b", 0}, {"a\\%b", "a%b", 1}, {"a\\%b", "axb", 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(pattern_matches(c.pattern, nullptr, c.str), c.expected) << c.pattern << " vs " << c.str;

  const char *pat = "x%y";
  EXPECT_EQ(pattern_matches(pat, pat + 1, "xABy"), 1);
  EXPECT_EQ(pattern_matches(pat, pat + 1, "xABz"), 0);
}

struct PercentCase {
  const char *in;
  long offset;  // -1: none
  const char *after;
};

TEST(FunctionSubst, FindPercent) {
  const std::vector<PercentCase> cases = {
      {"abc", -1, "abc"},      {"%.c", 0, "%.c"},         {"a%b", 1, "a%b"},
      {"a\\%b", -1, "a%b"},    {"a\\\\%b", 2, "a\\%b"},   {"a\\\\\\%b%", 4, "a\\%b%"},
      {"\\%x%", 2, "%x%"},     {"a\\b%", 3, "a\\b%"},     {"\\\\\\\\%", 2, "\\\\%"},
  };
  for (const auto &c : cases) {
    std::string s = c.in;
    char *p = find_percent(s.data());
    EXPECT_STREQ(s.c_str(), c.after) << c.in;
    if (c.offset < 0)
      EXPECT_EQ(p, nullptr) << c.in;
    else
      EXPECT_EQ(p - s.data(), c.offset) << c.in;
  }
}

TEST(FunctionSubst, FindPercentCached) {
  strcache_init();
  const char *plain = strcache_add("lib%.a");
  const char *s = plain;
  EXPECT_EQ(find_percent_cached(&s), plain + 3);
  EXPECT_EQ(s, plain);

  const char *escaped = strcache_add("a\\%b%c");
  s = escaped;
  const char *p = find_percent_cached(&s);
  EXPECT_NE(s, escaped);
  EXPECT_STREQ(s, "a%b%c");
  EXPECT_TRUE(strcache_iscached(s));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p - s, 3);
  EXPECT_STREQ(escaped, "a\\%b%c");  // the cached original is untouched

  const char *none = strcache_add("no-percent");
  s = none;
  EXPECT_EQ(find_percent_cached(&s), nullptr);
  EXPECT_EQ(s, none);
}

TEST(FunctionSubst, StripWhitespace) {
  struct Case {
    const char *in, *expected;
  };
  const std::vector<Case> cases = {
      {"  a b \t", "a b"}, {"x", "x"}, {"\n\v\f\r a\n", "a"}, {"a  ", "a"},
  };
  for (const auto &c : cases) {
    const char *b = c.in;
    const char *e = c.in + strlen(c.in) - 1;
    char *r = strip_whitespace(&b, &e);
    EXPECT_EQ(r, b);
    EXPECT_EQ(std::string(b, e + 1), c.expected) << '"' << c.in << '"';
  }
  const char *blanks = "   ";
  const char *b = blanks, *e = blanks + 2;
  strip_whitespace(&b, &e);
  EXPECT_GT(b, e);
}

TEST(FunctionShell, FoldNewlines) {
  struct Case {
    std::string in, expected;
  };
  const std::vector<Case> cases = {
      {"a\nb\n\n", "a b"},
      {"a  ", "a  "},
      {"a\r\nb\r\n", "a b"},
      {"", ""},
      {"\n\n", ""},
      {"x\n\ny", "x  y"},
      {"a\rb", "a\rb"},
      {"tab\t\n", "tab\t"},
  };
  for (const auto &c : cases) {
    std::string buf = c.in + "#";  // room for the terminator
    unsigned int len = c.in.size();
    fold_newlines(buf.data(), &len);
    EXPECT_EQ(std::string(buf.data(), len), c.expected);
    EXPECT_EQ(buf[len], '\0');
  }
  std::string embedded("ab\0cd\n", 6);
  unsigned int len = embedded.size();
  fold_newlines(embedded.data(), &len);
  EXPECT_EQ(len, 2u);
}

}  // namespace
