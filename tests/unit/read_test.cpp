// The makefile reader: lexical tools, logical lines, conditionals, define
// blocks, assignments with modifiers and rule recording.
#include <gtest/gtest.h>

#include "scratch.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "commands.h"
#include "dep.h"
#include "filedef.h"
#include "hash.h"
#include "make.h"
#include "variable.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Brings up the global tables the reader needs and can be called before each test. Tables that
// exist are kept, so what earlier tests recorded in them stays.
void ensure_world() {
  static bool done = false;
  if (global_variable_set.table.ht_vec == nullptr)
    init_hash_global_variable_set();
  strcache_init();
  if (files.ht_vec == nullptr)
    init_hash_files();
  // These two have no table pointer to test here, so a flag makes sure they run only once per
  // process.
  if (!done) {
    hash_init_directories();
    hash_init_function_table();
    done = true;
  }
  // Reset on each call, along with the recipe prefix below, so that a test starts in the global
  // scope with tab as the prefix.
  current_variable_set_list = &global_setlist;
  if (program == nullptr)
    program = "make";
  cmd_prefix = '\t';
}

// A scratch directory for makefiles.
class ReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_world();
    dir_ = scratch_directory();
  }
  // Removes the variables whose names were noted by var(). Targets are not removed, so a target
  // name used in one test is still known to the later ones.
  void TearDown() override {
    for (const std::string &n : names_)
      undefine_variable_in_set(n.c_str(), n.size(), o_invalid, nullptr);
  }

  // Writes a file into the scratch directory and returns its full path. A second call with the
  // same name replaces the content.
  std::string write(const std::string &name, const std::string &text) {
    std::string path = dir_ + "/" + name;
    // Binary mode keeps carriage returns and NUL bytes as given. The temporary stream is closed at
    // the end of this statement, so the file is complete before anyone reads it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Evaluates text as makefile text, as the eval function would.
  void eval_text(const std::string &text) {
    // The reader takes a writable, terminated buffer, so the text is copied and closed with a NUL.
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    eval_buffer(buf.data());
  }
  // Reads a file through an include line: a fresh conditional stack that
  // is restored even when a fatal error unwinds.
  void include_file(const std::string &path) { eval_text("include " + path + "\n"); }
  // Expects a fatal error while reading `text` and returns stderr.
  std::string fatal_text(const std::string &text) {
    // The fixed name lets tables expect messages that begin with "D/bad.mk:" and the line number.
    std::string path = write("bad.mk", text);
    CaptureStderr();
    bool thrown = false;
    try {
      include_file(path);
    } catch (const make_exit &e) {
      // Remembered rather than checked here, so that the capture is closed first even when no
      // error came.
      thrown = true;
      EXPECT_EQ(e.status, 2);
    }
    std::string err = GetCapturedStderr();
    EXPECT_TRUE(thrown) << text;
    return replace_dir(err);
  }
  // Replaces the scratch path by "D", so expected messages do not depend on where the directory
  // is. It needs a non-empty dir_, since searching for an empty string would never stop finding
  // one.
  std::string replace_dir(std::string s) {
    for (size_t at; (at = s.find(dir_)) != std::string::npos;)
      s.replace(at, dir_.size(), "D");
    return s;
  }
  // Looks a variable up and notes its name for TearDown. Some tests call it only for the cleanup;
  // a variable that is never asked for through here or added to names_ by hand stays defined.
  variable *var(const std::string &name) {
    names_.push_back(name);
    return lookup_variable(name.data(), name.size());
  }
  // Gives the stored text without expansion, so a recursive variable shows its references. The
  // marker tells undefined from empty.
  std::string value(const std::string &name) {
    variable *v = var(name);
    return v == nullptr ? "<undefined>" : v->value;
  }

  // Set anew by SetUp for each test.
  std::string dir_;
  // Names to undefine afterwards. Duplicates and names that were never defined may occur.
  std::vector<std::string> names_;
};

// ---------------------------------------------------------------------------
// Lexical tools

TEST(ReadLexTest, FindCharUnquoteConsumesEscapes) {
  ensure_world();
  struct Case {
    const char *text;
    // Passed on in this order: two stop characters, whether blanks stop too, and whether variable
    // references are skipped.
    int stop1, stop2, blank, ignorevars;
    // An offset into the text after unquoting. For a\\\;b;c the pair becomes one backslash and the
    // odd one is used up by the semicolon, leaving a\;b;c with the match at 4.
    int pos;  // -1: none
    // Backslashes are removed only before a character that would stop the search, which is why a\x
    // stays as it is. With references skipped, "$;" counts as a one-character reference and the
    // match is the later semicolon.
    const char *after;
  } cases[] = {
      {"a\\;b", ';', 0, 0, 0, -1, "a;b"},
      {"a\\\\;b", ';', 0, 0, 0, 2, "a\\;b"},
      {"a\\\\\\;b;c", ';', 0, 0, 0, 4, "a\\;b;c"},
      {"a\\x;b", ';', 0, 0, 0, 3, "a\\x;b"},
      {"a#b;c", ';', '#', 0, 0, 1, "a#b;c"},
      {"ab c", 'z', 0, 1, 0, 2, "ab c"},
      {"a\\ b c", 'z', 0, 1, 0, 3, "a b c"},
      {"$(a;b);c", ';', 0, 0, 1, 6, "$(a;b);c"},
      {"${a;{b}};c", ';', 0, 0, 1, 8, "${a;{b}};c"},
      {"$;x;y", ';', 0, 0, 1, 3, "$;x;y"},
      {"ab$", ';', 0, 0, 1, -1, "ab$"},
      {"", ';', 0, 0, 0, -1, ""},
  };
  for (const Case &c : cases) {
    std::string buf = c.text;
    char *r = find_char_unquote(buf.data(), c.stop1, c.stop2, c.blank, c.ignorevars);
    EXPECT_EQ(r == nullptr ? -1 : int(r - buf.data()), c.pos) << c.text;
    // Compared as a C string, because the text may have become shorter in place while buf still
    // has its old size.
    EXPECT_STREQ(buf.c_str(), c.after) << c.text;
  }
}

TEST(ReadLexTest, NextMwordClassifiesWords) {
  ensure_world();
  struct Case {
    const char *text;
    // A word with a reference in it is w_variable, but "$$" is a plain dollar and leaves it
    // static. An operator ends the word before it, so "a+=b" yields "a", while a lone plus does
    // not.
    make_word_type type;
    // The word as it stands in the text, with its backslashes kept.
    const char *word;
  } cases[] = {
      {"", w_eol, ""},
      {"   ", w_eol, ""},
      {"$(a b) x", w_variable, "$(a b)"},
      {"${x:a=b} y", w_variable, "${x:a=b}"},
      {"a$(b)c: d", w_variable, "a$(b)c"},
      {"$x: d", w_variable, "$x"},
      {"$$x y", w_static, "$$x"},
      {":: y", w_dcolon, "::"},
      {": y", w_colon, ":"},
      {":= y", w_varassign, ":="},
      {"+= y", w_varassign, "+="},
      {"?= y", w_varassign, "?="},
      {"= y", w_varassign, "="},
      {"; y", w_semicolon, ";"},
      {"  a: b", w_static, "a"},
      {"a+=b", w_static, "a"},
      {"a+b", w_static, "a+b"},
      {"a\\:b c", w_static, "a\\:b"},
      {"a\\\\ b", w_static, "a\\\\"},
      {"a=b", w_static, "a"},
  };
  for (const Case &c : cases) {
    std::string buf = c.text;
    char *start = nullptr;
    // A wrong length on purpose: at the end of the line the function must store 0 itself.
    unsigned int len = 99;
    make_word_type t = get_next_mword(buf.data(), nullptr, &start, &len);
    EXPECT_EQ(t, c.type) << c.text;
    EXPECT_EQ(std::string(start, len), c.word) << c.text;
  }
  std::string buf = "ab|cd";
  // An extra delimiter ends a word like a blank does. When scanning resumes right on it, it comes
  // back as a word of its own.
  char delim[] = "|";
  char *start;
  unsigned int len;
  EXPECT_EQ(get_next_mword(buf.data(), delim, &start, &len), w_static);
  EXPECT_EQ(std::string(start, len), "ab");
  EXPECT_EQ(get_next_mword(start + len, delim, &start, &len), w_static);
  EXPECT_EQ(std::string(start, len), "|");
}

// Turns the chain from parse_file_seq into plain strings and frees it. If rest is given, it
// receives the text from where parsing stopped.
std::vector<std::string> names_of(const std::string &text, int flags, int stopchar = 0,
                                  const char *prefix = nullptr, std::string *rest = nullptr) {
  std::string buf = text;
  char *p = buf.data();
  nameseq *ns = parse_file_seq(&p, sizeof(nameseq), stopchar, prefix, flags);
  // p points into buf, so the rest has to be copied before this function returns.
  if (rest != nullptr)
    *rest = p;
  std::vector<std::string> out;
  while (ns != nullptr) {
    out.emplace_back(ns->name);
    nameseq *next = ns->next;
    // Without the cache each name is a separate allocation owned by the chain. Cached names belong
    // to the cache and must not be freed.
    if (flags & parse_no_cache)
      free(const_cast<char *>(ns->name));
    free(ns);
    ns = next;
  }
  return out;
}

using Names = std::vector<std::string>;

// Backslashes protect blanks, and leading "./" is stripped unless parse_no_strip is given. An
// archive with several members becomes one name per member. With parse_no_archive the parentheses
// mean nothing, and the text is split at the blank inside them.
TEST(ReadLexTest, FileSeqSplitsQuotesAndStrips) {
  ensure_world();
  struct Case {
    const char *text;
    int flags;
    Names expected;
  } cases[] = {
      {"a\\ b c", parse_no_glob, {"a b", "c"}},
      {"a\\\\ b", parse_no_glob, {"a\\", "b"}},
      {"./foo .//foo ./ .//", parse_no_glob, {"foo", "foo", "./", "./"}},
      {"./foo", parse_no_glob | parse_no_strip, {"./foo"}},
      {"  x\ty  ", parse_no_glob, {"x", "y"}},
      {"", parse_no_glob, {}},
      {"lib.a(x.o y.o)", 0, {"lib.a(x.o)", "lib.a(y.o)"}},
      {"lib.a( x.o )", 0, {"lib.a(x.o)"}},
      {"lib.a(x.o) z", 0, {"lib.a(x.o)", "z"}},
      {"lib.a(x.o y.o)", parse_no_archive | parse_no_glob, {"lib.a(x.o", "y.o)"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(names_of(c.text, c.flags), c.expected) << c.text;
}

// The stop character is left for the caller, as the rest "| c" shows. A backslash before it makes
// it part of the name and is removed. The prefix is put before each name.
TEST(ReadLexTest, FileSeqStopsAtStopCharAndAddsPrefix) {
  ensure_world();
  std::string rest;
  EXPECT_EQ(names_of("a b | c", parse_no_glob, '|', nullptr, &rest), (Names{"a", "b"}));
  EXPECT_EQ(rest, "| c");
  EXPECT_EQ(names_of("a\\|b c", parse_no_glob, '|', nullptr, &rest), (Names{"a|b", "c"}));
  EXPECT_EQ(names_of("x y", parse_no_glob, 0, "p/"), (Names{"p/x", "p/y"}));

  std::string buf = "n1 n2";
  char *p = buf.data();
  // The size argument decides how large the nodes are. Asking for sizeof(dep) gives a chain that
  // can be used as dependencies, because dep starts with the nameseq fields.
  nameseq *ns = parse_file_seq(&p, sizeof(dep), 0, nullptr, parse_no_glob | parse_no_cache);
  ASSERT_NE(ns, nullptr);
  dep *d = reinterpret_cast<dep *>(ns);
  EXPECT_EQ(d->file, nullptr);  // zero-filled beyond the nameseq part
  EXPECT_FALSE(strcache_iscached(ns->name));
  EXPECT_STREQ(ns->next->name, "n2");
}

TEST_F(ReadTest, FileSeqGlobsAndKeepsUnmatchedPatterns) {
  write("a.c", "");
  write("b.c", "");
  Names got = names_of(dir_ + "/*.c", 0);
  // Sorted so that the check does not depend on the order in which the matches are returned.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Names{dir_ + "/a.c", dir_ + "/b.c"}));
  // A pattern without matches vanishes with parse_exists and otherwise stays as a literal name.
  // With parse_no_glob the directory is not searched, so even a matching pattern comes back
  // unchanged.
  EXPECT_EQ(names_of(dir_ + "/*.x", parse_exists), Names{});
  EXPECT_EQ(names_of(dir_ + "/*.x", 0), Names{dir_ + "/*.x"});
  EXPECT_EQ(names_of(dir_ + "/*.c", parse_no_glob), Names{dir_ + "/*.c"});
}

TEST_F(ReadTest, TildeExpansion) {
  eval_text("HOME := /home/rd\n");
  // Noted by hand, since the test never asks for HOME through var().
  names_.push_back("HOME");
  // A bare tilde uses the make variable HOME set above. The result is allocated, and the caller
  // frees it.
  char *t = tilde_expand("~/src");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "/home/rd/src");
  free(t);
  t = tilde_expand("~");
  EXPECT_STREQ(t, "/home/rd");
  free(t);
  // An unknown user gives null instead of a guess.
  EXPECT_EQ(tilde_expand("~no_such_user_rd/x"), nullptr);
  // The expected path comes from the password database, and the check is left out where that has
  // no root entry.
  if (passwd *pw = getpwnam("root")) {
    t = tilde_expand("~root/x");
    EXPECT_EQ(std::string(t), std::string(pw->pw_dir) + "/x");
    free(t);
  }
  EXPECT_EQ(names_of("~/a", 0), Names{"/home/rd/a"});
  // Turning globbing off also turns tilde expansion off.
  EXPECT_EQ(names_of("~/a", parse_no_glob), Names{"~/a"});
}

// ---------------------------------------------------------------------------
// Logical lines

TEST_F(ReadTest, LogicalLinesAndLineNumbers) {
  std::string text =
      "rd_l1 = a\r\n"
      "\r\n"
      "rd_l3 = b \\\n"
      "   c\n"
      "rd_l5 = d\\\\\n"
      "rd_l6 = e\\\\\\\n"
      "f\n"
      "rd_l8 = g";
  include_file(write("lines.mk", text));
  struct Case {
    const char *name, *value;
    unsigned long line;
  } cases[] = {
      {"rd_l1", "a", 1}, {"rd_l3", "b c", 3}, {"rd_l5", "d\\\\", 5}, {"rd_l6", "e\\ f", 6}, {"rd_l8", "g", 8},
  };
  for (const Case &c : cases) {
    variable *v = var(c.name);
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_STREQ(v->value, c.value) << c.name;
    // A joined line is known by the number of its first physical line, and the lines it swallowed
    // still count. That puts rd_l5 at 5 and rd_l8 at 8.
    EXPECT_EQ(v->fileinfo.lineno, c.line) << c.name;
    EXPECT_EQ(replace_dir(v->fileinfo.filenm), "D/lines.mk");
  }
}

TEST_F(ReadTest, NulByteWarnsAndKeepsLineNumbers) {
  std::string text = "rd_n1 = 1\n";
  // Added as a character, because a NUL inside a string literal would end the conversion to
  // std::string there.
  text += '\0';
  text += "junk\nrd_n3 = 3\n";
  std::string path = write("nul.mk", text);
  CaptureStderr();
  include_file(path);
  EXPECT_EQ(replace_dir(GetCapturedStderr()), "D/nul.mk:2: warning: NUL character seen; rest of line ignored\n");
  ASSERT_NE(var("rd_n3"), nullptr);
  EXPECT_EQ(var("rd_n3")->fileinfo.lineno, 3u);
}

TEST_F(ReadTest, LongLinesGrowTheBuffer) {
  // Two pieces of 5000 characters joined by one blank give a value of 10001, which must arrive
  // whole.
  std::string longval(5000, 'x');
  std::string text = "rd_long = " + longval + " \\\n" + longval + "\n";
  include_file(write("long.mk", text));
  EXPECT_EQ(value("rd_long"), longval + " " + longval);
}

TEST_F(ReadTest, MakefileListAndIncludePath) {
  std::string sub = dir_ + "/inc";
  mkdir(sub.c_str(), 0755);
  write("inc/sub.mk", "rd_inc = found\n");
  const char *dirs[] = {sub.c_str(), "/no/such/dir/rd", nullptr};
  // The path list is global to the process. The pointer is kept and put back at the end, since
  // construct_include_path installs another list.
  const char **saved = include_directories_list;
  construct_include_path(dirs);
  EXPECT_STREQ(include_directories_list[0], sub.c_str());
  EXPECT_NE(std::string(value(".INCLUDE_DIRS")).find(sub), std::string::npos);
  // value() has just noted the name, and TearDown would otherwise undefine the variable for later
  // tests.
  names_.pop_back();  // keep .INCLUDE_DIRS

  variable *before = lookup_variable(STRING_SIZE_TUPLE("MAKEFILE_LIST"));
  // MAKEFILE_LIST grows through the whole test run. The old text is copied here so that only what
  // this test adds is compared.
  std::string old_list = before != nullptr ? before->value : "";
  std::string main_mk = write("main.mk", "include sub.mk\n");
  // sub.mk is not in this directory but in inc below it, so it can only be found through the
  // include path.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  eval_text("include " + main_mk + "\n");
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(value("rd_inc"), "found");
  std::string list = lookup_variable(STRING_SIZE_TUPLE("MAKEFILE_LIST"))->value;
  // Files are added in the order they are read, each with a blank in front. The included one is
  // listed under the directory where it was found.
  EXPECT_EQ(list.substr(old_list.size()), " " + main_mk + " " + sub + "/sub.mk");
  include_directories_list = saved;
}

// ---------------------------------------------------------------------------
// Conditionals

TEST_F(ReadTest, ConditionalForms) {
  eval_text("rd_set = 1\nrd_empty =\n");
  // Called only to have the variable removed afterwards.
  var("rd_set");
  var("rd_empty");
  // Blanks around the comma are ignored, but one after the opening or before the closing
  // parenthesis counts as part of the argument. ifdef is true only for a non-empty value. In a
  // skipped branch, nested conditionals are counted without being parsed, so the broken ifeq there
  // does no harm.
  struct Case {
    const char *text;
    const char *expected;
  } cases[] = {
      {"ifeq (a,a)\nR = t\nelse\nR = f\nendif\n", "t"},
      {"ifeq (a, a)\nR = t\nelse\nR = f\nendif\n", "t"},
      {"ifeq (a ,a)\nR = t\nelse\nR = f\nendif\n", "t"},
      {"ifeq ( a,a)\nR = t\nelse\nR = f\nendif\n", "f"},
      {"ifeq (a,a )\nR = t\nelse\nR = f\nendif\n", "f"},
      {"ifeq \"a\" 'a'\nR = t\nelse\nR = f\nendif\n", "t"},
      {"ifeq 'a' \"b\"\nR = t\nelse\nR = f\nendif\n", "f"},
      {"ifneq (a,b)\nR = t\nendif\n", "t"},
      {"ifeq ($(rd_set),1)\nR = t\nendif\n", "t"},
      {"ifeq ($(subst x,y,x),y)\nR = t\nendif\n", "t"},
      {"ifdef rd_set\nR = t\nelse\nR = f\nendif\n", "t"},
      {"ifdef rd_empty\nR = t\nelse\nR = f\nendif\n", "f"},
      {"ifndef rd_nothing\nR = t\nendif\n", "t"},
      {"ifeq (a,b)\nR = 1\nelse ifeq (a,a)\nR = 2\nelse\nR = 3\nendif\n", "2"},
      {"ifeq (a,a)\nR = 1\nelse ifeq (a,a)\nR = 2\nelse\nR = 3\nendif\n", "1"},
      {"ifeq (a,b)\nR = 1\nelse ifeq (a,c)\nR = 2\nelse\nR = 3\nendif\n", "3"},
      {"ifeq (a,b)\nifeq (broken\nendif\nR = 1\nelse\nR = 2\nendif\n", "2"},
      {"ifeq (a,a)\nifeq (b,b)\nR = 1\nelse\nR = 2\nendif\nelse\nR = 3\nendif\n", "1"},
      {"ifeq (a,b)\nifeq (b,b)\nR = 1\nelse\nR = 2\nendif\nelse\nR = 3\nendif\n", "3"},
      {"ifeq (a,b)\ndefine R\nx\nendef\nelse\nR = 4\nendif\n", "4"},
      {"ifeq (a,b)\nR = 1\nelse\n  # comment\nR = 5\nendif # remark\n", "5"},
  };
  for (const Case &c : cases) {
    // Each case starts without R, so one that takes no branch gives "<undefined>" instead of the
    // previous answer.
    undefine_variable_in_set("R", 1, o_invalid, nullptr);
    eval_text(c.text);
    EXPECT_EQ(value("R"), c.expected) << c.text;
  }
}

TEST_F(ReadTest, ConditionalErrors) {
  // Extra text after a directive only warns and reading goes on, so those cases end in a bad line
  // to get the fatal error that fatal_text expects. A missing endif is reported at the line after
  // the last one: three lines of text give number 4.
  struct Case {
    const char *text;
    const char *err;
  } cases[] = {
      {"else\n", "D/bad.mk:1: *** extraneous `else'.  Stop.\n"},
      {"endif\n", "D/bad.mk:1: *** extraneous `endif'.  Stop.\n"},
      {"ifeq (a,a)\nelse\nelse\nendif\n", "D/bad.mk:3: *** only one `else' per conditional.  Stop.\n"},
      {"ifeq (a,a)\n\nx = 1\n", "D/bad.mk:4: *** missing `endif'.  Stop.\n"},
      {"ifeq a,a\nendif\n", "D/bad.mk:1: *** invalid syntax in conditional.  Stop.\n"},
      {"ifeq (a,a\nendif\n", "D/bad.mk:1: *** invalid syntax in conditional.  Stop.\n"},
      {"ifeq \"a\" b\nendif\n", "D/bad.mk:1: *** invalid syntax in conditional.  Stop.\n"},
      {"ifdef a b\nendif\n", "D/bad.mk:1: *** invalid syntax in conditional.  Stop.\n"},
      {"ifeq (a,a) junk\nendif x\nfoo\n",
       "D/bad.mk:1: Extraneous text after `ifeq' directive\n"
       "D/bad.mk:2: Extraneous text after `endif' directive\n"
       "D/bad.mk:3: *** missing separator.  Stop.\n"},
      {"ifeq (a,b)\nelse junk\nR = 1\nendif\nfoo\n",
       "D/bad.mk:2: Extraneous text after `else' directive\nD/bad.mk:5: *** missing separator.  Stop.\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(fatal_text(c.text), c.err) << c.text;
}

// ---------------------------------------------------------------------------
// define, undefine and modifiers

TEST_F(ReadTest, DefineBlocks) {
  // The operator after the name works as in a plain assignment, and without one the variable is
  // recursive. Nested define and endef pairs are counted, so the inner endef of rd_d2 belongs to
  // the value.
  eval_text(
      "rd_x = 1\n"
      "define rd_d1\nline one\nline two\nendef\n"
      "define rd_d2\ndefine inner\nx\nendef\nendef\n"
      "define rd_d3 :=\n$(rd_x)\nendef\n"
      "rd_d4 = a\ndefine rd_d4 +=\nb\nendef\n"
      "define rd_d5\n\tendef\nendef\n"
      "define rd_d6\nendef\n"
      "define rd_d7 =\n$(rd_x)\nendef # done\n");
  var("rd_x");
  // The newline before endef is not part of the value, while those between the lines are.
  EXPECT_EQ(value("rd_d1"), "line one\nline two");
  EXPECT_EQ(value("rd_d2"), "define inner\nx\nendef");
  EXPECT_EQ(value("rd_d3"), "1");
  // With := the body is expanded at once, so the 1 is stored and not the reference.
  EXPECT_FALSE(var("rd_d3")->recursive);
  // Appending joins the old value and the body with a blank, not with a newline.
  EXPECT_EQ(value("rd_d4"), "a b");
  // A line that starts with the recipe prefix is always body text, even if it reads endef.
  EXPECT_EQ(value("rd_d5"), "\tendef");
  EXPECT_EQ(value("rd_d6"), "");
  EXPECT_EQ(value("rd_d7"), "$(rd_x)");
  EXPECT_TRUE(var("rd_d7")->recursive);
}

TEST_F(ReadTest, DefineLineNumbersCarryOn) {
  include_file(write("def.mk", "rd_before = a \\\n b\ndefine rd_dl\nbody \\\nmore\nendef\nrd_after = 1\n"));
  var("rd_before");
  ASSERT_NE(var("rd_dl"), nullptr);
  EXPECT_EQ(var("rd_dl")->fileinfo.lineno, 3u);
  EXPECT_EQ(value("rd_dl"), "body more");
  EXPECT_EQ(var("rd_after")->fileinfo.lineno, 7u);
}

TEST_F(ReadTest, DefineErrors) {
  EXPECT_EQ(fatal_text("x = 1\ndefine rd_de\nbody\n"), "D/bad.mk:2: *** missing `endef', unterminated `define'.  Stop.\n");
  EXPECT_EQ(fatal_text("define   \nendef\n"), "D/bad.mk:1: *** empty variable name.  Stop.\n");
  // The name is expanded before it is checked, and an undefined reference leaves nothing.
  EXPECT_EQ(fatal_text("undefine $(rd_nothing)\n"), "D/bad.mk:1: *** empty variable name.  Stop.\n");
  EXPECT_EQ(fatal_text("define rd_dx = junk\nendef extra\nfoo\n"),
            "D/bad.mk:1: extraneous text after `define' directive\n"
            "D/bad.mk:2: extraneous text after `endef' directive\n"
            "D/bad.mk:3: *** missing separator.  Stop.\n");
  // That block was completed in spite of the warnings, so the variable exists and has to be
  // cleaned up.
  var("rd_dx");
}

TEST_F(ReadTest, AssignmentModifiers) {
  // Modifiers can be combined in any order before an assignment or define. "export = 5" is an
  // assignment to a variable called export, because an operator follows the word.
  eval_text(
      "override rd_o = 1\n"
      "export rd_e = 2\n"
      "private rd_p := 3\n"
      "export override private rd_all = 4\n"
      "export = 5\n"
      "override define rd_od\nv\nendef\n"
      "rd_u = 6\nundefine rd_u\n"
      "export rd_new\n"
      "rd_ue = 7\nunexport rd_ue\n");
  EXPECT_EQ(var("rd_o")->origin, o_override);
  EXPECT_EQ(var("rd_e")->export_, v_export);
  EXPECT_EQ(var("rd_p")->private_var, 1u);
  variable *all = var("rd_all");
  EXPECT_EQ(all->origin, o_override);
  EXPECT_EQ(all->export_, v_export);
  EXPECT_EQ(all->private_var, 1u);
  EXPECT_EQ(value("export"), "5");
  EXPECT_EQ(var("rd_od")->origin, o_override);
  EXPECT_EQ(var("rd_u"), nullptr);
  // Exporting a name that does not exist creates it with an empty value.
  ASSERT_NE(var("rd_new"), nullptr);
  EXPECT_EQ(value("rd_new"), "");
  EXPECT_EQ(var("rd_new")->export_, v_export);
  EXPECT_EQ(var("rd_ue")->export_, v_noexport);
  // A bare export or unexport changes this process-wide flag, so the old value is put back below.
  int saved = export_all_variables;
  eval_text("export\n");
  EXPECT_EQ(export_all_variables, 1);
  eval_text("unexport\n");
  EXPECT_EQ(export_all_variables, 0);
  export_all_variables = saved;
}

// ---------------------------------------------------------------------------
// Rules

std::vector<std::string> deps_of(const char *target) {
  // Lists the prerequisites in chain order, with "|" before the order-only ones. The marker "<no
  // file>" differs from an empty list, which means a known target without prerequisites.
  std::vector<std::string> out;
  file *f = lookup_file(target);
  if (f == nullptr)
    return {"<no file>"};
  for (dep *d = f->deps; d != nullptr; d = d->next)
    out.emplace_back(std::string(d->ignore_mtime ? "|" : "") + dep_name(d));
  return out;
}

std::string recipe_of(const char *target) {
  file *f = lookup_file(target);
  // A target that was never seen and one without a recipe both give this marker.
  return f == nullptr || f->cmds == nullptr ? "<none>" : f->cmds->commands;
}

TEST_F(ReadTest, RulesAndRecipes) {
  // Rule lines are expanded, so $(rd_v) and $(rd_s) can supply a whole rule, in the second case
  // with its recipe. A "#" behind the semicolon belongs to the recipe, but one before it starts a
  // comment and hides the semicolon. A rule whose target list is empty is dropped together with
  // its recipe.
  eval_text(
      "rd_a: rd_b rd_c | rd_o\n"
      "\techo one\n"
      "\n"
      "# comment between recipe lines\n"
      "\techo two \\\n"
      "\tcontinued\n"
      "rd_x rd_y: rd_z ; echo a#b\n"
      "rd_q: rd_r # x ; y\n"
      "rd_v = rd_w: rd_k\n"
      "$(rd_v)\n"
      "rd_m: rd_m1\n"
      "rd_m: rd_m2 ; cmd\n"
      "rd_s = rd_s1: rd_s2; built\n"
      "$(rd_s)\n"
      ": rd_none\n"
      "\tdropped\n");
  var("rd_v");
  var("rd_s");
  EXPECT_EQ(deps_of("rd_a"), (Names{"rd_b", "rd_c", "|rd_o"}));
  // Blank and comment lines between recipe lines leave nothing behind. The backslash and newline
  // are kept for the shell, but the prefix tab of the continued line is removed.
  EXPECT_EQ(recipe_of("rd_a"), "echo one\necho two \\\ncontinued\n");
  EXPECT_TRUE(lookup_file("rd_a")->is_target);
  // The text after ";" is kept as written, leading blank included.
  EXPECT_EQ(recipe_of("rd_x"), " echo a#b\n");
  EXPECT_EQ(recipe_of("rd_y"), " echo a#b\n");
  EXPECT_EQ(deps_of("rd_y"), Names{"rd_z"});
  EXPECT_EQ(recipe_of("rd_q"), "<none>");
  EXPECT_EQ(deps_of("rd_q"), Names{"rd_r"});
  EXPECT_EQ(deps_of("rd_w"), Names{"rd_k"});
  // The prerequisites of the rule that has the recipe come first, even though that rule was read
  // second.
  EXPECT_EQ(deps_of("rd_m"), (Names{"rd_m2", "rd_m1"}));
  EXPECT_EQ(recipe_of("rd_s1"), " built\n");
  EXPECT_EQ(deps_of("rd_s1"), Names{"rd_s2"});
  // The prerequisites of a dropped rule are not entered as files either.
  EXPECT_EQ(lookup_file("rd_none"), nullptr);
}

TEST_F(ReadTest, DoubleColonAndStaticPatternRules) {
  std::string path = write("dc.mk",
                           "rd_dc:: rd_p1\n\tone\n"
                           "rd_dc:: rd_p2\n\ttwo\n"
                           "rd_f.o rd_g.o rd_h.c: %.o: %.c rd_common\n");
  CaptureStderr();
  include_file(path);
  EXPECT_EQ(replace_dir(GetCapturedStderr()), "D/dc.mk:5: target `rd_h.c' doesn't match the target pattern\n");
  file *f = lookup_file("rd_dc");
  ASSERT_NE(f, nullptr);
  // The first rule's entry is the head of the group and points to itself. Later rules hang behind
  // it through prev, each with its own recipe, and point back to the head.
  EXPECT_EQ(f->double_colon, f);
  ASSERT_NE(f->prev, nullptr);
  EXPECT_EQ(f->prev->double_colon, f);
  EXPECT_STREQ(f->cmds->commands, "one\n");
  EXPECT_STREQ(f->prev->cmds->commands, "two\n");
  // The stem rd_f matched by "%.o" is put into "%.c". A prerequisite without a percent sign is
  // taken as it is.
  EXPECT_EQ(deps_of("rd_f.o"), (Names{"rd_f.c", "rd_common"}));
  EXPECT_STREQ(lookup_file("rd_f.o")->stem, "rd_f");
  EXPECT_EQ(deps_of("rd_g.o"), (Names{"rd_g.c", "rd_common"}));
  // Empty rather than "<no file>": the target that failed to match is still known, but gets no
  // prerequisites from this rule.
  EXPECT_EQ(deps_of("rd_h.c"), Names{});

  // Relies on rd_dc still being in the file table from the first makefile.
  EXPECT_EQ(fatal_text("rd_dc: rd_z\n"), "D/bad.mk:1: *** target file `rd_dc' has both : and :: entries.  Stop.\n");
}

TEST_F(ReadTest, RecipeWarnings) {
  std::string path = write("warn.mk", "rd_w1:\n\tfirst\nrd_w1:\n\tsecond\nrd_w2 rd_w2: ; x\n");
  CaptureStderr();
  include_file(path);
  // The recipe read last wins. The warnings give the lines of the two recipes, 4 and 2, not those
  // of their rules.
  EXPECT_EQ(replace_dir(GetCapturedStderr()),
            "D/warn.mk:4: warning: overriding recipe for target `rd_w1'\n"
            "D/warn.mk:2: warning: ignoring old recipe for target `rd_w1'\n"
            "D/warn.mk:5: target `rd_w2' given more than once in the same rule.\n");
  EXPECT_EQ(recipe_of("rd_w1"), "second\n");
}

TEST_F(ReadTest, SyntaxErrors) {
  // Each text stops at its first bad line. The hint about TAB comes only for a line indented by
  // eight spaces; a plain word gives the bare message.
  struct Case {
    const char *text;
    const char *err;
  } cases[] = {
      {"\techo hi\n", "D/bad.mk:1: *** recipe commences before first target.  Stop.\n"},
      {"foo\n", "D/bad.mk:1: *** missing separator.  Stop.\n"},
      {"x = 1\n        echo hi\n",
       "D/bad.mk:2: *** missing separator (did you mean TAB instead of 8 spaces?).  Stop.\n"},
      {" ; echo\n", "D/bad.mk:1: *** missing rule before recipe.  Stop.\n"},
      {"a: : b\n", "D/bad.mk:1: *** missing target pattern.  Stop.\n"},
      {"a: x y: b\n", "D/bad.mk:1: *** multiple target patterns.  Stop.\n"},
      {"a: x: b\n", "D/bad.mk:1: *** target pattern contains no `%'.  Stop.\n"},
      {"%.o a: b\n", "D/bad.mk:1: *** mixed implicit and normal rules.  Stop.\n"},
      {"a %.o: b\n", "D/bad.mk:1: *** mixed implicit and normal rules.  Stop.\n"},
      {"%.o: %.x: b\n", "D/bad.mk:1: *** mixed implicit and static pattern rules.  Stop.\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(fatal_text(c.text), c.err) << c.text;
}

TEST_F(ReadTest, TargetSpecificVariables) {
  // In a target-specific assignment everything after the operator is the value, so "; x" does not
  // become a recipe. Modifiers work as in ordinary assignments.
  eval_text(
      "rd_tv: rd_T = -O ; x\n"
      "rd_tv: export private rd_T2 := a\n"
      "rd_%: rd_PT = pat\n");
  file *f = lookup_file("rd_tv");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->variables, nullptr);
  // Searched in the target's own set, so a global variable of the same name could not satisfy the
  // check.
  variable *v = lookup_variable_in_set(STRING_SIZE_TUPLE("rd_T"), f->variables->set);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v->value, "-O ; x");
  EXPECT_TRUE(v->per_target);
  variable *v2 = lookup_variable_in_set(STRING_SIZE_TUPLE("rd_T2"), f->variables->set);
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(v2->export_, v_export);
  EXPECT_TRUE(v2->private_var);
  // rd_zz matches "rd_%", though no rule ever mentioned it.
  pattern_var *pv = lookup_pattern_var(nullptr, "rd_zz");
  ASSERT_NE(pv, nullptr);
  EXPECT_STREQ(pv->variable.value, "pat");
  // The assignment must not leak out into the global scope.
  EXPECT_EQ(lookup_variable(STRING_SIZE_TUPLE("rd_T")), nullptr);
}

TEST_F(ReadTest, DefaultGoalChoice) {
  // The reader stores the goal through this pointer, so it is saved while the test aims it at a
  // variable of its own choosing.
  variable *saved_goal = default_goal_var;
  struct Case {
    const char *text;
    // The first ordinary target becomes the goal. .PHONY, the suffix rule .c.o and the pattern
    // rule are passed over, but "./rd_dot" counts, with its "./" stripped.
    const char *goal;
  } cases[] = {
      {"rd_g1 rd_g2:\n", "rd_g1"},
      {".PHONY rd_g3: ; x\n", "rd_g3"},
      {".c.o:\n./rd_dot:\n", "rd_dot"},
      {"%.q: ; x\nrd_g4:\n", "rd_g4"},
  };
  for (const Case &c : cases) {
    // An empty value means that no goal has been chosen yet; without this reset the goal of the
    // previous case would stay. The name is 13 characters long.
    define_variable_global(".DEFAULT_GOAL", 13, "", o_file, 0, NILF);
    default_goal_var = lookup_variable(STRING_SIZE_TUPLE(".DEFAULT_GOAL"));
    eval_text(c.text);
    EXPECT_STREQ(default_goal_var->value, c.goal) << c.text;
  }
  // Emptied again, so no target from these cases remains as the goal for later tests.
  define_variable_global(".DEFAULT_GOAL", 13, "", o_file, 0, NILF);
  default_goal_var = saved_goal;
}

}  // namespace
