// The expansion engine: references, computed names, substitution
// references, the shared buffer and self-reference detection.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "filedef.h"
#include "variable.h"

namespace {

class ExpandTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The global table outlives a single test, so it is built just when no bucket vector exists
    // yet, and later tests reuse it.
    if (global_variable_set.table.ht_vec == nullptr)
      init_hash_global_variable_set();
    // Lookups start from the global set here, whatever scope an earlier test was using.
    current_variable_set_list = &global_setlist;
  }
  void TearDown() override {
    // Definitions live in the shared global set, so a leftover name would leak into later tests. A
    // name defined twice, such as ex_self, is listed twice, and its second removal finds nothing
    // to remove.
    for (const std::string &n : names_)
      undefine_variable_in_set(n.data(), n.size(), o_invalid, nullptr);
    warn_undefined_variables_flag = 0;
  }

  // Defines a global variable and records its name for TearDown. With recursive at 1 the value is
  // expanded at each reference. With 0 it is stored as given, which is why ex_simple yields the
  // literal text $(x) and not X.
  variable *def(const std::string &name, const char *value, int recursive = 1,
                const floc *where = NILF) {
    names_.push_back(name);
    return define_variable_in_set(name.data(), name.size(), value, o_file, recursive, nullptr,
                                  where);
  }

  std::vector<std::string> names_;
};

// Covers single-character names after a bare dollar, including a blank and a closing parenthesis,
// and both bracket styles. A brace inside $(...) does not end the name, and a colon without an
// equals sign is part of the name. A lone dollar at the end of the input disappears.
TEST_F(ExpandTest, References) {
  def("x", "X");
  def("ab", "AB");
  def(" ", "BLANK");
  def(")", "PAREN");
  def("a}b", "BRACE");
  def("a:b", "COLON");
  def("ex_foo_y", "computed");
  def("ex_sel", "ex_foo");
  def("ex_outer", "[$(ex_inner)]");
  def("ex_inner", "in");
  def("ex_empty", "");
  def("ex_simple", "$(x)", 0);

  struct {
    const char *input;
    const char *expected;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"$$", "$"},
      {"a$$b$$", "a$b$"},
      {"end$", "end"},
      {"$x$x", "XX"},
      {"$ |", "BLANK|"},
      {"$)", "PAREN"},
      {"$(ab)${ab}", "ABAB"},
      {"$(a}b)", "BRACE"},
      {"$(a:b)", "COLON"},
      {"$($(ex_sel)_y)", "computed"},
      {"${$(ex_sel)_y}", "computed"},
      {"$(ex_outer)", "[in]"},
      {"<$(ex_empty)>", "<>"},
      {"<$(ex_undefined)>", "<>"},
      {"$(ex_simple)", "$(x)"},
      {"$$(x)", "$(x)"},
  };
  for (const auto &c : cases)
    EXPECT_STREQ(variable_expand(c.input), c.expected) << c.input;
}

TEST_F(ExpandTest, ComputedNameWithoutMatchingCloseUsesRawText) {
  // "$(" inside the name opens a nesting that never closes: the reference
  // is the raw text up to the first ")" and the rest of the input is gone.
  def("$(x", "RAW");
  // The raw name "$(x" is what gets looked up, giving RAW. The b after the first closing
  // parenthesis is lost with the rest.
  EXPECT_STREQ(variable_expand("a$($(x)b"), "aRAW");
}

TEST_F(ExpandTest, LengthBoundedExpansion) {
  def("x", "X");
  char *start = initialize_variable_output();
  // A null position means the start of the shared buffer. The length 2 covers just "$x", so "
  // tail" is not read and the result is X.
  char *p = variable_expand_string(nullptr, "$x tail", 2);
  EXPECT_EQ(p, start);
  EXPECT_STREQ(p, "X");
  // An empty length gives the empty string at the requested position.
  char *o = variable_buffer_output(initialize_variable_output(), "keep", 4);
  // Here o lies 4 characters into the buffer, after "keep". Nothing is added, so the returned
  // position is still offset 4 and the earlier text stays intact.
  char *q = variable_expand_string(o, "ignored", 0);
  EXPECT_EQ(q - variable_buffer, 4);
  EXPECT_STREQ(variable_buffer, "keep");
}

TEST_F(ExpandTest, BufferGrowsAndMovesPositions) {
  std::string big(5000, 'z');
  def("ex_big", big.c_str());
  // The result is 1 + 5000 + 5000 + 1 = 10002 characters. If the buffer moves while growing, a
  // position taken before the move would be stale.
  std::string text = "<$(ex_big)$(ex_big)>";
  std::string expected = "<" + big + big + ">";
  EXPECT_EQ(variable_expand(text.c_str()), expected);
  char *saved;
  unsigned int saved_len;
  variable_expand("kept");
  // The pointer and length of the buffer holding "kept" are put aside, so the large expansion
  // writes into another buffer. Restoring the pair brings "kept" back unchanged.
  install_variable_buffer(&saved, &saved_len);
  EXPECT_STREQ(variable_expand("$(ex_big)"), big.c_str());
  restore_variable_buffer(saved, saved_len);
  EXPECT_STREQ(variable_buffer, "kept");
}

TEST_F(ExpandTest, ExpandArgumentCopiesShortAndLongSpans) {
  def("x", "X");
  std::string longtext(3000, 'q');
  // The long span is 3002 characters up to the bar: 3000 letters and "$x".
  longtext += "$x|rest";
  for (const std::string &s : {std::string("a$x|rest"), longtext}) {
    const char *bar = strchr(s.c_str(), '|');
    char *r = expand_argument(s.c_str(), bar);
    // The two characters of "$x" just before the bar are replaced by X, and the bar and "rest" lie
    // outside the span.
    std::string expected = s.substr(0, bar - s.c_str() - 2) + "X";
    EXPECT_EQ(r, expected);
    // The result is allocated for the caller, who has to free it.
    free(r);
  }
  // A null end means the text runs to its terminator.
  char *r = expand_argument("abc", nullptr);
  EXPECT_STREQ(r, "abc");
  free(r);
}

TEST_F(ExpandTest, SelfReferenceIsFatalAtDefinition) {
  floc where{"Makefile", 12};
  // The cycle runs ex_self, ex_mid, ex_self. ex_self alone carries a position, and the message
  // must cite it.
  def("ex_self", "a $(ex_mid)", 1, &where);
  def("ex_mid", "$(ex_self)");
  testing::internal::CaptureStderr();
  EXPECT_THROW(variable_expand("$(ex_self)"), make_exit);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Makefile:12: *** Recursive variable `ex_self' references itself "
                     "(eventually).  Stop."),
            std::string::npos)
      << err;
  // Nothing is left marked as being expanded.
  def("ex_self", "fine");
  // A mark left on ex_self by the exception would make this expansion fail as recursive again.
  EXPECT_STREQ(variable_expand("$(ex_self)"), "fine");
  EXPECT_EQ(expanding_var, &reading_file);
}

TEST_F(ExpandTest, UnterminatedReferenceIsFatal) {
  testing::internal::CaptureStderr();
  EXPECT_THROW(variable_expand("a $(b c"), make_exit);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("*** unterminated variable reference.  Stop."), std::string::npos) << err;
}

TEST_F(ExpandTest, WarnsAboutUndefinedWhenAsked) {
  // The flag is global, and TearDown clears it even when an expectation fails.
  warn_undefined_variables_flag = 1;
  testing::internal::CaptureStderr();
  EXPECT_STREQ(variable_expand("<$(ex_nope)$(ex_nope2:a=b)>"), "<>");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("warning: undefined variable `ex_nope'"), std::string::npos) << err;
  EXPECT_NE(err.find("warning: undefined variable `ex_nope2'"), std::string::npos) << err;
}

// Without a percent, ".c=.o" replaces a suffix of each word, so b.h stays. With "%.c=" a matching
// word vanishes along with its blank, while "%.c=x" replaces the whole word. The left side may
// itself be a reference, and an undefined or empty variable gives an empty result.
TEST_F(ExpandTest, SubstitutionReferences) {
  def("sv", "a.c b.h c.c");
  def("sv_rec", "$(sv)");
  def("sv_empty", "");
  def("sv_from", ".c");
  struct {
    const char *input;
    const char *expected;
  } cases[] = {
      {"$(sv:.c=.o)", "a.o b.h c.o"},
      {"$(sv:%.c=%.o)", "a.o b.h c.o"},
      {"$(sv_rec:.c=.o)", "a.o b.h c.o"},
      {"$(sv:%.c=x)", "x b.h x"},
      {"$(sv:%.c=)", "b.h"},
      {"${sv:.h=}", "a.c b c.c"},
      {"$(sv:$(sv_from)=.d)", "a.d b.h c.d"},
      {"$(sv_empty:a=b)", ""},
      {"$(sv_none:a=b)", ""},
  };
  for (const auto &c : cases)
    EXPECT_STREQ(variable_expand(c.input), c.expected) << c.input;
}

TEST_F(ExpandTest, ExpansionForFileUsesItsScopeAndRestores) {
  def("ff_v", "global");
  file f{};
  f.name = "ff_target";
  initialize_file_variables(&f, 1);
  // This definition goes into the file's own set and not through def, so TearDown does not know
  // it; free_variable_set at the end of the test disposes of it.
  define_variable_in_set("ff_v", 4, "target", o_file, 0, f.variables->set, NILF);
  variable_set_list *before = current_variable_set_list;
  EXPECT_STREQ(variable_expand_for_file("$(ff_v)", &f), "target");
  EXPECT_EQ(current_variable_set_list, before);
  char *a = allocated_variable_expand_for_file("$(ff_v)", &f);
  EXPECT_STREQ(a, "target");
  free(a);
  // ff_r is global, but its inner reference is resolved in the file's scope, giving <target>. The
  // same variable expanded afterwards gives <global>, so the scope switch does not persist.
  def("ff_r", "<$(ff_v)>");
  char *r = recursively_expand_for_file(lookup_variable("ff_r", 4), &f);
  EXPECT_STREQ(r, "<target>");
  free(r);
  EXPECT_STREQ(variable_expand("$(ff_r)"), "<global>");
  free_variable_set(f.variables);
}

}  // namespace
