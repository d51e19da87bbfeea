/*
 * Pins down the exact text and edge cases of the general helpers: diagnostics, captured job
 * output, allocation, string scanning, line joining, sorting and dependency chains. Message tests
 * fix the program name and make level first, run the call with the standard streams captured, and
 * compare the whole output. Fatal calls end in an exception that is caught and turned into text
 * plus status. The last part works in child processes, because closing standard output and exiting
 * cannot be tried in the test process itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dep.h"
#include "make.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Sets the driver's globals that shape diagnostics, and restores them.
class MiscMessages : public testing::Test {
 protected:
  // Pins the globals that decide the prefix, so messages start with "make: " until a test raises
  // makelevel. starting_directory is only saved; tests that print directory lines set it
  // themselves.
  void SetUp() override {
    saved_program_ = program;
    saved_level_ = makelevel;
    saved_dir_flag_ = print_directory_flag;
    saved_db_flag_ = print_data_base_flag;
    saved_start_ = starting_directory;
    program = "make";
    makelevel = 0;
    print_directory_flag = 0;
    print_data_base_flag = 0;
  }
  void TearDown() override {
    program = saved_program_;
    makelevel = saved_level_;
    print_directory_flag = saved_dir_flag_;
    print_data_base_flag = saved_db_flag_;
    starting_directory = saved_start_;
  }

 private:
  const char *saved_program_;
  unsigned int saved_level_;
  int saved_dir_flag_;
  int saved_db_flag_;
  char *saved_start_;
};

// The first argument asks for the program prefix, which carries the level in brackets once it is
// above zero. A null format prints nothing here.
TEST_F(MiscMessages, MessagePrefixes) {
  CaptureStdout();
  message(1, "hello %d", 1);
  makelevel = 3;
  message(1, "hello %s", "two");
  message(0, "bare");
  message(1, nullptr);
  EXPECT_EQ(GetCapturedStdout(), "make: hello 1\nmake[3]: hello two\nbare\n");
}

TEST_F(MiscMessages, ErrorPrefixes) {
  const floc here{"Makefile", 12};
  const floc nameless{nullptr, 7};
  CaptureStderr();
  error(&here, "oops %s", "x");
  error(&nameless, "no file");
  error(NILF, "none");
  // The level changes only the program prefix; a message with a file location looks the same at
  // any depth.
  makelevel = 2;
  error(NILF, "deep");
  error(&here, "located");
  EXPECT_EQ(GetCapturedStderr(),
            "Makefile:12: oops x\n"
            "make: no file\n"
            "make: none\n"
            "make[2]: deep\n"
            "Makefile:12: located\n");
}

TEST_F(MiscMessages, PerrorWithName) {
  CaptureStderr();
  // Set after the capture has started, because starting it makes system calls that may change
  // errno. The two name parts are joined with nothing between them, hence the blank inside the
  // first string.
  errno = ENOENT;
  perror_with_name("cannot open ", "foo");
  EXPECT_EQ(GetCapturedStderr(), std::string("make: cannot open foo: ") + strerror(ENOENT) + "\n");
}

// die() throws in the unit-test build, so the fatal line can be checked.
std::string FatalText(const std::function<void()> &fn, int *status) {
  // Runs fn and returns what it wrote to stderr. The status stays -1 if fn returns without
  // throwing. Catching make_exit here lets the capture be closed before control goes back to the
  // test.
  CaptureStderr();
  *status = -1;
  try {
    fn();
  } catch (const make_exit &e) {
    *status = e.status;
  }
  return GetCapturedStderr();
}

// Fatal messages put "*** " after the prefix and ".  Stop." at the end, and leave with status 2.
// As with plain errors, the level shows only when there is no file location.
TEST_F(MiscMessages, FatalPrefixes) {
  const floc here{"Makefile", 12};
  int status;
  EXPECT_EQ(FatalText([&] { fatal(&here, "missing separator"); }, &status),
            "Makefile:12: *** missing separator.  Stop.\n");
  EXPECT_EQ(status, 2);
  EXPECT_EQ(FatalText([] { fatal(NILF, "No targets"); }, &status), "make: *** No targets.  Stop.\n");
  makelevel = 2;
  EXPECT_EQ(FatalText([] { fatal(NILF, "No %s", "targets"); }, &status), "make[2]: *** No targets.  Stop.\n");
  EXPECT_EQ(FatalText([&] { fatal(&here, "x"); }, &status), "Makefile:12: *** x.  Stop.\n");
  makelevel = 0;
  errno = EACCES;
  EXPECT_EQ(FatalText([] { pfatal_with_name("some/file"); }, &status),
            std::string("make: *** some/file: ") + strerror(EACCES) + ".  Stop.\n");
  EXPECT_EQ(status, 2);
}

// A null starting directory changes the wording to "an unknown directory". Printing the data base
// puts "# " before the directory lines but not before ordinary messages.
TEST_F(MiscMessages, DirectoryLines) {
  char dir[] = "/tmp/somewhere";
  print_directory_flag = 1;
  struct Case {
    unsigned int level;
    char *start;
    int db;
    const char *expected;
  } cases[] = {
      {0, dir, 0, "make: Entering directory `/tmp/somewhere'\nmake: hi\nmake: Leaving directory `/tmp/somewhere'\n"},
      {0, nullptr, 0, "make: Entering an unknown directory\nmake: hi\nmake: Leaving an unknown directory\n"},
      {2, dir, 0,
       "make[2]: Entering directory `/tmp/somewhere'\nmake[2]: hi\nmake[2]: Leaving directory `/tmp/somewhere'\n"},
      {2, nullptr, 0, "make[2]: Entering an unknown directory\nmake[2]: hi\nmake[2]: Leaving an unknown directory\n"},
      {0, dir, 1,
       "# make: Entering directory `/tmp/somewhere'\nmake: hi\n# make: Leaving directory `/tmp/somewhere'\n"},
  };
  for (const Case &c : cases) {
    makelevel = c.level;
    starting_directory = c.start;
    print_data_base_flag = c.db;
    CaptureStdout();
    message(1, "hi");  // prints the entering line first, once
    // Prints nothing, since message has already announced the directory.
    log_working_directory(1);
    log_working_directory(0);
    // The second leave is silent too. The state is then back to not entered, so the next case gets
    // its own entering line.
    log_working_directory(0);
    EXPECT_EQ(GetCapturedStdout(), c.expected) << "level " << c.level;
  }
}

// SetUp has cleared print_directory_flag, so both calls stay silent.
TEST_F(MiscMessages, DirectoryLinesOnlyWhenAsked) {
  CaptureStdout();
  log_working_directory(1);
  log_working_directory(0);
  EXPECT_EQ(GetCapturedStdout(), "");
}

// Messages said inside a job's scope wait in its capture; a block goes out
// whole, once, in the directory lines, and an empty one not at all.
TEST_F(MiscMessages, CapturedBlocks) {
  char dir[] = "/d";
  starting_directory = dir;
  print_directory_flag = 1;
  CaptureStdout();
  CaptureStderr();
  // The scope below sends messages to this capture instead of the real streams, until the scope
  // ends. The capture itself lives on until it is released.
  output_capture *oc = output_capture_acquire();
  ASSERT_NE(oc, nullptr);
  ASSERT_NE(oc->out_fd, oc->err_fd);  // the two streams go to different files
  {
    output_scope scope(oc);
    message(0, "echo job");
    error(NILF, "*** [job] Error 1");
  }
  // Writes to the descriptor directly, as a child process would. The text must land behind the
  // message already captured, so that message cannot still sit in a buffer.
  ASSERT_EQ(write(oc->out_fd, "from the job\n", 13), 13);
  message(0, "outside");  // at once, with the run's own directory line
  output_dump(oc);
  // The first dump has emptied the capture, so this one adds nothing, not even directory lines.
  output_dump(oc);
  output_capture_release(oc);
  log_working_directory(0);
  const std::string out = GetCapturedStdout(), err = GetCapturedStderr();
  const std::string enter = "make: Entering directory `/d'\n", leave = "make: Leaving directory `/d'\n";
  // The first enter belongs to "outside" and the last leave to the closing call. The block between
  // them carries its own pair, although the run has already announced the directory.
  EXPECT_EQ(out, enter + "outside\n" + enter + "echo job\nfrom the job\n" + leave + leave);
  // The directory lines go to standard output only; the captured error line comes out on stderr
  // without them.
  EXPECT_EQ(err, "make: *** [job] Error 1\n");
}

TEST(MiscAlloc, NeverNull) {
  // A request for zero bytes still has to give at least one writable byte, which the next lines
  // use.
  void *p = xmalloc(0);
  ASSERT_NE(p, nullptr);
  static_cast<char *>(p)[0] = 'x';
  // Shrinking to zero must not act as a free that returns null; the block stays owned by the
  // caller.
  p = xrealloc(p, 0);
  ASSERT_NE(p, nullptr);
  free(p);
  char *z = static_cast<char *>(xcalloc(16));
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(z[i], 0);
  free(z);
  // A null block makes this a fresh allocation.
  p = xrealloc(nullptr, 8);
  ASSERT_NE(p, nullptr);
  free(p);
}

TEST(MiscAlloc, Strndup) {
  // The length counts characters without the terminator, so the result here takes four bytes.
  char *s = xstrndup("abcdef", 3);
  EXPECT_STREQ(s, "abc");
  free(s);
  // A short source stops early and fills with terminators.
  s = xstrndup("ab", 5);
  EXPECT_STREQ(s, "ab");
  // Index 5 is the terminator's place for a limit of 5, so the whole tail behind "ab" is checked.
  for (int i = 2; i <= 5; ++i)
    EXPECT_EQ(s[i], '\0');
  free(s);
  s = xstrdup("hello");
  EXPECT_STREQ(s, "hello");
  free(s);
}

// The first argument must equal the number of strings that follow. Null and empty strings add
// nothing.
TEST(MiscConcat, Joins) {
  EXPECT_STREQ(concat(0), "");
  EXPECT_STREQ(concat(4, nullptr, "ab", "", "c"), "abc");
  EXPECT_STREQ(concat(3, "x", "/", "y"), "x/y");
  std::string big(500, 'q');
  // A result of 1001 characters must not be cut off. The short call after it must end at its own
  // length and show no rest of this one.
  EXPECT_EQ(std::string(concat(3, big.c_str(), "-", big.c_str())), big + "-" + big);
  EXPECT_STREQ(concat(1, "short"), "short");
}

// Both scanners return a pointer into the given text and stop at the terminator. In " \t foo bar"
// the token starts at offset 3 and ends at offset 6.
TEST(MiscTokens, Scanners) {
  const char *s = " \t foo bar";
  EXPECT_EQ(next_token(s), s + 3);
  EXPECT_EQ(end_of_token(s + 3), s + 6);
  const char *empty = "";
  EXPECT_EQ(next_token(empty), empty);
  // A newline is not a blank.
  EXPECT_EQ(*next_token("\nx"), '\n');
  EXPECT_EQ(*end_of_token("ab\ncd"), '\0');
}

// The cursor is left just behind the token found, at offsets 5 and 9 here. The length pointer may
// be null. When only blanks remain, the result is null and the cursor does not move.
TEST(MiscTokens, FindNextToken) {
  const char *text = "  one\ttwo  ";
  const char *p = text;
  unsigned int len = 0;
  char *tok = find_next_token(&p, &len);
  ASSERT_NE(tok, nullptr);
  EXPECT_EQ(tok, text + 2);
  EXPECT_EQ(len, 3u);
  EXPECT_EQ(p, text + 5);
  tok = find_next_token(&p, nullptr);
  EXPECT_EQ(tok, text + 6);
  EXPECT_EQ(p, text + 9);
  const char *before = p;
  EXPECT_EQ(find_next_token(&p, &len), nullptr);
  EXPECT_EQ(p, before);
}

TEST(MiscTokens, Lindex) {
  const char *s = "a(b)c";
  EXPECT_EQ(lindex(s, s + 5, '('), s + 1);
  // The limit is exclusive: ')' is at offset 3, so a search that ends at s + 3 misses it, and an
  // empty range finds nothing.
  EXPECT_EQ(lindex(s, s + 3, ')'), nullptr);
  EXPECT_EQ(lindex(s, s, 'a'), nullptr);
}

// Backslashes right before a newline are halved, and an odd one left over joins the lines with a
// single blank. Three give one backslash and a join; two give one backslash and keep the newline
// with the indentation behind it. Backslashes elsewhere are not touched.
TEST(MiscCollapse, Cases) {
  struct Case {
    const char *in;
    const char *out;
  } cases[] = {
      {"no newline \\", "no newline \\"},
      {"a \\\n    b", "a b"},
      {"a \\\\\n    b", "a \\\n    b"},
      {"a \\\\\\\n    b", "a \\ b"},
      {"a\nb", "a\nb"},
      {"one \\\n two \\\n\tthree", "one two three"},
      {"x\\y \\\n z", "x\\y z"},
      {"keep\\\\\\\\\nnext", "keep\\\\\nnext"},
      {"\\\nfoo", " foo"},
      {"a   \\\n", "a "},
      {"a\n\\\nb", "a\n b"},
  };
  for (const Case &c : cases) {
    // The text is rewritten in place, so each case gets a writable copy that includes the
    // terminator.
    std::vector<char> buf(c.in, c.in + strlen(c.in) + 1);
    collapse_continuations(buf.data());
    EXPECT_STREQ(buf.data(), c.out) << "input: " << c.in;
  }
}

// The first byte is compared as a signed value: 0x80 counts as -128 and sorts before 'a', which is
// 97.
TEST(MiscSort, AlphaCompareSignedFirstByte) {
  const char *hi = "\x80z";
  const char *a = "abc";
  const char *b = "abd";
  EXPECT_LT(alpha_compare(&hi, &a), 0);
  EXPECT_GT(alpha_compare(&a, &hi), 0);
  EXPECT_LT(alpha_compare(&a, &b), 0);
  EXPECT_EQ(alpha_compare(&a, &a), 0);
  // The literal is split because a hex escape would take the following c as another digit.
  const char *words[] = {"pear", "apple", "\xc3" "clair", "fig"};
  qsort(words, 4, sizeof(char *), alpha_compare);
  EXPECT_STREQ(words[0], "\xc3" "clair");
  EXPECT_STREQ(words[1], "apple");
  EXPECT_STREQ(words[3], "pear");
}

TEST(MiscDeps, CopyAndFree) {
  dep *second = alloc_dep();
  second->name = "plain";
  dep *first = alloc_dep();
  // A local array, which must never be freed: free_dep_chain releases the nodes and not their
  // names.
  char expand_me[] = "$$(x)";
  first->name = expand_me;
  first->need_2nd_expansion = 1;
  first->ignore_mtime = 1;
  first->next = second;

  dep *copy = copy_dep_chain(first);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->next, nullptr);
  EXPECT_EQ(copy->next->next, nullptr);
  EXPECT_NE(copy, first);
  EXPECT_NE(copy->name, first->name);  // own copy of text awaiting expansion
  EXPECT_STREQ(copy->name, "$$(x)");
  EXPECT_EQ(copy->ignore_mtime, 1u);
  EXPECT_EQ(copy->next->name, second->name);  // shared otherwise
  EXPECT_EQ(copy_dep_chain(nullptr), nullptr);

  // The copied name belongs to the copy and has to be released before the node that holds its
  // pointer.
  free(const_cast<char *>(copy->name));
  free_dep_chain(copy);
  free_dep_chain(first);

  auto *n = static_cast<nameseq *>(xcalloc(sizeof(nameseq)));
  n->next = static_cast<nameseq *>(xcalloc(sizeof(nameseq)));
  free_ns_chain(n);
}

TEST(MiscPrint, Spaces) {
  CaptureStdout();
  print_spaces(3);
  print_spaces(0);
  fflush(stdout);
  EXPECT_EQ(GetCapturedStdout(), "   ");
}

}  // namespace

namespace {

// Standard output goes to a pipe nobody reads, so writing it fails.
void WriteToBrokenStdout() {
  // Runs in a child process without the fixture, so it sets the globals for the "make: " prefix
  // itself.
  program = "make";
  makelevel = 0;
  print_directory_flag = 0;
  // Without this the write would kill the process by signal, and close_stdout would never get to
  // report an error.
  signal(SIGPIPE, SIG_IGN);
  int fds[2];
  if (pipe(fds) != 0)
    _exit(3);
  // With no read end left open, writes to the pipe fail with EPIPE.
  close(fds[0]);
  dup2(fds[1], 1);
  close(fds[1]);
  fputs("lost output\n", stdout);
  close_stdout();
  // Reached only if close_stdout returned, which the test then sees as the wrong exit status.
  _exit(0);
}

TEST(MiscDeathTest, CloseStdoutReportsWriteErrors) {
  // This style starts the test program anew for the child instead of going on in a plain fork. The
  // second case demands an empty stderr, so a successful close must stay silent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(WriteToBrokenStdout(), testing::ExitedWithCode(1), "^make: write error");
  EXPECT_EXIT(
      {
        fputs("fine\n", stdout);
        close_stdout();
        _exit(0);
      },
      testing::ExitedWithCode(0), "^$");
}

}  // namespace
