// Diagnostics and small utilities shared by every module.
#include <algorithm>

#include "make.h"
#include "commands.h"
#include "dep.h"
#include "prefetch.h"

#include <fcntl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The "Entering directory" line is printed lazily, at most once per state
// change, so remember the last one we wrote.
int entered = 0;

// Shared result buffer of concat; it only ever grows.
char *concat_result = nullptr;
unsigned int concat_rlen = 0;

// The program-name prefix used when no makefile position is known.
void print_program_prefix(FILE *out, const char *tail) {
  if (makelevel == 0)
    fprintf(out, "%s: %s", program, tail);
  else
    fprintf(out, "%s[%u]: %s", program, makelevel, tail);
}

// One diagnostic line, built on the stack: diagnostics are also written by
// the fatal-signal handler, which may have interrupted an allocation, and
// after memory ran out. The line leaves in one write, so that the lines of
// several processes sharing standard error never mix within a line.
class diagnostic_line {
 public:
  // Location prefix when known, program prefix otherwise.
  diagnostic_line(const floc *flocp, const char *tail, FILE *out = stderr) : out_(out) {
    if (flocp != nullptr && flocp->filenm != nullptr)
      append("%s:%lu: %s", flocp->filenm, flocp->lineno, tail);
    else if (makelevel == 0)
      append("%s: %s", program, tail);
    else
      append("%s[%u]: %s", program, makelevel, tail);
  }

  void vappend(const char *fmt, va_list args) {
    if (fits_) {
      va_list copy;
      va_copy(copy, args);
      int n = vsnprintf(text_ + len_, sizeof text_ - len_, fmt, copy);
      va_end(copy);
      if (n >= 0 && size_t(n) < sizeof text_ - len_) {
        len_ += n;
        return;
      }
      // Too long for the buffer: what is there goes first, the rest after.
      text_[len_] = '\0';
      fputs(text_, out_);
      fits_ = false;
    }
    vfprintf(out_, fmt, args);
  }

  void append(const char *fmt, ...) PRINTF_LIKE(2, 3) {
    va_list args;
    va_start(args, fmt);
    vappend(fmt, args);
    va_end(args);
  }

  void finish(const char *end) {
    append("%s", end);
    if (fits_)
      fwrite(text_, 1, len_, out_);
    fflush(out_);
  }

 private:
  FILE *out_;
  char text_[4096];
  size_t len_ = 0;
  bool fits_ = true;
};

// The process's hold on the lock of synchronised output. The lock is taken
// around every write to the terminal, so that nothing another make of the
// tree writes lands inside a block; nested holds count.
int sync_lock_fd = -1;
unsigned int sync_lock_depth = 0;

void set_sync_lock(short type) {
  int saved_errno = errno;
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  // Without the lock (no locks on that file system) the output still
  // comes out, only not guarded against other makes.
  while (fcntl(sync_lock_fd, F_SETLKW, &fl) < 0 && errno == EINTR) {
  }
  errno = saved_errno;
}

class sync_lock_hold {
 public:
  sync_lock_hold() {
    if (sync_lock_fd >= 0 && sync_lock_depth++ == 0)
      set_sync_lock(F_WRLCK);
  }
  ~sync_lock_hold() {
    if (sync_lock_fd >= 0 && --sync_lock_depth == 0)
      set_sync_lock(F_UNLCK);
  }
  sync_lock_hold(const sync_lock_hold &) = delete;
  sync_lock_hold &operator=(const sync_lock_hold &) = delete;
};

// Where a message goes: into the capture of the job it belongs to (whose
// block gets its directory lines when it is written out), or to the
// terminal, under the lock and after the directory announcement.
class message_stream {
 public:
  explicit message_stream(bool to_stderr) {
    if (output_context != nullptr) {
      stream_ = to_stderr ? output_context->err : output_context->out;
      return;
    }
    hold_.emplace();
    log_working_directory(1);
    stream_ = to_stderr ? stderr : stdout;
  }
  FILE *get() const { return stream_; }

 private:
  std::optional<sync_lock_hold> hold_;
  FILE *stream_;
};

NORETURN void out_of_memory() { fatal(NILF, _("virtual memory exhausted")); }

}  // namespace

void message(int prefix, const char *fmt, ...) {
  message_stream out(false);
  if (fmt != nullptr) {
    if (prefix)
      print_program_prefix(out.get(), "");
    va_list args;
    va_start(args, fmt);
    vfprintf(out.get(), fmt, args);
    va_end(args);
    putc('\n', out.get());
  }
  fflush(out.get());
}

void error(const floc *flocp, const char *fmt, ...) {
  message_stream out(true);
  diagnostic_line line(flocp, "", out.get());
  va_list args;
  va_start(args, fmt);
  line.vappend(fmt, args);
  va_end(args);
  line.finish("\n");
}

void fatal(const floc *flocp, const char *fmt, ...) {
  {
    message_stream out(true);
    diagnostic_line line(flocp, "*** ", out.get());
    va_list args;
    va_start(args, fmt);
    line.vappend(fmt, args);
    va_end(args);
    line.finish(_(".  Stop.\n"));
  }
  die(2);
}

void perror_with_name(const char *str, const char *name) {
  error(NILF, _("%s%s: %s"), str, name, strerror(errno));
}

void pfatal_with_name(const char *name) {
  fatal(NILF, _("%s: %s"), name, strerror(errno));
}

namespace {

// The "Entering" or "Leaving" line of this make; returns its length.
size_t format_directory_line(char *buf, size_t size, int entering) {
  size_t len = 0;
  if (print_data_base_flag)
    len = size_t(snprintf(buf, size, "# "));
  const size_t room = size - len;
  int n;
  if (makelevel == 0) {
    if (starting_directory == nullptr)
      n = snprintf(buf + len, room,
                   entering ? _("%s: Entering an unknown directory\n") : _("%s: Leaving an unknown directory\n"),
                   program);
    else
      n = snprintf(buf + len, room,
                   entering ? _("%s: Entering directory `%s'\n") : _("%s: Leaving directory `%s'\n"), program,
                   starting_directory);
  } else {
    if (starting_directory == nullptr)
      n = snprintf(buf + len, room,
                   entering ? _("%s[%u]: Entering an unknown directory\n")
                            : _("%s[%u]: Leaving an unknown directory\n"),
                   program, makelevel);
    else
      n = snprintf(buf + len, room,
                   entering ? _("%s[%u]: Entering directory `%s'\n") : _("%s[%u]: Leaving directory `%s'\n"),
                   program, makelevel, starting_directory);
  }
  if (n < 0)
    return len;
  return std::min(len + size_t(n), size - 1);
}

constexpr size_t directory_line_size = PATH_MAX + 256;

}  // namespace

void log_working_directory(int entering) {
  if (!print_directory_flag || entering == entered)
    return;
  entered = entering;

  // Under output synchronisation another make's block may be going out:
  // a directory line in its middle would move its lines to our directory.
  sync_lock_hold hold;
  char line[directory_line_size];
  fwrite(line, 1, format_directory_line(line, sizeof line, entering), stdout);
  fflush(stdout);
}

void *xmalloc(unsigned int size) {
  void *p = malloc(size ? size : 1);
  if (p == nullptr)
    out_of_memory();
  return p;
}

void *xcalloc(unsigned int size) {
  void *p = calloc(size ? size : 1, 1);
  if (p == nullptr)
    out_of_memory();
  return p;
}

void *alloc_permanent(size_t size) {
  constexpr size_t block_size = 256 * 1024;
  constexpr size_t align = alignof(void *) > alignof(uint64_t) ? alignof(void *) : alignof(uint64_t);
  static char *next = nullptr;
  static size_t left = 0;
  size = (size + align - 1) / align * align;
  if (size > block_size / 4)
    return xcalloc(static_cast<unsigned int>(size));
  if (size > left) {
    next = static_cast<char *>(xcalloc(block_size));
    left = block_size;
  }
  void *p = next;
  next += size;
  left -= size;
  return p;
}

void *xrealloc(void *ptr, unsigned int size) {
  if (size == 0)
    size = 1;
  void *p = ptr ? realloc(ptr, size) : malloc(size);
  if (p == nullptr)
    out_of_memory();
  return p;
}

char *xstrdup(const char *str) {
  char *p = strdup(str);
  if (p == nullptr)
    out_of_memory();
  return p;
}

char *xstrndup(const char *str, unsigned int length) {
  char *p = static_cast<char *>(xmalloc(length + 1));
  // strncpy pads with terminators after a short source, as wanted here.
  strncpy(p, str, length);
  p[length] = '\0';
  return p;
}

const char *concat(unsigned int num, ...) {
  unsigned int ri = 0;
  va_list args;
  va_start(args, num);
  while (num-- > 0) {
    const char *s = va_arg(args, const char *);
    unsigned int l = s ? strlen(s) : 0;
    if (l == 0)
      continue;
    if (ri + l > concat_rlen) {
      concat_rlen = ((concat_rlen ? concat_rlen : 60) + l) * 2;
      concat_result = static_cast<char *>(xrealloc(concat_result, concat_rlen));
    }
    memcpy(concat_result + ri, s, l);
    ri += l;
  }
  va_end(args);

  if (ri == concat_rlen) {
    concat_rlen = (concat_rlen ? concat_rlen : 60) * 2;
    concat_result = static_cast<char *>(xrealloc(concat_result, concat_rlen));
  }
  concat_result[ri] = '\0';
  return concat_result;
}

char *next_token(const char *s) {
  while (ISBLANK(*s))
    ++s;
  return const_cast<char *>(s);
}

char *end_of_token(const char *s) {
  while (*s != '\0' && !ISBLANK(*s))
    ++s;
  return const_cast<char *>(s);
}

char *find_next_token(const char **ptr, unsigned int *lengthptr) {
  const char *p = next_token(*ptr);
  if (*p == '\0')
    return nullptr;
  *ptr = end_of_token(p);
  if (lengthptr != nullptr)
    *lengthptr = *ptr - p;
  return const_cast<char *>(p);
}

char *lindex(const char *s, const char *limit, int c) {
  for (; s < limit; ++s)
    if (*s == static_cast<char>(c))
      return const_cast<char *>(s);
  return nullptr;
}

void collapse_continuations(char *line) {
  char *in = strchr(line, '\n');
  if (in == nullptr)
    return;

  // The backslashes before the first newline are rewritten, so the output
  // starts at the beginning of their run.
  char *out = in;
  while (out > line && out[-1] == '\\')
    --out;
  unsigned int backslashes = in - out;

  // The output never overtakes the input, so the text ahead stays intact.
  for (;;) {
    // Here *in is a newline preceded by `backslashes` backslashes.
    for (unsigned int i = 0; i < backslashes / 2; ++i)
      *out++ = '\\';
    ++in;
    if (backslashes & 1) {
      while (ISBLANK(*in))
        ++in;
      while (out > line && ISBLANK(out[-1]))
        --out;
      *out++ = ' ';
    } else {
      *out++ = '\n';
    }

    backslashes = 0;
    for (;;) {
      if (*in == '\0') {
        *out = '\0';
        return;
      }
      if (*in == '\n')
        break;
      if (*in == '\\') {
        char *run = in;
        while (*in == '\\')
          ++in;
        if (*in == '\n') {
          backslashes = in - run;
          break;
        }
        while (run < in)
          *out++ = *run++;
        continue;
      }
      *out++ = *in++;
    }
  }
}

void print_spaces(unsigned int n) {
  while (n-- > 0)
    putchar(' ');
}

int alpha_compare(const void *v1, const void *v2) {
  const char *s1 = *static_cast<const char *const *>(v1);
  const char *s2 = *static_cast<const char *const *>(v2);
  if (*s1 != *s2)
    return static_cast<signed char>(*s1) - static_cast<signed char>(*s2);
  return strcmp(s1, s2);
}

dep *copy_dep_chain(const dep *d) {
  dep *firstnew = nullptr;
  dep *lastnew = nullptr;
  for (; d != nullptr; d = d->next) {
    dep *c = static_cast<dep *>(xmalloc(sizeof(dep)));
    *c = *d;
    // Text awaiting secondary expansion is freed or replaced later, so the
    // copy needs its own.
    if (c->need_2nd_expansion)
      c->name = xstrdup(c->name);
    c->next = nullptr;
    if (lastnew == nullptr)
      firstnew = c;
    else
      lastnew->next = c;
    lastnew = c;
  }
  return firstnew;
}

void free_dep_chain(dep *d) {
  while (d != nullptr) {
    dep *next = d->next;
    free_dep(d);
    d = next;
  }
}

void free_ns_chain(nameseq *n) {
  while (n != nullptr) {
    nameseq *next = n->next;
    free(n);
    n = next;
  }
}

// Identity changes would go here; this system keeps one identity.
uintptr_t stack_floor = 0;

void set_stack_floor(const void *top, size_t size) {
  // The room kept back serves the fatal error's way out: the -p dump, the
  // wait for running jobs, the messages.
  size_t reserve = std::max<size_t>(size / 8, 512 * 1024);
  uintptr_t t = reinterpret_cast<uintptr_t>(top);
  stack_floor = size > reserve && t > size ? t - size + reserve : 0;
}

void user_access() {}
void make_access() {}
void child_access() {}

int leaving_status = 0;

void close_stdout() {
  const bool prev_fail = ferror(stdout) != 0;
  const bool close_fail = fclose(stdout) != 0;
  if (!prev_fail && !close_fail)
    return;
  // Standard output is gone, so the directory line must not be attempted:
  // write the diagnostic directly.
  const int err = errno;
  diagnostic_line line(NILF, "");
  if (close_fail)
    line.append(_("write error: %s"), strerror(err));
  else
    line.append("%s", _("write error"));
  line.finish("\n");
  // We run inside the exit handlers, where calling exit again is undefined.
  // A failure stays a failure: 1 would read as "not up to date" under -q.
  _exit(leaving_status == 2 ? 2 : 1);
}

// With a standard stream closed, a new descriptor would take its number,
// and our own output would go into the file (or a block into itself).
int above_std_streams(int fd, bool close_on_exec) {
  if (fd < 0 || fd > 2)
    return fd;
  int moved = fcntl(fd, close_on_exec ? F_DUPFD_CLOEXEC : F_DUPFD, 3);
  int saved_errno = errno;
  close(fd);
  errno = saved_errno;
  return moved;
}

// ---------------------------------------------------------------------------
// Output synchronisation

output_capture *output_context = nullptr;
bool output_sync_active = false;
const char *const output_captured_var = "MAKE_OUTPUT_CAPTURED";

namespace {

// The lock file this process made and removes at the end.
char *own_sync_lock = nullptr;

// Set when a make that keeps whole sub-makes together captures all of this
// one's output: nothing else writes between our blocks, so they need no
// directory lines of their own; the run's single pair says it all.
bool wholly_captured = false;

// Any failure is reported once: the run goes on, only less tidily.
void sync_warning(const char *fmt, const char *what) {
  static bool warned = false;
  if (warned)
    return;
  warned = true;
  error(NILF, fmt, what, strerror(errno));
}

std::string temporary_template(const char *base) {
  const char *tmpdir = getenv("TMPDIR");
  std::string t = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  if (t.back() != '/')
    t += '/';
  return t + base;
}

bool same_file(int fd1, int fd2) {
  struct stat s1, s2;
  return fstat(fd1, &s1) == 0 && fstat(fd2, &s2) == 0 && s1.st_dev == s2.st_dev && s1.st_ino == s2.st_ino;
}

void write_all(int fd, const char *buf, size_t len) {
  while (len > 0) {
    ssize_t n = write(fd, buf, len);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;  // nowhere left to put it
    buf += n;
    len -= size_t(n);
  }
}

off_t capture_size(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? st.st_size : 0;
}

// Copies the whole capture file FROM to descriptor TO; no allocation, as
// the fatal-signal handler writes captures out too.
void copy_capture(int from, int to) {
  char buf[8192];
  // Only what is there now, so that a block never feeds on itself.
  const off_t size = capture_size(from);
  for (off_t pos = 0; pos < size;) {
    ssize_t n = pread(from, buf, size_t(std::min<off_t>(off_t(sizeof buf), size - pos)), pos);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    write_all(to, buf, size_t(n));
    pos += n;
  }
}

void write_directory_line(int entering) {
  char line[directory_line_size];
  write_all(1, line, format_directory_line(line, sizeof line, entering));
}

// An unlinked temporary file in append mode: the job and our messages
// write at its end, and emptying it starts it afresh.
int open_capture_file() {
  // The directory of temporary files changes, and it may be one the walk
  // looks at.
  prefetch_forget();
  std::string name = temporary_template("YmoXXXXXX");
  int fd = mkostemp(name.data(), O_APPEND | O_CLOEXEC);
  if (fd >= 0)
    unlink(name.c_str());
  return above_std_streams(fd);
}

// Owns the files of one capture.
class capture_files : public output_capture {
 public:
  capture_files() : output_capture{-1, -1, nullptr, nullptr} {}
  ~capture_files() {
    if (err_fd != out_fd)
      close_stream(err, err_fd);
    close_stream(out, out_fd);
  }
  capture_files(const capture_files &) = delete;
  capture_files &operator=(const capture_files &) = delete;

  static void close_stream(FILE *stream, int fd) {
    if (stream != nullptr)
      fclose(stream);
    else if (fd >= 0)
      close(fd);
  }

  bool open() {
    out_fd = open_capture_file();
    if (out_fd < 0 || (out = fdopen(out_fd, "a")) == nullptr)
      return false;
    // One file keeps the order of the two streams when they already meet.
    if (same_file(1, 2)) {
      err_fd = out_fd;
      err = out;
      return true;
    }
    err_fd = open_capture_file();
    return err_fd >= 0 && (err = fdopen(err_fd, "a")) != nullptr;
  }
};

// Captures not in use by a job, kept for the next ones.
std::vector<std::unique_ptr<capture_files>> idle_captures;

void open_sync_lock(stringlist *lock) {
  const char *path = lock->list[lock->idx - 1];
  sync_lock_fd = above_std_streams(open(path, O_RDWR | O_CLOEXEC));
  if (sync_lock_fd < 0)
    sync_warning(_("warning: cannot open the output lock `%s': %s"), path);
}

void make_sync_lock(stringlist **lock) {
  std::string name = temporary_template("YmsXXXXXX");
  sync_lock_fd = mkostemp(name.data(), O_CLOEXEC);
  if (sync_lock_fd >= 0 && (sync_lock_fd = above_std_streams(sync_lock_fd)) < 0)
    unlink(name.c_str());
  if (sync_lock_fd < 0) {
    sync_warning(_("warning: cannot create a temporary file in `%s' to synchronise output: %s"),
                 name.substr(0, name.rfind('/') + 1).c_str());
    return;
  }
  // Sub-makes may run elsewhere (-C): they need the path from the root.
  char cwd[PATH_MAX];
  if (name[0] != '/' && getcwd(cwd, sizeof cwd) != nullptr)
    name = std::string(cwd) + '/' + name;
  own_sync_lock = xstrdup(name.c_str());
  static bool registered = false;
  if (!registered && atexit([] { output_sync_remove_lock(); }) == 0)
    registered = true;

  auto *sl = static_cast<stringlist *>(xmalloc(sizeof(stringlist)));
  sl->list = static_cast<const char **>(xmalloc(2 * sizeof(const char *)));
  sl->list[0] = own_sync_lock;
  sl->list[1] = nullptr;
  sl->idx = 1;
  sl->max = 2;
  *lock = sl;
}

}  // namespace

void output_sync_setup(stringlist **lock) {
  // MAKEFLAGS is decoded more than once; pass on only the lock in use.
  if (*lock != nullptr && (*lock)->idx > 1) {
    (*lock)->list[0] = (*lock)->list[(*lock)->idx - 1];
    (*lock)->list[1] = nullptr;
    (*lock)->idx = 1;
  }
  // One job at a time needs nothing kept together.
  output_sync_active = output_sync != output_sync_type::none && job_slots != 1 && !not_parallel;
  wholly_captured = output_sync != output_sync_type::none && getenv(output_captured_var) != nullptr;
  if (!output_sync_active || sync_lock_fd >= 0)
    return;
  if (*lock != nullptr && (*lock)->idx > 0)
    open_sync_lock(*lock);
  if (sync_lock_fd < 0)
    make_sync_lock(lock);
}

bool output_sync_remove_lock() {
  if (own_sync_lock == nullptr)
    return false;
  unlink(own_sync_lock);
  // The handler of a fatal signal may be here: no release of memory.
  own_sync_lock = nullptr;
  return true;
}

output_capture *output_capture_acquire() {
  if (!idle_captures.empty()) {
    output_capture *oc = idle_captures.back().release();
    idle_captures.pop_back();
    return oc;
  }
  auto files = std::make_unique<capture_files>();
  if (!files->open()) {
    sync_warning(_("warning: cannot create a temporary file in `%s' to synchronise output: %s"),
                 temporary_template("").c_str());
    return nullptr;
  }
  return files.release();
}

void output_capture_release(output_capture *oc) {
  output_dump(oc);
  // The fatal-signal handler may be here; the process ends anyway.
  if (handling_fatal_signal)
    return;
  idle_captures.emplace_back(static_cast<capture_files *>(oc));
}

void output_dump(output_capture *oc) {
  fflush(oc->out);
  if (oc->err != oc->out)
    fflush(oc->err);
  const bool have_out = capture_size(oc->out_fd) > 0;
  const bool have_err = oc->err_fd != oc->out_fd && capture_size(oc->err_fd) > 0;
  if (!have_out && !have_err)
    return;

  int saved_errno = errno;
  {
    sync_lock_hold hold;
    fflush(stdout);
    fflush(stderr);
    if (wholly_captured)
      log_working_directory(1);
    else if (print_directory_flag)
      write_directory_line(1);
    if (have_out)
      copy_capture(oc->out_fd, 1);
    if (have_err)
      copy_capture(oc->err_fd, 2);
    if (print_directory_flag && !wholly_captured)
      write_directory_line(0);
  }
  if (ftruncate(oc->out_fd, 0) < 0 || (oc->err_fd != oc->out_fd && ftruncate(oc->err_fd, 0) < 0)) {
    // What stays would come out a second time; nothing better to do.
  }
  errno = saved_errno;
}
