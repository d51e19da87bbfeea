// Command splitting: which lines run directly, how words are formed, and
// what reaches the shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "job.h"

namespace {

using words = std::vector<std::string>;

struct split_result {
  bool empty = false;  // no vector at all
  words argv;
  std::string rest;    // text from the returned rest position, if any
  bool has_rest = false;
};

// Runs the splitter on a writable copy of line and copies out what it returns. With want_rest
// false it passes a null rest pointer, which is what makes newlines ordinary characters; null
// shell, flags and ifs ask for the defaults.
split_result split(std::string line, const char *shell = nullptr, const char *flags = nullptr,
                   const char *ifs = nullptr, bool want_rest = false) {
  std::vector<char> buf(line.begin(), line.end());
  buf.push_back('\0');
  char *rest = nullptr;
  char **argv = construct_command_argv_internal(buf.data(), want_rest ? &rest : nullptr, shell, flags, ifs, 0,
                                                nullptr);
  split_result r;
  if (argv == nullptr) {
    r.empty = true;
  } else {
    for (char **a = argv; *a != nullptr; ++a) r.argv.emplace_back(*a);
    free(argv[0]);
    free(argv);
  }
  if (rest != nullptr) {
    r.has_rest = true;
    r.rest = rest;
  }
  return r;
}

const words via_sh(const std::string &cmd) { return {"/bin/sh", "-c", cmd}; }

struct argv_case {
  const char *line;
  words expected;
};

class JobSplitDirect : public ::testing::TestWithParam<argv_case> {};

TEST_P(JobSplitDirect, Words) {
  const argv_case &c = GetParam();
  split_result r = split(c.line);
  ASSERT_FALSE(r.empty) << c.line;
  EXPECT_EQ(r.argv, c.expected) << c.line;
}

// Single quotes make characters such as $ literal, so those lines still run directly, and '' must
// survive as an empty word. FOO=bar is a plain argument here only because a command word comes
// before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobSplitDirect,
    ::testing::Values(
        argv_case{"echo hello world", {"echo", "hello", "world"}},
        argv_case{"  \techo   a\t b  ", {"echo", "a", "b"}},
        argv_case{"echo 'a b'", {"echo", "a b"}},
        argv_case{"echo ''", {"echo", ""}},
        argv_case{"echo '' x", {"echo", "", "x"}},
        argv_case{"echo 'a$b'", {"echo", "a$b"}},
        argv_case{"echo 'say \"hi\"'", {"echo", "say \"hi\""}},
        argv_case{"echo a'b c'd", {"echo", "ab cd"}},
        argv_case{"echo a\\ b", {"echo", "a b"}},
        argv_case{"echo a\\", {"echo", "a"}},
        argv_case{"cmd FOO=bar", {"cmd", "FOO=bar"}},
        // Backslash-newline: dropped outside quotes, the blanks after it too
        // when no word has started; kept inside single quotes.
        argv_case{"echo a \\\n   b", {"echo", "a", "b"}},
        argv_case{"echo a\\\nb", {"echo", "ab"}},
        argv_case{"echo a\\\n  b", {"echo", "a", "b"}},
        argv_case{"echo 'a\\\nb'", {"echo", "a\\\nb"}},
        // Without a rest pointer a newline is an ordinary character.
        argv_case{"echo a\nb", {"echo", "a\nb"}}));

class JobSplitShell : public ::testing::TestWithParam<argv_case> {};

TEST_P(JobSplitShell, ThroughShell) {
  const argv_case &c = GetParam();
  split_result r = split(c.line);
  ASSERT_FALSE(r.empty) << c.line;
  EXPECT_EQ(r.argv, c.expected) << c.line;
}

// What needs a shell: syntax such as double quotes, pipes, globs and $, builtins such as cd, exit
// and :, and assignments in front of the command. An unclosed quote goes there too, with the text
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobSplitShell,
    ::testing::Values(argv_case{"echo \"a b\"", via_sh("echo \"a b\"")},
                      argv_case{"echo a > out", via_sh("echo a > out")},
                      argv_case{"ls | wc", via_sh("ls | wc")},
                      argv_case{"echo $HOME", via_sh("echo $HOME")},
                      argv_case{"echo *.c", via_sh("echo *.c")},
                      argv_case{"true; false", via_sh("true; false")},
                      argv_case{"echo ~", via_sh("echo ~")},
                      argv_case{"cd dir", via_sh("cd dir")},
                      argv_case{"exit 1", via_sh("exit 1")},
                      argv_case{"set -e", via_sh("set -e")},
                      argv_case{"export", via_sh("export")},
                      argv_case{":", via_sh(":")},
                      argv_case{"FOO=bar cmd", via_sh("FOO=bar cmd")},
                      argv_case{"A=1 B=2 cmd", via_sh("A=1 B=2 cmd")},
                      argv_case{"echo 'open", via_sh("echo 'open")},
                      // The pair reaches the shell unchanged, in one argument.
                      argv_case{"echo a \\\nb; true", via_sh("echo a \\\nb; true")},
                      argv_case{"echo \"a\\\nb\"", via_sh("echo \"a\\\nb\"")}));

// A null vector, not an empty one, tells the caller that there is nothing to run; a lone
// backslash-newline counts as blank.
TEST(JobSplit, EmptyCommands) {
  EXPECT_TRUE(split("").empty);
  EXPECT_TRUE(split("   \t ").empty);
  EXPECT_TRUE(split("\\\n").empty);
}

// The direct path holds for /bin/sh with -c or -ec and the usual blanks as IFS. Another shell or
// IFS sends even a plain echo through the shell, and so do the flags "-e -c", which become two
// arguments.
TEST(JobSplit, ShellSettingsDecideTheDirectPath) {
  EXPECT_EQ(split("echo hi", "/bin/sh").argv, (words{"echo", "hi"}));
  EXPECT_EQ(split("echo hi", "/bin/sh", "-ec").argv, (words{"echo", "hi"}));
  EXPECT_EQ(split("echo hi", "/bin/sh", "-c", " \t\n").argv, (words{"echo", "hi"}));
  EXPECT_EQ(split("echo hi", "/bin/bash").argv, (words{"/bin/bash", "-c", "echo hi"}));
  EXPECT_EQ(split("echo hi", "/bin/sh", "-c", ":").argv, (words{"/bin/sh", "-c", "echo hi"}));
  EXPECT_EQ(split("echo hi", "/bin/sh", "-e -c").argv, (words{"/bin/sh", "-e", "-c", "echo hi"}));
}

TEST(JobSplit, RestPointerEndsTheFirstCommand) {
  split_result r = split("echo a\necho b", nullptr, nullptr, nullptr, true);
  EXPECT_EQ(r.argv, (words{"echo", "a"}));
  ASSERT_TRUE(r.has_rest);
  // The rest position is the newline itself, not the character after it, so a caller has to step
  // over it.
  EXPECT_EQ(r.rest, "\necho b");

  r = split("echo 'a\nb'", nullptr, nullptr, nullptr, true);
  // The newline ends the command even inside quotes; the quote left open
  // hands it to the shell.
  EXPECT_EQ(r.argv, via_sh("echo 'a"));
  ASSERT_TRUE(r.has_rest);
  EXPECT_EQ(r.rest, "\nb'");

  r = split("echo a > f\necho b", nullptr, nullptr, nullptr, true);
  EXPECT_EQ(r.argv, via_sh("echo a > f"));
  ASSERT_TRUE(r.has_rest);
  EXPECT_EQ(r.rest, "\necho b");

  r = split("echo a\\\nb\necho c", nullptr, nullptr, nullptr, true);
  EXPECT_EQ(r.argv, (words{"echo", "ab"}));
  EXPECT_EQ(r.rest, "\necho c");
}

TEST(JobSplit, OneShellPassesTheWholeScript) {
  // With this set the whole script goes in one call, so no rest is returned even when asked for.
  // The characters @, - and + are stripped at line starts, along with blanks before them, but only
  // for Bourne-like shells: python3 gets its text untouched.
  one_shell = 1;
  split_result r = split("@echo a\n-false\n+echo b", nullptr, nullptr, nullptr, true);
  EXPECT_FALSE(r.has_rest);
  EXPECT_EQ(r.argv, via_sh("echo a\nfalse\necho b"));

  // A continued line keeps its prefix characters.
  r = split("echo a \\\n-b\n  @echo c");
  EXPECT_EQ(r.argv, via_sh("echo a \\\n-b\necho c"));

  r = split("@echo a\n-false", "/usr/bin/python3");
  EXPECT_EQ(r.argv, (words{"/usr/bin/python3", "-c", "@echo a\n-false"}));
  // Reset by hand for later tests. The checks above are all EXPECT, so a failure still reaches
  // this line.
  one_shell = 0;
}

TEST(JobSplit, BourneCompatibleShells) {
  // The name after the last slash, or backslash as in x\ash, must match as a whole: shx and bash5
  // fail, and /bin/ leaves an empty name.
  for (const char *yes : {"sh", "/bin/sh", "/usr/bin/bash", "ksh", "rksh", "zsh", "x\\ash", "/bin/dash"})
    EXPECT_EQ(is_bourne_compatible_shell(yes), 1) << yes;
  for (const char *no : {"csh", "/bin/tcsh", "/bin/shx", "bash5", "/bin/", ""})
    EXPECT_EQ(is_bourne_compatible_shell(no), 0) << no;
}

}  // namespace

// ---------------------------------------------------------------------------
// Jobserver set-up and the check at exit.

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Runs jobserver_setup and clean_jobserver against the program's globals. SetUp gives the state of
// a make without a pool; a test then plays a master by setting job_slots, or a client by filling
// jobserver_auth. -1 stands for no descriptor, since 0 is a valid one.
class JobServer : public testing::Test {
 protected:
  void SetUp() override {
    saved_program_ = program;
    program = "make";
    job_fds[0] = job_fds[1] = -1;
    job_rfd = -1;
    jobserver_auth = nullptr;
    master_job_slots = 0;
    jobserver_tokens = 0;
  }
  void TearDown() override {
    if (job_rfd >= 0) close(job_rfd);
    job_rfd = -1;
    for (int &fd : job_fds) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
    jobserver_auth = nullptr;
    master_job_slots = 0;
    job_slots = 1;
    program = saved_program_;
  }

  // Builds an option list in the layout the setup code reads: idx counts the values, max includes
  // the closing null. The strings are not copied, so they must outlive the use of the list.
  static stringlist *Fds(std::vector<const char *> values) {
    auto *l = new stringlist;
    l->list = new const char *[values.size() + 1];
    for (size_t i = 0; i < values.size(); ++i) l->list[i] = values[i];
    l->list[values.size()] = nullptr;
    l->idx = unsigned(values.size());
    l->max = unsigned(values.size() + 1);
    return l;
  }

  // Counts tokens by reading them, so they are gone afterwards. Non-blocking mode lets the last
  // read on an empty pipe fail instead of hanging; duplicates of the descriptor share that flag,
  // so the old flags are put back.
  static int Available(int fd) {
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int n = 0;
    char c;
    while (read(fd, &c, 1) == 1) ++n;
    fcntl(fd, F_SETFL, flags);
    return n;
  }

 private:
  const char *saved_program_ = nullptr;
};

TEST_F(JobServer, MasterWritesOneTokenLessThanSlots) {
  // The master itself holds one slot, so four slots mean three tokens in the pipe. Setup then sets
  // job_slots to 0 and keeps the total in master_job_slots, and the list carries the descriptor
  // pair as text for children.
  job_slots = 4;
  jobserver_setup();
  EXPECT_EQ(job_slots, 0u);
  EXPECT_EQ(master_job_slots, 4u);
  ASSERT_GE(job_fds[0], 0);
  ASSERT_GE(job_rfd, 0);
  ASSERT_NE(jobserver_auth, nullptr);
  ASSERT_EQ(jobserver_auth->idx, 1u);
  EXPECT_EQ(std::string(jobserver_auth->list[0]), std::to_string(job_fds[0]) + "," + std::to_string(job_fds[1]));

  // All tokens back: nothing to report, and the settings are restored.
  CaptureStderr();
  clean_jobserver(0);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(job_slots, 1u);
  EXPECT_EQ(job_fds[0], -1);
  EXPECT_EQ(jobserver_auth, nullptr);
}

TEST_F(JobServer, MasterReportsMissingTokens) {
  job_slots = 3;
  jobserver_setup();
  char c;
  // Two tokens were written and one is taken here, so the count at exit is the one left plus the
  // master's own: 2 instead of 3.
  ASSERT_EQ(read(job_fds[0], &c, 1), 1);
  CaptureStderr();
  clean_jobserver(0);
  EXPECT_EQ(GetCapturedStderr(), "make: INTERNAL: Exiting with 2 jobserver tokens available; should be 3!\n");
}

TEST_F(JobServer, FailedRunGivesHeldTokensBack) {
  int pd[2];
  ASSERT_EQ(pipe(pd), 0);
  job_fds[0] = pd[0];
  job_fds[1] = pd[1];
  // master_job_slots is 0, so this is a client. Ending with status 2 writes both held tokens back
  // to the pipe; ending with 0 while still holding one is reported as an internal error.
  jobserver_tokens = 2;
  clean_jobserver(2);
  EXPECT_EQ(Available(pd[0]), 2);

  jobserver_tokens = 1;
  CaptureStderr();
  clean_jobserver(0);
  EXPECT_EQ(GetCapturedStderr(), "make: INTERNAL: Exiting with 1 jobserver tokens (should be 0)!\n");
  jobserver_tokens = 0;
}

TEST_F(JobServer, ClientJoinsThePipe) {
  int pd[2];
  ASSERT_EQ(pipe(pd), 0);
  std::string value = std::to_string(pd[0]) + "," + std::to_string(pd[1]);
  // The same value given twice must be accepted. With job_slots at 0 the client takes the pipe as
  // it is, and master_job_slots stays 0 because the pool is not its own.
  jobserver_auth = Fds({value.c_str(), value.c_str()});
  job_slots = 0;
  jobserver_setup();
  EXPECT_EQ(job_fds[0], pd[0]);
  EXPECT_EQ(job_fds[1], pd[1]);
  EXPECT_GE(job_rfd, 0);
  EXPECT_EQ(job_slots, 0u);
  EXPECT_EQ(master_job_slots, 0u);
}

TEST_F(JobServer, ClientWithForcedSlotsDropsThePipe) {
  int pd[2];
  ASSERT_EQ(pipe(pd), 0);
  std::string value = std::to_string(pd[0]) + "," + std::to_string(pd[1]);
  jobserver_auth = Fds({value.c_str()});
  // A slot count of its own beside a parent's pool: the client warns, leaves that pool and becomes
  // master of a new one holding 2 - 1 = 1 token.
  job_slots = 2;
  CaptureStderr();
  jobserver_setup();
  EXPECT_EQ(GetCapturedStderr(), "make: warning: -jN forced in submake: disabling jobserver mode.\n");
  // A fresh pipe of our own serves the two slots.
  EXPECT_EQ(master_job_slots, 2u);
  EXPECT_EQ(Available(job_fds[0]), 1);
  EXPECT_EQ(job_slots, 0u);
}

TEST_F(JobServer, ClientWithClosedPipeRunsSerially) {
  // Descriptors nobody has open: the parent did not pass the pipe on.
  ASSERT_EQ(fcntl(1000, F_GETFD), -1);
  jobserver_auth = Fds({"1000,1001"});
  job_slots = 0;
  CaptureStderr();
  jobserver_setup();
  EXPECT_EQ(GetCapturedStderr(),
            "make: warning: jobserver unavailable: using -j1.  Add `+' to parent make rule.\n");
  EXPECT_EQ(job_slots, 1u);
  EXPECT_EQ(job_fds[0], -1);
  EXPECT_EQ(jobserver_auth, nullptr);
}

TEST_F(JobServer, BadOptionValuesAreFatalNamingTheSpellingGiven) {
  struct {
    const char *option, *value, *message;
  } cases[] = {
      {"jobserver-fds", "junk", "make: *** internal error: invalid --jobserver-fds string `junk'.  Stop.\n"},
      {"jobserver-fds", "3,4x", "make: *** internal error: invalid --jobserver-fds string `3,4x'.  Stop.\n"},
      {"jobserver-fds", "fifo:/tmp/p",
       "make: *** internal error: invalid --jobserver-fds string `fifo:/tmp/p'.  Stop.\n"},
      {"jobserver-auth", "x", "make: *** internal error: invalid --jobserver-auth string `x'.  Stop.\n"},
      {"jobserver-auth", "fifo:", "make: *** internal error: invalid --jobserver-auth string `fifo:'.  Stop.\n"},
  };
  for (const auto &c : cases) {
    // A valid value comes first, so the failure shows that the last one counts. The fatal path
    // throws make_exit instead of ending the process, and each capture must be closed before the
    // next round opens another.
    jobserver_auth = Fds({"3,4", c.value});
    jobserver_auth_option = c.option;
    job_slots = 0;
    CaptureStderr();
    EXPECT_THROW(jobserver_setup(), make_exit) << c.value;
    EXPECT_EQ(GetCapturedStderr(), c.message);
  }
  jobserver_auth_option = "jobserver-auth";
}

TEST_F(JobServer, ClientJoinsAFifoByName) {
  char dir[] = "/tmp/jsXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/pool";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string value = "fifo:" + path;
  jobserver_auth = Fds({"1000,1001", value.c_str()});
  job_slots = 0;
  jobserver_setup();
  EXPECT_GE(job_fds[0], 0);
  EXPECT_GE(job_rfd, 0);
  EXPECT_EQ(job_slots, 0u);
  // Our descriptors are not inherited: children open the fifo by name.
  EXPECT_EQ(fcntl(job_fds[0], F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  unlink(path.c_str());
  rmdir(dir);
}

TEST_F(JobServer, MasterOfAFifoPoolRemovesItAtTheEnd) {
  char dir[] = "/tmp/jsXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // TMPDIR decides where the fifo is made, so its path can be checked. It is unset right after
  // setup, before a failed ASSERT could leave the test early.
  setenv("TMPDIR", dir, 1);
  stringlist *style = Fds({"fifo"});
  jobserver_style = style;
  job_slots = 3;
  jobserver_setup();
  unsetenv("TMPDIR");
  ASSERT_NE(jobserver_auth, nullptr);
  std::string value = jobserver_auth->list[0];
  ASSERT_EQ(value.rfind(std::string("fifo:") + dir + "/", 0), 0u) << value;
  struct stat st;
  ASSERT_EQ(stat(value.c_str() + 5, &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Available(job_fds[0]), 2);
  // Available drained the two tokens, so they are put back; otherwise clean_jobserver would report
  // a shortage.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(write(job_fds[1], "+", 1), 1);

  CaptureStderr();
  clean_jobserver(0);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_NE(stat(value.c_str() + 5, &st), 0);
  jobserver_style = nullptr;
  EXPECT_EQ(rmdir(dir), 0);
}

TEST_F(JobServer, UnknownStyleIsFatal) {
  // Again the last value counts: fifo is valid, but socket decides. TearDown does not touch
  // jobserver_style, so the test resets it.
  jobserver_style = Fds({"fifo", "socket"});
  CaptureStderr();
  EXPECT_THROW(jobserver_setup(), make_exit);
  EXPECT_EQ(GetCapturedStderr(),
            "make: *** invalid --jobserver-style value `socket': expected `pipe' or `fifo'.  Stop.\n");
  jobserver_style = nullptr;
}

TEST_F(JobServer, NoLoadLimitNeverHoldsBack) {
  double saved = max_load_average;
  // A negative limit means none. With 0.0 a load equal to the limit must already count as too
  // high, since an idle machine can report 0.
  max_load_average = -1.0;
  EXPECT_EQ(load_too_high(), 0);
  max_load_average = 0.0;  // any load reaches a zero limit
  EXPECT_EQ(load_too_high(), 1);
  max_load_average = saved;
}

}  // namespace
