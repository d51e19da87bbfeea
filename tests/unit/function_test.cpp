/*
 * Checks the text routines behind makefile functions and then the functions themselves. The first
 * half calls the substitution, pattern, whitespace and newline routines directly, with output_of
 * collecting what they write to the shared expansion buffer. The second half sends makefile text
 * through variable_expand, using a fixture that installs the function table, the global scope and
 * a fixed makefile position for diagnostics. Results are copied into strings at once, because the
 * next expansion reuses the same buffer.
 */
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
  // The routine returns the position just after its last character, and the next write has to
  // continue from there.
  char *o = produce(initialize_variable_output());
  // Writing one byte of an empty string stores its terminator, which cuts off leftovers of an
  // earlier, longer result.
  variable_buffer_output(o, "", 1);
  return variable_buffer;
}

struct SubstCase {
  const char *text, *from, *to;
  int by_word;
  const char *expected;
};

// An empty search text appends the replacement once, so "abc" becomes "abcx". With by_word set,
// just whole blank-separated words match: in "a ab a" the middle word stays. The blanks, tabs
// included, are kept.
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

// Matching words are rewritten and joined by single blanks, and a word that becomes empty leaves
// no blank behind. The prefix and suffix of a pattern may not overlap: "a%a" needs two characters,
// so "a" does not match, while "aa" matches with an empty stem.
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
    // Both arguments are passed as writable text, so copies protect the literals in the table.
    std::string pattern = c.pattern, replace = c.replace;
    std::string got = output_of([&](char *o) { return patsubst_expand(o, c.text, pattern.data(), replace.data()); });
    EXPECT_EQ(got, c.expected) << c.text << " / " << c.pattern << " -> " << c.replace;
  }
}

TEST(FunctionSubst, PatsubstExpandPatWithGivenPercents) {
  // The substitution-reference form: both percents located by the caller.
  const char *pattern = "%.c";
  const char *replace = "%.o";
  // The percent sits at index 0 in both strings, so the pointers passed are one past it. The word
  // y.cc does not end in .c and is left alone.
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
  // Here the pointer is to the percent itself, at index 1, unlike the one-past form that
  // patsubst_expand_pat takes.
  EXPECT_EQ(pattern_matches(pat, pat + 1, "xABy"), 1);
  EXPECT_EQ(pattern_matches(pat, pat + 1, "xABz"), 0);
}

struct PercentCase {
  const char *in;
  long offset;  // -1: none
  const char *after;
};

// Backslashes count just when they stand before a percent, where each pair shrinks to one and an
// odd one quotes the percent. Three backslashes before the first percent leave one backslash and a
// literal percent, so the search goes on and finds the second percent, at offset 4 of the
// shortened text. The backslash in "a\b%" is untouched.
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
  // Cached strings are shared, so unquoting cannot happen in place. The caller's pointer is moved
  // to a new cached string instead, and the returned percent points into that one, at offset 3 of
  // "a%b%c".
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
    // The end pointer is inclusive: it addresses the last character, not the one after it. That is
    // why the length is reduced by one here and the result is read up to e + 1.
    const char *e = c.in + strlen(c.in) - 1;
    char *r = strip_whitespace(&b, &e);
    EXPECT_EQ(r, b);
    EXPECT_EQ(std::string(b, e + 1), c.expected) << '"' << c.in << '"';
  }
  const char *blanks = "   ";
  const char *b = blanks, *e = blanks + 2;
  strip_whitespace(&b, &e);
  // Text made of blanks alone leaves the start beyond the end, which is how callers recognise an
  // empty result.
  EXPECT_GT(b, e);
}

// Newlines at the end are dropped, and each one inside becomes a blank, so two in a row give two
// blanks. A carriage return disappears just when a newline follows it. Blanks and tabs before the
// end are kept.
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
    // If nothing is removed, as with "a  ", the terminator lands at index 3, where this extra
    // character sits.
    std::string buf = c.in + "#";  // room for the terminator
    unsigned int len = c.in.size();
    fold_newlines(buf.data(), &len);
    EXPECT_EQ(std::string(buf.data(), len), c.expected);
    EXPECT_EQ(buf[len], '\0');
  }
  // The explicit length keeps the embedded zero byte in the string. The folded text ends at that
  // byte, so the length drops from 6 to 2.
  std::string embedded("ab\0cd\n", 6);
  unsigned int len = embedded.size();
  fold_newlines(embedded.data(), &len);
  EXPECT_EQ(len, 2u);
}

}  // namespace

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Expands makefile text with the function table in place, at a known
// makefile position.
class FunctionExpand : public testing::Test {
 protected:
  void SetUp() override {
    strcache_init();
    if (global_variable_set.table.ht_vec == nullptr)
      init_hash_global_variable_set();
    // The table has to be filled before anything is expanded, as the names in the calls are looked
    // up there.
    hash_init_function_table();
    current_variable_set_list = &global_setlist;
    saved_program_ = program;
    saved_reading_ = reading_file;
    program = "make";
    // Diagnostics take their position from reading_file, so they come out as "Makefile:7".
    reading_file = &here_;
  }
  void TearDown() override {
    for (const std::string &n : names_)
      undefine_variable_in_set(n.c_str(), n.size(), o_invalid, nullptr);
    current_variable_set_list = &global_setlist;
    program = saved_program_;
    // here_ is a member of the fixture, so the global pointer must be put back before the fixture
    // is destroyed.
    reading_file = saved_reading_;
  }

  void def(const std::string &name, const char *value, int recursive = 1) {
    names_.push_back(name);
    define_variable_in_set(name.data(), name.size(), value, o_file, recursive, nullptr, NILF);
  }
  std::string expand(const std::string &text) { return variable_expand(text.c_str()); }

  // Expands text that must end the run; returns the diagnostic.
  std::string fatal_text(const std::string &text) {
    CaptureStderr();
    // A status still at -1 after the call means the expansion returned without ending the run,
    // which the check for 2 reports.
    int status = -1;
    try {
      expand(text);
    } catch (const make_exit &e) {
      status = e.status;
    }
    std::string err = GetCapturedStderr();
    EXPECT_EQ(status, 2) << text;
    return err;
  }

  floc here_{"Makefile", 7};

 private:
  std::vector<std::string> names_;
  const char *saved_program_ = nullptr;
  const floc *saved_reading_ = nullptr;
};

struct ExpandCase {
  const char *text, *expected;
};

// Arguments are split before they are expanded, so the comma from $(comma) separates nothing. The
// last permitted argument keeps its remaining commas. Nesting counts just the bracket kind that
// opened the call: in "$(if ,${x,y},z)" the braces do not protect the comma, so the parts are
// empty, "${x" and "y},z", and the last one is the result.
TEST_F(FunctionExpand, ArgumentSplitting) {
  def("x", "X");
  def("comma", ",");
  const std::vector<ExpandCase> cases = {
      {"$(subst a, b,abc)", " bbc"},
      {"$(subst  a,b,abc)", "bbc"},  // only the blanks after the name go
      {"$(subst a,b,a b , a)", "b b , b"},
      {"$(if c,$(subst a,b,aa),y)", "bb"},
      {"$(if ,${x,y},z)", "y},z"},
      {"$(if c,(a,b),z)", "(a,b)"},
      {"${if c,{a,b},z}", "{a,b}"},
      {"${if ,(a,b),z}", "b),z"},
      {"$(subst $(comma),;,a,b)", "a;b"},
      {"$(words $(subst a,b,a a) x)", "3"},
      {"$(info)", ""},
      {"$(foo )", ""},
      {"$(filter-out a,a b)", "b"},
      {"$(sort)$(strip )", ""},
      {"[$(firstword)]", "[]"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(expand(c.text), c.expected) << c.text;
}

TEST_F(FunctionExpand, CallAndControl) {
  def("f", "$(1)-$(2)");
  // g passes one argument on. $(2) inside f must then be empty and not the y that g was called
  // with, so the result is "a-".
  def("g", "$(call f,a)");
  // Reverses a list by recursion: words 2 to the end are handled first and the first word is put
  // after them. For a single word the range 2 to 1 is empty, which makes $(1) empty and ends the
  // recursion.
  def("rev", "$(if $(1),$(call rev,$(wordlist 2,$(words $(1)),$(1))) $(firstword $(1)))");
  def("empty", "");
  const std::vector<ExpandCase> cases = {
      {"$(call f,x,y)", "x-y"},
      {"$(call g,x,y)", "a-"},
      {"$(call f,a,b,c)", "a-b"},
      {"$(call if,,then,else)", "else"},
      {"[$(call strip, a )]", "[a]"},
      {"[$(call  ,x)]", "[]"},
      {"[$(call nothing,x)]", "[]"},
      {"[$(call empty,x)]", "[]"},
      {"$(strip $(call rev,a b c))", "c b a"},
      {"$(foreach v,a b c,<$(v)>)", "<a> <b> <c>"},
      {"[$(foreach v,,x)]", "[]"},
      {"$(foreach f,1 2,$(f)) $(value f)", "1 2 $(1)-$(2)"},
      {"$(if $(empty),yes)", ""},
      {"$(if   ,yes,no)", "no"},
      {"$(or ,,x,y)", "x"},
      {"[$(and a,,b)]", "[]"},
      {"$(and a,b)", "b"},
      {"$(value f)", "$(1)-$(2)"},
      {"$(flavor f) $(flavor nothing)", "recursive undefined"},
      {"$(origin f) $(origin nothing)", "file undefined"},
  };
  // The foreach case that uses f as its loop variable also reads f afterwards, to show that the
  // loop hides the global definition without changing it.
  for (const auto &c : cases)
    EXPECT_EQ(expand(c.text), c.expected) << c.text;
}

// Wordlist keeps the original blanks between the chosen words, giving "b   c". Notdir turns "dir/"
// into an empty word, which leaves a blank at the end, whereas suffix drops words without one. A
// dot in a directory part is not taken as a suffix, and sort also removes duplicates.
TEST_F(FunctionExpand, TextFunctions) {
  const std::vector<ExpandCase> cases = {
      {"$(filter %.c %.h,a.c b.o c.h)", "a.c c.h"},
      {"$(filter-out %.c %.h,a.c b.o c.h)", "b.o"},
      // Two literal patterns and five words: the hashed path.
      {"$(filter a b,a x b a y)", "a b a"},
      {"$(filter-out a b,a x b a y)", "x y"},
      {"$(filter a b c d e,e d c b a a)", "e d c b a a"},
      {"$(sort c a b a)", "a b c"},
      {"$(word 2,a b c)", "b"},
      {"$(wordlist 2,3,a  b   c d)", "b   c"},
      {"[$(wordlist 3,2,a b c)]", "[]"},
      {"$(dir src/a.c b.c)", "src/ ./"},
      {"$(notdir src/a.c b.c dir/)", "a.c b.c "},
      {"$(suffix src/a.c b dir.x/c)", ".c"},
      {"$(basename src/a.c dir.x/c)", "src/a dir.x/c"},
      {"$(join a b c,1 2)", "a1 b2 c"},
      {"$(abspath /a/./b/../c) $(abspath /..)", "/a/c /"},
      {"$(addsuffix .o,a b)", "a.o b.o"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(expand(c.text), c.expected) << c.text;
}

TEST_F(FunctionExpand, AbspathFromStartingDirectory) {
  char *saved = starting_directory;
  char dir[] = "/usr/src";
  // Relative names are resolved against this directory: "../x" drops "src" and becomes /usr/x.
  starting_directory = dir;
  char buf[1024];
  EXPECT_STREQ(abspath("../x", buf), "/usr/x");
  EXPECT_STREQ(abspath("a//b/", buf), "/usr/src/a/b");
  EXPECT_EQ(abspath("", buf), nullptr);
  std::string longname(1100, 'n');
  // The path has 1101 characters, more than the 1024 of the buffer, and the result is null, not a
  // shortened path.
  EXPECT_EQ(abspath(("/" + longname).c_str(), buf), nullptr);
  // Without a starting directory a relative name cannot be resolved, but an absolute one still
  // can.
  starting_directory = nullptr;
  EXPECT_EQ(abspath("rel", buf), nullptr);
  EXPECT_STREQ(abspath("/abs", buf), "/abs");
  // Expectations that fail do not leave the test, so this line is reached and the global does not
  // keep pointing at a local array.
  starting_directory = saved;
}

TEST_F(FunctionExpand, ErrorTexts) {
  // A blank held in a variable reaches the function as its argument, and the message quotes it
  // back as ' '.
  def("sp", " ", 0);
  struct Case {
    const char *text, *message;
  };
  const std::vector<Case> cases = {
      {"$(subst a,b)", "Makefile:7: *** insufficient number of arguments (2) to function `subst'.  Stop.\n"},
      {"$(subst a,b,c", "Makefile:7: *** unterminated call to function `subst': missing `)'.  Stop.\n"},
      {"${if a,b", "Makefile:7: *** unterminated call to function `if': missing `}'.  Stop.\n"},
      {"$(error a,b)", "Makefile:7: *** a,b.  Stop.\n"},
      {"$(word 0,a)", "Makefile:7: *** first argument to `word' function must be greater than 0.  Stop.\n"},
      {"$(word x1,a)", "Makefile:7: *** non-numeric first argument to `word' function: 'x1'.  Stop.\n"},
      {"$(word $(sp),a)", "Makefile:7: *** non-numeric first argument to `word' function: ' '.  Stop.\n"},
      {"$(wordlist 1, 2x,a)", "Makefile:7: *** non-numeric second argument to `wordlist' function: ' 2x'.  Stop.\n"},
      {"$(wordlist 0,1,a)", "Makefile:7: *** invalid first argument to `wordlist' function: `0'.  Stop.\n"},
  };
  // A missing bracket is reported as the kind that opened the call. Error takes its text as one
  // argument, comma included, and the wordlist message keeps the blank in ' 2x'.
  for (const auto &c : cases)
    EXPECT_EQ(fatal_text(c.text), c.message) << c.text;
}

TEST_F(FunctionExpand, InfoAndWarning) {
  CaptureStdout();
  CaptureStderr();
  // Both functions expand to nothing and act by printing. Info writes its bare text to standard
  // output, while warning puts the makefile position in front and writes to standard error.
  std::string result = expand("$(info one, two)$(warning w)");
  std::string out = GetCapturedStdout();
  std::string err = GetCapturedStderr();
  EXPECT_EQ(result, "");
  EXPECT_EQ(out, "one, two\n");
  EXPECT_EQ(err, "Makefile:7: w\n");
}

}  // namespace
