// Explaining and exporting a build. See trace.h.
#include "trace.h"

#include <fcntl.h>
#include <sys/file.h>

#include "commands.h"
#include "dep.h"
#include "filedef.h"
#include "prefetch.h"

int trace_flag = 0;
stringlist *compile_commands_files = nullptr;
stringlist *build_trace_files = nullptr;

namespace {

// How many build traces MAKEFLAGS named; more means the command line did.
unsigned int inherited_build_traces = 0;
bool owns_build_trace = false;
// Set once the options are settled: a run that stops while its switches are
// decoded (-h, a bad switch), or right after them, writes nothing.
bool settled = false;

// A file named by -W counts as infinitely new from the start.
bool is_what_if(const file *f) { return f->mtime_before_update == mtime_new; }

// The normal prerequisites that were remade or are newer than F; those
// named by -W are marked as such.
std::string changed_prerequisites(const file *f) {
  std::string s;
  for (const dep *d = f->deps; d != nullptr; d = d->next) {
    if (d->ignore_mtime || !d->changed) continue;
    const file *pf = d->file;
    check_renamed(pf);
    if (!s.empty()) s += ' ';
    if (is_what_if(pf)) s += "-W ";
    s += pf->name;
  }
  return s;
}

const char *last_value(const stringlist *sl) {
  return sl != nullptr && sl->idx > 0 ? sl->list[sl->idx - 1] : nullptr;
}

// PATH with a symbolic link in its last component followed: an output is
// replaced by renaming a new file over it, which must replace the file the
// link points to (say build/compile_commands.json), never the link itself.
std::string follow_links(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char target[4096];
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n <= 0 || size_t(n) >= sizeof target) break;  // not a link
    std::string to(target, size_t(n));
    path = to[0] == '/' ? to : path.substr(0, path.rfind('/') + 1) + to;
  }
  return path;
}

void make_absolute(stringlist *sl) {
  if (sl == nullptr || directory_before_chdir == nullptr) return;
  for (unsigned int i = 0; i < sl->idx; ++i) {
    std::string path = sl->list[i][0] == '/' ? sl->list[i] : std::string(directory_before_chdir) + '/' + sl->list[i];
    sl->list[i] = xstrdup(follow_links(path).c_str());
  }
}

}  // namespace

std::string recipe_position(const file *f) {
  if (f->cmds == nullptr) return "";
  const floc &fl = f->cmds->fileinfo;
  if (fl.filenm == nullptr) return "<builtin>";
  return std::string(fl.filenm) + ':' + std::to_string(fl.lineno);
}

bool is_missing(const file *f) {
  return f->last_mtime == mtime_nonexistent || (f->last_mtime == mtime_unknown && ar_name(f->name));
}

void trace_recipe_reason(const file *f) {
  if (question_flag) return;  // -q runs and shows nothing
  std::string where = recipe_position(f);
  const char *name = f->name;
  if (f->phony) {
    message(0, "%s: update target '%s' due to: target is .PHONY", where.c_str(), name);
    return;
  }
  if (is_missing(f)) {
    message(0, "%s: target '%s' does not exist", where.c_str(), name);
    return;
  }
  std::string why = changed_prerequisites(f);
  if (why.empty() && always_make_flag)
    why = "-B";
  else if (why.empty() && f->double_colon != nullptr && f->deps == nullptr)
    why = "double-colon rule without prerequisites";
  message(0, "%s: update target '%s' due to: %s", where.c_str(), name, why.c_str());
}

void note_inherited_trace_options() {
  inherited_build_traces = build_trace_files != nullptr ? build_trace_files->idx : 0;
}

void settle_trace_options() {
  if (graph_formats != nullptr) check_graph_format();
  // A run that stops once it has shown the version, or that prints the
  // graph, runs no recipe: it leaves the files of the exports as they are.
  if (print_version_flag || graph_formats != nullptr) return;
  settled = true;
  make_absolute(compile_commands_files);
  make_absolute(build_trace_files);
  if (const char *path = last_value(build_trace_files)) {
    // The top-level run, or one given its own trace, owns the file.
    const char *level = getenv("MAKELEVEL");
    owns_build_trace = build_trace_files->idx > inherited_build_traces || level == nullptr || atoi(level) <= 0;
    const char *restarts = getenv("MAKE_RESTARTS");
    if (owns_build_trace) start_build_trace(path, restarts != nullptr && atoi(restarts) > 0);
  }
}

void finish_trace_outputs(bool final) {
  if (!settled) return;
  if (const char *path = last_value(compile_commands_files)) write_compile_commands(path);
  if (const char *path = last_value(build_trace_files); path != nullptr && final && owns_build_trace)
    finish_build_trace(path);
}

void append_json_string(std::string &out, std::string_view s) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

namespace {

// Closes a descriptor on every way out.
struct fd_guard {
  int fd;
  ~fd_guard() {
    if (fd >= 0) close(fd);
  }
};

bool write_all(int fd, const std::string &text) {
  const char *p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= size_t(n);
  }
  return true;
}

std::string directory_of(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool replace_file(const std::string &path, const std::string &text) {
  prefetch_forget();
  std::string tmp = path + ".tmp." + std::to_string(long(getpid()));
  fd_guard out{open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
  if (out.fd < 0) {
    perror_with_name("open: ", tmp.c_str());
    return false;
  }
  bool ok = write_all(out.fd, text);
  if (close(out.fd) != 0) ok = false;
  out.fd = -1;
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    perror_with_name(ok ? "rename: " : "write: ", ok ? path.c_str() : tmp.c_str());
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

std::string read_all(int fd) {
  std::string text;
  char buf[8192];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buf, size_t(n));
  return text;
}

void lock_exclusively(int fd) {
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

directory_lock::directory_lock(const std::string &path)
    : fd_(open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ >= 0) lock_exclusively(fd_);  // else the write that follows reports the problem
}

directory_lock::~directory_lock() {
  if (fd_ >= 0) close(fd_);  // releases the lock
}
