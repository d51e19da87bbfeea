// End-to-end case runner.
//
// A case file holds several cases. Each case is a set of files, a command
// line and the expected standard output, standard error and exit status:
//
//   ### case: name of the case
//   ### file: Makefile [mtime=-10] [noeol] [mode=755]
//   all: ; @echo hi
//   ### dir: sub                 (an empty directory)
//   ### env: NAME=value          (### unset: NAME removes a variable)
//   ### stdin                    (text given on standard input)
//   ### run: make -s
//   ### stdout [contains|ignore]
//   hi
//   ### stderr [contains|ignore]
//   ### status: 0
//   ### timeout: 30
//   ### skip: reason             (the case is not run, and counted as skipped)
//
// A section's text runs up to the next "### " line. Missing stdout or stderr
// sections expect empty output; a missing status expects 0. In expected text,
// {{TMP}} stands for the case's directory and {{*}} matches any run of
// characters within one line; trailing blank lines are not compared.
// "contains" asks for the expected lines to
// appear in order among the actual lines.
//
// Each case runs in a fresh temporary directory through /bin/sh, with the
// directory of the program under test first on PATH.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The mode picks the loop in output_matches: exact pairs lines one to one, contains allows extra
// actual lines in between, and ignore returns before any comparison.
enum class Match { exact, contains, ignore };

struct CaseFile {
  std::string path;
  std::string content;
  bool is_dir = false;
  bool has_mtime = false;
  // Seconds added to the current time when the file is created, so a negative value makes it
  // older. It counts only when has_mtime is set.
  long mtime_offset = 0;
  // Applied by write_file to regular files. Directories are made by make_parents with a fixed 0755
  // instead.
  mode_t mode = 0644;
};

struct Expect {
  Match match = Match::exact;
  std::string text;
};

struct Case {
  std::string name;
  // Line of the "### case" directive, counted from 1, used to point at the case in the SKIP and
  // FAIL reports.
  int line = 0;
  std::vector<CaseFile> files;
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset;
  std::string stdin_text;
  bool has_stdin = false;
  std::string run;
  Expect out, err;
  int status = 0;
  int timeout = 60;
  // Being non-empty is what marks the case as skipped, so the parser must never leave it empty for
  // a skip directive.
  std::string skip;
};

// substr cuts the length to what is there, so an s shorter than p compares unequal instead of
// reading past its end.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

std::vector<std::string> split_words(std::string_view s) {
  std::vector<std::string> words;
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Any other word, or none at all, gives the strict comparison.
Match parse_match(const std::string &arg) {
  if (arg == "contains") return Match::contains;
  if (arg == "ignore") return Match::ignore;
  return Match::exact;
}

// Reads the case file; sections hold the lines up to the next directive.
std::vector<Case> parse_cases(const std::string &filename) {
  std::ifstream in(filename);
  if (!in) {
    std::cerr << "cannot open " << filename << "\n";
    exit(2);
  }
  std::vector<Case> cases;
  // Points into the last element of cases or of its files. Growing either vector can move that
  // element, so close_section has to run before anything is added.
  std::string *section = nullptr;  // text being collected
  bool *noeol = nullptr;
  std::vector<bool> noeols;
  std::string line;
  int lineno = 0;
  // Ends the section in progress. Each collected line got a newline, so noeol is honoured here by
  // taking the final one off. Both pointers are cleared, so text after a directive without a
  // section, such as run or status, is dropped.
  auto close_section = [&]() {
    if (section && noeol && *noeol && !section->empty() && section->back() == '\n')
      section->pop_back();
    section = nullptr;
    noeol = nullptr;
  };
  static bool dummy_noeol;
  while (std::getline(in, line)) {
    ++lineno;
    // The space is part of the marker: a line such as "###" or "#### x" is ordinary section text.
    if (!starts_with(line, "### ")) {
      if (section) *section += line + "\n";
      continue;
    }
    close_section();
    std::string rest = line.substr(4);
    size_t colon = rest.find(':');
    // Only the first colon separates key from argument, so "### case: a: b" gives the key "case"
    // and the name "a: b".
    std::string key = trim(rest.substr(0, colon == std::string::npos ? rest.size() : colon));
    std::string arg = colon == std::string::npos ? "" : trim(rest.substr(colon + 1));
    // "### stdout contains" has no colon; the word after the key is its mode.
    std::vector<std::string> kw = split_words(key);
    if (!kw.empty()) key = kw[0];
    if (kw.size() > 1) arg = kw[1];
    if (key == "case") {
      cases.emplace_back();
      cases.back().name = arg;
      cases.back().line = lineno;
      continue;
    }
    // Directives before the first case have nothing to attach to and are passed over, even unknown
    // ones.
    if (cases.empty()) continue;  // header comments
    Case &c = cases.back();
    if (key == "file" || key == "dir") {
      std::vector<std::string> words = split_words(arg);
      CaseFile f;
      f.path = words.empty() ? "Makefile" : words[0];
      f.is_dir = key == "dir";
      bool ne = false;
      for (size_t i = 1; i < words.size(); ++i) {
        if (starts_with(words[i], "mtime=")) {
          f.has_mtime = true;
          // Decimal with an optional sign: "mtime=-10" gives -10, ten seconds before now.
          f.mtime_offset = strtol(words[i].c_str() + 6, nullptr, 10);
        } else if (words[i] == "noeol") {
          ne = true;
        } else if (starts_with(words[i], "mode=")) {
          // Read as octal, so "mode=755" gives 0755, as it would for chmod.
          f.mode = static_cast<mode_t>(strtol(words[i].c_str() + 5, nullptr, 8));
        }
      }
      c.files.push_back(f);
      if (!f.is_dir) {
        section = &c.files.back().content;
        // Holds the flag of the file being collected, as noeol needs something to point at after
        // this iteration ends. One variable is enough because only one section is open at a time.
        dummy_noeol = ne;
        noeol = &dummy_noeol;
      }
    } else if (key == "env") {
      // Without "=", npos makes the first substr take the whole argument as the name, and the
      // value is empty.
      size_t eq = arg.find('=');
      c.env.emplace_back(arg.substr(0, eq), eq == std::string::npos ? "" : arg.substr(eq + 1));
    } else if (key == "unset") {
      c.unset.push_back(arg);
    } else if (key == "stdin") {
      c.has_stdin = true;
      section = &c.stdin_text;
    } else if (key == "run") {
      c.run = arg;
    } else if (key == "stdout") {
      c.out.match = parse_match(arg);
      // The text is appended to, so a second stdout section in a case extends the first one, while
      // its mode replaces the earlier mode.
      section = &c.out.text;
    } else if (key == "stderr") {
      c.err.match = parse_match(arg);
      section = &c.err.text;
    } else if (key == "status") {
      c.status = atoi(arg.c_str());
    } else if (key == "skip") {
      // The placeholder keeps the string non-empty, which main tests to decide whether to run the
      // case.
      c.skip = arg.empty() ? "no reason given" : arg;
    } else if (key == "timeout") {
      c.timeout = atoi(arg.c_str());
    } else {
      std::cerr << filename << ":" << lineno << ": unknown directive " << key << "\n";
      exit(2);
    }
  }
  close_section();
  return cases;
}

// Creates each directory that is followed by a slash: "/t/work/a/b" makes /t, /t/work and
// /t/work/a, but not b. mkdir fails on those that exist, and that is ignored. The search starts at
// 1 to step over a leading slash.
void make_parents(const std::string &path) {
  for (size_t p = path.find('/', 1); p != std::string::npos; p = path.find('/', p + 1))
    mkdir(path.substr(0, p).c_str(), 0755);
}

// Callback for nftw. It returns 0 even if remove fails, because any other value would stop the
// walk and leave the rest of the tree behind.
int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
  remove(path);
  return 0;
}

// A file that can't be opened reads as empty.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string &path, const std::string &content, mode_t mode) {
  make_parents(path);
  // The temporary stream is closed at the end of this statement, so the content is written before
  // chmod can take away write permission. chmod also sets the exact mode, which creation alone
  // would reduce by the umask.
  std::ofstream(path, std::ios::binary) << content;
  chmod(path.c_str(), mode);
}

void set_mtime(const std::string &path, long offset) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct timespec times[2];
  // Nanoseconds are zeroed, so the stamps fall on whole seconds.
  times[0] = times[1] = {now.tv_sec + offset, 0};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty, as it would match at every position and the loop
// would not end.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
  return s;
}

// One expected line against one actual line; {{*}} matches any run.
bool line_matches(std::string_view pat, std::string_view text) {
  size_t star = pat.find("{{*}}");
  if (star == std::string_view::npos) return pat == text;
  if (!starts_with(text, pat.substr(0, star))) return false;
  std::string_view rest = pat.substr(star + 5);
  // The prefix check above guarantees at least star characters here. What remains is tried against
  // rest from every position: for "a{{*}}c" and "abbc", rest "c" is tried on "bbc", "bc" and then
  // "c", which matches.
  text.remove_prefix(star);
  // The bound includes text.size(), so the wildcard can take the whole remainder and a pattern
  // ending in {{*}} can match.
  for (size_t i = 0; i <= text.size(); ++i)
    if (line_matches(rest, text.substr(i))) return true;
  return false;
}

std::vector<std::string> lines_of(const std::string &s) {
  std::vector<std::string> lines;
  std::string cur;
  for (char ch : s) {
    if (ch == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  // The marker makes "hi" without a newline differ from "hi" with one. A case can expect the
  // missing newline by writing the marker at the end of the expected line.
  if (!cur.empty()) lines.push_back(cur + "\\ No newline at end");
  return lines;
}

bool output_matches(const Expect &e, const std::string &expected, const std::string &actual) {
  if (e.match == Match::ignore) return true;
  std::vector<std::string> want = lines_of(expected), got = lines_of(actual);
  // Blank lines that separate cases in the file are not part of the output.
  while (!want.empty() && want.back().empty()) want.pop_back();
  if (e.match == Match::exact) {
    while (!got.empty() && got.back().empty()) got.pop_back();
    if (want.size() != got.size()) return false;
    for (size_t i = 0; i < want.size(); ++i)
      if (!line_matches(want[i], got[i])) return false;
    return true;
  }
  // Each wanted line takes the first match after the previous one, and that line is then used up.
  // Wanting a, b from a, x, b succeeds; wanting a twice from a single a fails.
  size_t j = 0;
  for (const std::string &w : want) {
    while (j < got.size() && !line_matches(w, got[j])) ++j;
    if (j == got.size()) return false;
    ++j;
  }
  return true;
}

struct Result {
  std::string out, err;
  int status = -1;
  bool timed_out = false;
};

// Forks a shell for the case, polls until it ends or its time is up, then collects output and
// status. Output goes to files rather than pipes, so a case that prints a lot can't block waiting
// for the runner to read. The paths must be absolute, as the child opens them after its chdir.
Result run_case(const Case &c, const std::string &dir, const std::string &scratch,
                const std::string &bindir) {
  std::string out_path = scratch + "/stdout", err_path = scratch + "/stderr",
              in_path = scratch + "/stdin";
  write_file(in_path, c.stdin_text, 0644);
  pid_t pid = fork();
  if (pid == 0) {
    // A process group of its own lets the parent kill the shell and its descendants together
    // through -pid.
    setpgid(0, 0);
    if (chdir(dir.c_str()) != 0) _exit(127);
    // Without a stdin section, reads meet end of file at once instead of waiting on the runner's
    // own input.
    int in = open(c.has_stdin ? in_path.c_str() : "/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // An outer make exports several of these, which would change how a make under test behaves.
    // They are removed before the case's own env entries are applied, so a case can still set
    // them.
    for (const char *v : {"MAKEFLAGS", "MFLAGS", "MAKELEVEL", "MAKEFILES", "MAKE_RESTARTS",
                          "MAKEOVERRIDES", "MAKECMDGOALS", "CDPATH", "TMPDIR"})
      unsetenv(v);
    std::string path = bindir + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    setenv("PATH", path.c_str(), 1);
    setenv("LC_ALL", "C", 1);
    setenv("LANG", "C", 1);
    for (const auto &[k, v] : c.env) setenv(k.c_str(), v.c_str(), 1);
    // Runs after the env loop, so unset wins when a case names the same variable in both.
    for (const auto &k : c.unset) unsetenv(k.c_str());
    execl("/bin/sh", "sh", "-c", c.run.c_str(), static_cast<char *>(nullptr));
    // Reached only if execl fails. _exit skips the flushing of stream buffers copied from the
    // parent, which could otherwise print pending output twice.
    _exit(127);
  }
  Result r;
  int wstatus = 0;
  time_t deadline = time(nullptr) + c.timeout;
  for (;;) {
    pid_t w = waitpid(pid, &wstatus, WNOHANG);
    if (w == pid) break;
    // Whole seconds are compared with ">", so the kill comes up to a second after the limit, not
    // before it.
    if (time(nullptr) > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      r.timed_out = true;
      break;
    }
    usleep(2000);
  }
  // Stragglers left by the case (a background child) must not outlive it.
  kill(-pid, SIGKILL);
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  // Death by signal maps to 128 plus its number, as shells report it: SIGKILL, 9, gives 137.
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus)) r.status = 128 + WTERMSIG(wstatus);
  return r;
}

void show(const char *what, const std::string &expected, const std::string &actual) {
  std::cout << "  --- expected " << what << ":\n" << expected;
  std::cout << "  --- actual " << what << ":\n" << actual;
}

// Also resolves symbolic links. A path that can't be resolved is returned unchanged.
std::string absolute(const std::string &p) {
  char buf[PATH_MAX];
  return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

}  // namespace

int main(int argc, char **argv) {
  std::string make_path;
  std::vector<std::string> files;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--make" && i + 1 < argc) make_path = argv[++i];
    else if (a == "--only" && i + 1 < argc) only = argv[++i];
    else files.push_back(a);
  }
  if (make_path.empty() || files.empty()) {
    std::cerr << "usage: runner --make PATH [--only NAME] FILE.t...\n";
    return 2;
  }
  // Cases run in another directory, so a relative path would stop working there. As links are
  // resolved, bindir is the directory of the real file, not of a link to it.
  make_path = absolute(make_path);
  std::string bindir = make_path.substr(0, make_path.rfind('/'));
  const char *tmp = getenv("TMPDIR");
  std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/mk-e2e-XXXXXX";
  int passed = 0, failed = 0, skipped = 0;
  for (const std::string &fn : files) {
    for (const Case &c : parse_cases(fn)) {
      // A substring of the name is enough. Cases filtered out here appear in none of the totals.
      if (!only.empty() && c.name.find(only) == std::string::npos) continue;
      if (!c.skip.empty()) {
        ++skipped;
        std::cout << "SKIP " << fn << ":" << c.line << ": " << c.name << " (" << c.skip << ")\n";
        continue;
      }
      // mkdtemp overwrites the X characters in place, so each case needs a fresh, writable,
      // null-terminated copy of the template.
      std::vector<char> tmpl(base.begin(), base.end());
      tmpl.push_back('\0');
      if (!mkdtemp(tmpl.data())) {
        perror("mkdtemp");
        return 2;
      }
      // Resolved so that {{TMP}} agrees with programs that print their physical working directory,
      // even when the temporary directory is reached through a link.
      std::string root = absolute(tmpl.data());
      // Captured output is kept beside the working directory, so the case doesn't find extra files
      // in its own directory.
      std::string dir = root + "/work", scratch = root + "/scratch";
      mkdir(dir.c_str(), 0755);
      mkdir(scratch.c_str(), 0755);
      for (const CaseFile &f : c.files) {
        std::string p = dir + "/" + f.path;
        if (f.is_dir) {
          // The added slash makes make_parents create the last component too.
          make_parents(p + "/");
        } else {
          write_file(p, f.content, f.mode);
        }
        // Must follow the write, which would reset the time. Creating an entry also updates its
        // directory, so a dir with an mtime belongs after the files inside it.
        if (f.has_mtime) set_mtime(p, f.mtime_offset);
      }
      Result r = run_case(c, dir, scratch, bindir);
      // Applies to expected text only, not to the command or file contents. {{MAKE}} becomes the
      // resolved path of the program under test; {{*}} is left for line_matches.
      auto subst = [&](const std::string &s) {
        return replace_all(replace_all(s, "{{TMP}}", dir), "{{MAKE}}", make_path);
      };
      std::string want_out = subst(c.out.text), want_err = subst(c.err.text);
      bool ok_out = output_matches(c.out, want_out, r.out);
      bool ok_err = output_matches(c.err, want_err, r.err);
      bool ok = ok_out && ok_err && r.status == c.status && !r.timed_out;
      if (ok) {
        ++passed;
      } else {
        ++failed;
        std::cout << "FAIL " << fn << ":" << c.line << ": " << c.name << "\n";
        if (r.timed_out) std::cout << "  timed out after " << c.timeout << "s\n";
        if (r.status != c.status)
          std::cout << "  status: expected " << c.status << ", got " << r.status << "\n";
        if (!ok_out) show("stdout", want_out, r.out);
        if (!ok_err) show("stderr", want_err, r.err);
      }
      // FTW_DEPTH visits contents before their directory, which must be empty to be removed.
      // FTW_PHYS keeps the walk from following links out of the tree.
      if (!getenv("KEEP_E2E")) nftw(root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
      else std::cout << "  kept " << root << "\n";
    }
  }
  std::cout << passed << " passed, " << failed << " failed";
  if (skipped) std::cout << ", " << skipped << " skipped";
  std::cout << "\n";
  // Skipped cases don't affect the exit status. 1 means failed cases, while 2 is used for usage
  // and setup errors.
  return failed == 0 ? 0 : 1;
}
