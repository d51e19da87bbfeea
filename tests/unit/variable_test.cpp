// Variable store, definitions and the environment of recipes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filedef.h"
#include "variable.h"

namespace {

// The first caller in the process builds the global set. Later callers find its table in place and
// reuse it, so definitions persist until something removes them.
void ensure_global_set() {
  if (global_variable_set.table.ht_vec == nullptr)
    init_hash_global_variable_set();
}

// Removes, whatever their origin, the names a test defined globally.
class VariableTest : public ::testing::Test {
protected:
  void SetUp() override {
    ensure_global_set();
    current_variable_set_list = &global_setlist;
    env_overrides = 0;
  }
  // A name may be recorded twice or be undefined already by the test body, so undefining an absent
  // name must do no harm. The list itself is not emptied here.
  void TearDown() override {
    for (const std::string &n : names_)
      undefine_variable_in_set(n.c_str(), n.size(), o_invalid, nullptr);
    env_overrides = 0;
    export_all_variables = 0;
    current_variable_set_list = &global_setlist;
  }

  // Records the name first so that TearDown can remove it. The null set argument selects the
  // global set. The result is the record holding the name afterwards, even when a stronger origin
  // kept the old value.
  variable *def(const std::string &name, const char *value, variable_origin origin = o_file,
                int recursive = 1) {
    names_.push_back(name);
    return define_variable_in_set(name.data(), name.size(), value, origin, recursive, nullptr,
                                  NILF);
  }
  variable *find(const std::string &name) { return lookup_variable(name.data(), name.size()); }
  // Runs makefile lines through the assignment parser in the global scope.
  void assign(const std::vector<std::string> &lines, variable_origin origin = o_file) {
    for (std::string line : lines) {
      variable *v = try_variable_definition(NILF, line.data(), origin, 0);
      ASSERT_NE(v, nullptr) << line;
      // The name is taken from the record because the text left of the operator may hold
      // references: 'fa_a$(fa_b) = 1' with fa_b set to c defines fa_ac.
      names_.emplace_back(v->name);
    }
  }
  std::string expand(const char *text) { return variable_expand(text); }

  std::vector<std::string> names_;
};

TEST_F(VariableTest, OriginPrecedenceDecidesRedefinition) {
  struct Case {
    variable_origin first, second;
    bool env_o;
    const char *expected;
    variable_origin final_origin;
  } cases[] = {
      {o_file, o_file, false, "second", o_file},           // equal: later wins
      {o_env, o_file, false, "second", o_file},            // makefile beats environment
      {o_env, o_file, true, "first", o_env_override},      // unless -e
      {o_command, o_file, false, "first", o_command},      // command line survives
      {o_command, o_override, false, "second", o_override}, // override beats it
      {o_file, o_default, false, "first", o_file},
      {o_automatic, o_override, false, "first", o_automatic},
  };
  for (const Case &c : cases) {
    // Must precede the first definition: an o_env value defined while this is on gets origin
    // o_env_override, which is why the makefile value loses in the third row.
    env_overrides = c.env_o;
    def("prec_v", "first", c.first);
    variable *v = def("prec_v", "second", c.second);
    EXPECT_STREQ(v->value, c.expected) << c.first << "," << c.second;
    EXPECT_EQ(v->origin, c.final_origin);
    // Without this a strong survivor would spoil the next row: the fifth leaves an o_override
    // value, which the o_file definition opening the sixth could not replace.
    undefine_variable_in_set("prec_v", 6, o_invalid, nullptr);
  }
}

TEST_F(VariableTest, RedefinitionKeepsFlagsAndLocation) {
  variable *v = def("keep_v", "a");
  v->export_ = v_export;
  v->private_var = 1;
  floc where{"Makefile", 7};
  // The same record is updated in place: value, recursive flag and location are replaced, while
  // the export state and private mark set above stay.
  variable *w = define_variable_in_set("keep_v", 6, "b", o_file, 0, nullptr, &where);
  EXPECT_EQ(v, w);
  EXPECT_EQ(w->export_, v_export);
  EXPECT_EQ(w->private_var, 1u);
  EXPECT_EQ(w->recursive, 0u);
  EXPECT_STREQ(w->fileinfo.filenm, "Makefile");
  EXPECT_EQ(w->fileinfo.lineno, 7u);
  // A name that is part of a longer text is found by its length.
  EXPECT_EQ(lookup_variable("keep_vXYZ", 6), w);
}

// A name that is no shell identifier, such as 1x or a-b, is still defined and found. It just gets
// exportable 0, which keeps it out of recipe environments.
TEST_F(VariableTest, ExportableNames) {
  struct {
    const char *name;
    unsigned int exportable;
  } cases[] = {{"abc", 1}, {"_x9", 1}, {"A_B", 1}, {"1x", 0}, {"a-b", 0}, {".X", 0}, {"a b", 0}};
  for (const auto &c : cases) {
    variable *v = def(c.name, "v");
    EXPECT_EQ(v->exportable, c.exportable) << c.name;
    EXPECT_EQ(find(c.name), v);
  }
}

// Undefining follows the same ranking as redefining: o_file cannot remove an o_command record,
// o_override can.
TEST_F(VariableTest, UndefineRespectsPrecedence) {
  def("undef_v", "x", o_command);
  undefine_variable_in_set("undef_v", 7, o_file, nullptr);
  ASSERT_NE(find("undef_v"), nullptr);
  undefine_variable_in_set("undef_v", 7, o_override, nullptr);
  EXPECT_EQ(find("undef_v"), nullptr);
}

// The returned pointer stands right after the operator, before blanks are skipped, so 'x = 1'
// leaves ' 1'. An equals sign inside a reference does not count. A second word before the
// operator, or a colon that is not part of one, gives null, so 'a:b=c' is no assignment here.
TEST_F(VariableTest, ParseRecognisesOperators) {
  struct {
    const char *line;
    variable_flavor flavor;  // f_bogus: not an assignment
    const char *rest;
  } cases[] = {
      {"x = 1", f_recursive, " 1"},  {"x := 1", f_simple, " 1"},
      {"x += 1", f_append, " 1"},    {"x ?= 1", f_conditional, " 1"},
      {"  x=1", f_recursive, "1"},   {"x!=y", f_shell, "y"},
      {"x != y", f_shell, " y"},     {"x!!=y", f_shell, "y"},
      {"x ::= 1", f_simple, " 1"},   {"x:::=1", f_expand, "1"},
      {"x ::::= 1", f_bogus, nullptr}, {"a::b", f_bogus, nullptr},
      {"a:::b", f_bogus, nullptr},   {"a :: = b", f_bogus, nullptr},
      {"$(a=b) = 1", f_recursive, " 1"}, {"${a b}:=1", f_simple, "1"},
      {"a b = c", f_bogus, nullptr}, {"x + = 1", f_bogus, nullptr},
      {"a: b", f_bogus, nullptr},    {"a:b=c", f_bogus, nullptr},
      {"x # = 1", f_bogus, nullptr}, {"x", f_bogus, nullptr},
      {"x   ", f_bogus, nullptr},    {"x$", f_bogus, nullptr},
  };
  for (const auto &c : cases) {
    variable_flavor flavor = f_bogus;
    char *end = parse_variable_definition(c.line, &flavor);
    if (c.flavor == f_bogus) {
      EXPECT_EQ(end, nullptr) << c.line;
    } else {
      ASSERT_NE(end, nullptr) << c.line;
      EXPECT_EQ(flavor, c.flavor) << c.line;
      EXPECT_STREQ(end, c.rest) << c.line;
    }
  }
}

// Stored text and expansion are checked apart because flavors differ in when they expand. With :=
// a later 'fa_y = 2' has no effect, with = it does, and += follows the flavor already set. After
// :::= the text '$$b$(fa_y)' is expanded while fa_y is undefined, giving '$b', whose dollar is
// doubled again for storage: raw 'a $$b', expansion 'a $b'.
TEST_F(VariableTest, FlavoursAndAppend) {
  struct Case {
    std::vector<std::string> lines;
    const char *name;
    const char *expansion;
    const char *raw;  // the stored value
  } cases[] = {
      {{"fa_y = 1", "fa_x = $(fa_y)", "fa_y = 2"}, "fa_x", "2", "$(fa_y)"},
      {{"fa_y = 1", "fa_x := $(fa_y)", "fa_y = 2"}, "fa_x", "1", "1"},
      {{"fa_x += bar"}, "fa_x", "bar", "bar"},
      {{"fa_x =", "fa_x += bar"}, "fa_x", " bar", " bar"},
      {{"fa_y = 1", "fa_x := a", "fa_x += $(fa_y)", "fa_y = 2"}, "fa_x", "a 1", "a 1"},
      {{"fa_x = a", "fa_x += $(fa_y)", "fa_y = 2"}, "fa_x", "a 2", "a $(fa_y)"},
      {{"fa_x ?= 1", "fa_x ?= 2"}, "fa_x", "1", "1"},
      {{"fa_b = c", "fa_a$(fa_b) = 1"}, "fa_ac", "1", "1"},
      {{"fa_y = 1", "fa_x ::= $(fa_y)", "fa_y = 2"}, "fa_x", "1", "1"},
      {{"fa_y = $$z", "fa_x :::= a$(fa_y)$$"}, "fa_x", "a$z$", "a$$z$$"},
      {{"fa_x :::= a", "fa_x += $$b$(fa_y)", "fa_y = 2"}, "fa_x", "a $b", "a $$b"},
      {{"fa_x :::= a", "fa_x = b", "fa_x += $(fa_y)", "fa_y = 2"}, "fa_x", "b 2", "b $(fa_y)"},
      {{"fa_x = a b  "}, "fa_x", "a b  ", "a b  "},
      {{"fa_x := $$a"}, "fa_x", "$a", "$a"},
  };
  for (const Case &c : cases) {
    assign(c.lines);
    variable *v = find(c.name);
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_STREQ(v->value, c.raw) << c.lines.back();
    std::string ref = std::string("$(") + c.name + ")";
    EXPECT_EQ(expand(ref.c_str()), c.expansion) << c.lines.back();
    // Run by hand between rows, because ?= and += depend on whether the name is already defined
    // and a leftover fa_x would change the next result.
    TearDown();
    names_.clear();
  }
}

// An environment value counts as defined for ?=, yet the parser still returns a record, which
// assign insists on. The conditional mark shows that ?= made the definition.
TEST_F(VariableTest, ConditionalKeepsEnvironmentValue) {
  def("cond_e", "fromenv", o_env);
  assign({"cond_e ?= mine"});
  EXPECT_STREQ(find("cond_e")->value, "fromenv");
  assign({"cond_n ?= mine"});
  EXPECT_EQ(find("cond_n")->conditional, 1u);
}

TEST_F(VariableTest, CommandLineSurvivesMakefile) {
  assign({"cl_v = cmd"}, o_command);
  assign({"cl_v = file", "cl_v += more"});
  EXPECT_EQ(expand("$(cl_v)"), "cmd");
  assign({"cl_v = over"}, o_override);
  EXPECT_EQ(expand("$(cl_v)"), "over");
}

// The undefined reference expands to nothing, leaving an empty name. The fatal error arrives as a
// thrown make_exit, so the test process survives and can read the captured message.
TEST_F(VariableTest, EmptyNameIsFatal) {
  std::string line = "$(nothing_here) = 1";
  testing::internal::CaptureStderr();
  EXPECT_THROW(try_variable_definition(NILF, line.data(), o_file, 0), make_exit);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("*** empty variable name.  Stop."),
            std::string::npos);
}

TEST_F(VariableTest, RecipePrefix) {
  variable *v = def(".RECIPEPREFIX", "", o_default, 0);
  v->special = 1;
  assign({".RECIPEPREFIX = >"});
  EXPECT_EQ(cmd_prefix, '>');
  // An empty value brings back the tab. TearDown does not reset cmd_prefix, so ending on this line
  // also restores it for later tests.
  assign({".RECIPEPREFIX ="});
  EXPECT_EQ(cmd_prefix, '\t');
}

TEST_F(VariableTest, VariablesListIsRebuiltOnlyOnChange) {
  variable *v = find(".VARIABLES");
  if (v == nullptr) {
    v = def(".VARIABLES", "", o_default, 0);
    v->special = 1;
  }
  find(".VARIABLES");  // the next definition changes the count
  def("vl_first", "1");
  std::string names = find(".VARIABLES")->value;
  EXPECT_NE((" " + names + " ").find(" vl_first "), std::string::npos);
  EXPECT_NE((" " + names + " ").find(" .VARIABLES "), std::string::npos);
  EXPECT_EQ(names.find("  "), std::string::npos);
  EXPECT_NE(names.back(), ' ');
  // Same entry count: the old text stays.
  undefine_variable_in_set("vl_first", 8, o_file, nullptr);
  // One entry removed and one added gives the count of the last lookup, so the list still names
  // vl_first and lacks vl_second. The definition of vl_third raises the count and forces a
  // rebuild.
  def("vl_second", "1");
  EXPECT_EQ(find(".VARIABLES")->value, names);
  def("vl_third", "1");
  EXPECT_NE(std::string(find(".VARIABLES")->value).find("vl_third"), std::string::npos);
}

TEST_F(VariableTest, VariablesListGrowsForLongNames) {
  variable *v = find(".VARIABLES");
  if (v == nullptr) {
    v = def(".VARIABLES", "", o_default, 0);
    v->special = 1;
  }
  find(".VARIABLES");  // the definitions below change the count
  std::vector<std::string> longnames;
  for (int i = 0; i < 40; ++i) {
    // Forty names of 69 or 70 characters make a list of about 2800. The trailing number keeps them
    // distinct where letters repeat, as for i = 0 and i = 26.
    longnames.push_back("vl_long_" + std::string(60, char('a' + i % 26)) + std::to_string(i));
    def(longnames.back(), "x");
  }
  std::string names = " " + std::string(find(".VARIABLES")->value) + " ";
  for (const std::string &n : longnames)
    EXPECT_NE(names.find(" " + n + " "), std::string::npos) << n;
}

// The chain of f ends in global_setlist itself. Pushing at top level must therefore keep that
// address and exchange the set behind it, or f, initialised earlier, would miss scope_tmp. Popping
// puts global_variable_set back.
TEST_F(VariableTest, TopLevelScopeIsSeenByFileChains) {
  file f{};
  f.name = "scope_target";
  initialize_file_variables(&f, 1);
  unsigned long before = global_variable_set.table.ht_fill;

  push_new_variable_scope();
  define_variable_in_set("scope_tmp", 9, "inner", o_automatic, 0,
                         current_variable_set_list->set, NILF);
  EXPECT_EQ(current_variable_set_list, &global_setlist);
  EXPECT_STREQ(variable_expand_for_file("$(scope_tmp)", &f), "inner");
  pop_variable_scope();

  EXPECT_EQ(find("scope_tmp"), nullptr);
  EXPECT_EQ(global_setlist.set, &global_variable_set);
  EXPECT_EQ(global_variable_set.table.ht_fill, before);
  def("scope_after", "global");
  EXPECT_STREQ(variable_expand_for_file("$(scope_after)", &f), "global");
  free_variable_set(f.variables);
}

// A target-specific definition made the way the reader records one.
variable *target_define(file *f, const char *line) {
  initialize_file_variables(f, 1);
  // The parser defines into the current scope, so the target's list is made current for the call
  // and the caller's scope is put back afterwards.
  variable_set_list *save = current_variable_set_list;
  current_variable_set_list = f->variables;
  std::string text = line;
  variable *v = try_variable_definition(NILF, text.data(), o_file, 1);
  current_variable_set_list = save;
  v->per_target = 1;
  return v;
}

TEST_F(VariableTest, LaterDoubleColonEntriesShareTheFirstScope) {
  file first{}, second{};
  first.name = second.name = "dc_target";
  // Both entries point to the first, itself included. A lookup from the second finds nothing in
  // its own set and follows the chain to the first's dc_x.
  first.double_colon = second.double_colon = &first;
  target_define(&first, "dc_x = first");
  initialize_file_variables(&second, 1);
  EXPECT_EQ(second.variables->next, first.variables);
  EXPECT_EQ(second.variables->next_is_parent, 0);
  EXPECT_STREQ(variable_expand_for_file("$(dc_x)", &second), "first");
}

// Lacking a value of its own, the target keeps its piece as an append and joins it to the outer
// value at expansion. So a global 'a' defined after 'ts_x += b' still gives 'a b', and with no
// outer value there is no leading blank.
TEST_F(VariableTest, TargetSpecificAppendJoinsOuterValue) {
  file f{};
  f.name = "ts_target";
  target_define(&f, "ts_x += b");
  EXPECT_STREQ(variable_expand_for_file("$(ts_x)", &f), "b");
  def("ts_x", "a");
  EXPECT_STREQ(variable_expand_for_file("$(ts_x)", &f), "a b");
  target_define(&f, "ts_x += c");
  EXPECT_STREQ(variable_expand_for_file("$(ts_x)", &f), "a b c");
  // A complete value of the target's own is extended, not joined.
  file g{};
  g.name = "ts_other";
  target_define(&g, "ts_x = own");
  target_define(&g, "ts_x += more");
  EXPECT_STREQ(variable_expand_for_file("$(ts_x)", &g), "own more");
  EXPECT_STREQ(variable_expand("$(ts_x)"), "a");
}

TEST_F(VariableTest, PrivateHiddenFromPrerequisites) {
  file parent{}, child{};
  parent.name = "pv_parent";
  child.name = "pv_child";
  // Set before child is initialised, because its chain is built through the parent's list.
  child.parent = &parent;
  def("pv_x", "global");
  target_define(&parent, "pv_x = parent")->private_var = 1;
  target_define(&parent, "pv_y = shared");
  initialize_file_variables(&child, 1);
  EXPECT_STREQ(variable_expand_for_file("$(pv_x)", &parent), "parent");
  // The lookup from child passes over the parent's private pv_x and goes on to the global one,
  // while pv_y is inherited.
  EXPECT_STREQ(variable_expand_for_file("$(pv_x) $(pv_y)", &child), "global shared");
}

TEST_F(VariableTest, PatternSpecificLongerPatternWins) {
  // Patterns of their own so that other files are not affected.
  static char short_pat[] = "%.pvo";
  static char long_pat[] = "foo%.pvo";
  static pattern_var *p1 = nullptr, *p2 = nullptr;
  if (p1 == nullptr) {  // the list lives for the whole run
    // The second argument points at the percent sign: index 3 in the long pattern, index 0 in the
    // short one.
    p1 = create_pattern_var(long_pat, long_pat + 3);
    p2 = create_pattern_var(short_pat, short_pat);
  }
  for (auto [p, value] : {std::pair{p1, "long"}, std::pair{p2, "short"}}) {
    if (p->variable.name != nullptr)
      continue;
    p->variable.name = xstrdup("ps_v");
    p->variable.length = 4;
    p->variable.value = xstrdup(value);
    p->variable.flavor = f_recursive;
    p->variable.origin = o_file;
    p->variable.per_target = 1;
  }
  EXPECT_EQ(lookup_pattern_var(nullptr, ".pvo"), nullptr);  // empty stem
  EXPECT_EQ(lookup_pattern_var(nullptr, "a.pvo"), p2);
  EXPECT_EQ(lookup_pattern_var(p2, "a.pvo"), nullptr);

  file f{};
  f.name = "foox.pvo";
  // With 0 as second argument the pattern search takes place. The name fits both patterns, with
  // stem 'x' for the long one and 'foox' for the short one; the shorter stem wins.
  initialize_file_variables(&f, 0);
  EXPECT_EQ(f.pat_searched, 1u);
  EXPECT_STREQ(variable_expand_for_file("$(ps_v)", &f), "long");
  file g{};
  g.name = "bar.pvo";
  initialize_file_variables(&g, 0);
  EXPECT_STREQ(variable_expand_for_file("$(ps_v)", &g), "short");
  file h{};
  h.name = "bar.c";
  initialize_file_variables(&h, 0);
  EXPECT_EQ(h.pat_variables, nullptr);
  EXPECT_STREQ(variable_expand_for_file("$(ps_v)", &h), "");
}

// Here a keeps its own mg_x and receives mg_y, which it lacked, hence 'a b'. The set of b ends up
// empty, so its duplicate mg_x does not stay behind either.
TEST_F(VariableTest, MergeMovesAbsentRecords) {
  file a{}, b{};
  a.name = "mg_a";
  b.name = "mg_b";
  target_define(&a, "mg_x = a");
  target_define(&b, "mg_x = b");
  target_define(&b, "mg_y = b");
  merge_variable_set_lists(&a.variables, b.variables);
  EXPECT_STREQ(variable_expand_for_file("$(mg_x) $(mg_y)", &a), "a b");
  EXPECT_EQ(b.variables->set->table.ht_fill, 0u);
}

std::string capture(void (*fn)(variable_set *, const char *), variable_set *set,
                    const char *prefix) {
  testing::internal::CaptureStdout();
  fn(set, prefix);
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Values are printed in a form make can read back: the simple value's dollar is doubled, leading
// blanks are shielded by a subst call because an assignment would drop them, and a newline calls
// for define. Six entries in 32 slots are 18.75 percent, shown as 19.
TEST_F(VariableTest, DumpFormat) {
  file f{};
  f.name = "dump_target";
  initialize_file_variables(&f, 1);
  variable_set *set = f.variables->set;
  floc where{"Makefile", 3};
  define_variable_in_set("rec", 3, "$(x)", o_file, 1, set, &where);
  define_variable_in_set("simp", 4, "a$b", o_command, 0, set, NILF);
  define_variable_in_set("blank", 5, "   ", o_env, 0, set, NILF);
  define_variable_in_set("multi", 5, "l1\nl2", o_override, 1, set, NILF);
  define_variable_in_set("app", 3, "z", o_automatic, 1, set, NILF)->append = 1;
  define_variable_in_set("pri", 3, "p", o_default, 1, set, NILF)->private_var = 1;

  std::string out = capture(print_variable_set, set, "# ");
  for (const char *expected : {
           "# makefile (from `Makefile', line 3)\n# rec = $(x)\n",
           "# command line\n# simp := a$$b\n",
           "# environment\n# blank := $(subst ,,   )\n",
           "# `override' directive\n# define multi\nl1\nl2\nendef\n",
           "# automatic\n# app += z\n",
           "# default private\n# pri = p\n",
           "# variable set hash-table stats:\n# Load=6/32=19%, Rehash=0, Collisions=",
       })
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n--- in ---\n" << out;
  EXPECT_EQ(out.back(), '\n');
  free_variable_set(f.variables);
}

// The array ends in a null pointer. The caller owns both the array and its strings, so they are
// freed once copied.
std::vector<std::string> environment_of(file *f) {
  std::vector<std::string> out;
  char **env = target_environment(f);
  for (char **e = env; *e; ++e) {
    out.emplace_back(*e);
    free(*e);
  }
  free(env);
  return out;
}

bool has(const std::vector<std::string> &env, const std::string &entry) {
  for (const std::string &e : env)
    if (e == entry)
      return true;
  return false;
}

// The o_env value is passed on unexpanded, while the exported makefile value is expanded to X. A
// v_ifset variable is left out when its origin is o_default and passed on when it is o_file.
TEST_F(VariableTest, EnvironmentOfRecipes) {
  def("en_env", "$(not_expanded)", o_env);
  def("en_ref", "X");
  def("en_file", "$(en_ref)")->export_ = v_export;
  def("en_plain", "hidden");
  def("en_cmd", "c", o_command);
  def("en_dash-x", "d", o_env);
  def("en_ifset", "i", o_default)->export_ = v_ifset;
  def("en_ifset2", "j", o_file)->export_ = v_ifset;
  def("en_no", "n", o_env)->export_ = v_noexport;
  def("MAKELEVEL", "7", o_file)->export_ = v_export;

  std::vector<std::string> env = environment_of(nullptr);
  EXPECT_TRUE(has(env, "en_env=$(not_expanded)"));
  EXPECT_TRUE(has(env, "en_file=X"));
  EXPECT_TRUE(has(env, "en_cmd=c"));
  EXPECT_TRUE(has(env, "en_ifset2=j"));
  EXPECT_FALSE(has(env, "en_plain=hidden"));
  EXPECT_FALSE(has(env, "en_dash-x=d"));
  EXPECT_FALSE(has(env, "en_ifset=i"));
  EXPECT_FALSE(has(env, "en_no=n"));
  EXPECT_FALSE(has(env, "MAKELEVEL=7"));
  EXPECT_EQ(env.back(), "MAKELEVEL=" + std::to_string(makelevel + 1));

  export_all_variables = 1;
  env = environment_of(nullptr);
  EXPECT_TRUE(has(env, "en_plain=hidden"));
  EXPECT_FALSE(has(env, "en_dash-x=d"));
}

TEST_F(VariableTest, RecipesGetTheInvokingShell) {
  // This record is shared by the whole process, so it is put back right after the environment is
  // copied. When SHELL is marked v_noexport, recipes get the value held here instead of no SHELL.
  variable saved = shell_var;
  shell_var.name = const_cast<char *>("SHELL");
  shell_var.length = 5;
  shell_var.value = const_cast<char *>("/invoking/sh");
  def("SHELL", "/bin/sh", o_file, 0)->export_ = v_noexport;
  std::vector<std::string> env = environment_of(nullptr);
  shell_var = saved;
  EXPECT_TRUE(has(env, "SHELL=/invoking/sh"));
  EXPECT_FALSE(has(env, "SHELL=/bin/sh"));
}

// The environment's SHELL is defined first so that define_shell_variable has a value to replace.
TEST_F(VariableTest, TheShellVariableIsNotTakenFromTheEnvironment) {
  def("SHELL", "/env/sh", o_env);
  define_shell_variable();
  define_automatic_variables();
  // These names are not defined through def, so they are listed by hand for TearDown.
  for (const char *n : {"MAKELEVEL", "MAKE_VERSION", "MAKEFILES", "@D", "%D", "*D", "<D", "?D",
                        "^D", "+D", "@F", "%F", "*F", "<F", "?F", "^F", "+F"})
    names_.emplace_back(n);
  variable *shell = find("SHELL");
  EXPECT_STREQ(shell->value, default_shell ? default_shell : "/bin/sh");
  EXPECT_EQ(shell->origin, o_file);
  EXPECT_EQ(find("MAKEFILES")->export_, v_ifset);
  EXPECT_EQ(find("MAKELEVEL")->origin, o_env);
  // With $< as src/x.c, dir gives 'src/' and patsubst strips the slash, leaving 'src'.
  EXPECT_STREQ(find("<D")->value, "$(patsubst %/,%,$(dir $<))");
  EXPECT_STREQ(find("^F")->value, "$(notdir $^)");
  EXPECT_EQ(find("+F")->origin, o_automatic);
  EXPECT_EQ(find("+F")->recursive, 1u);
}

// The target's te_v has no export state of its own, so it takes v_export from the global record
// and goes out with the inner value.
TEST_F(VariableTest, TargetValueTakesGlobalExportState) {
  def("te_v", "global")->export_ = v_export;
  file f{};
  f.name = "te_target";
  target_define(&f, "te_v = mine");
  target_define(&f, "te_hidden = h")->export_ = v_noexport;
  def("te_hidden", "g")->export_ = v_export;
  std::vector<std::string> env = environment_of(&f);
  EXPECT_TRUE(has(env, "te_v=mine"));
  EXPECT_FALSE(has(env, "te_v=global"));
  // A skipped inner definition does not hide an exported outer one.
  EXPECT_TRUE(has(env, "te_hidden=g"));
}

}  // namespace

namespace {

// Googletest runs suites named DeathTest ahead of others, so the global set may not exist yet and
// is built here. The outermost scope has no next, so popping it trips the assertion; that happens
// in a child process and this one carries on.
TEST(VariableDeathTest, PoppingTheOutermostScopeIsAnInternalError) {
  if (global_variable_set.table.ht_vec == nullptr)
    init_hash_global_variable_set();
  current_variable_set_list = &global_setlist;
  ASSERT_EQ(global_setlist.next, nullptr);
  EXPECT_DEATH(pop_variable_scope(), "Assertion `current_variable_set_list->next != NULL' failed");
}

}  // namespace
