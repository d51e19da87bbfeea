// Child processes, the jobserver, command splitting.
#include "job.h"

#include <fcntl.h>
#include <cctype>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "dep.h"
#include "filedef.h"
#include "prefetch.h"
#include "trace.h"
#include "variable.h"

extern char **environ;

child *children = nullptr;
unsigned int job_slots_used = 0;
unsigned int jobserver_tokens = 0;
unsigned long job_counter = 0;
int job_fds[2] = {-1, -1};
int job_rfd = -1;

namespace {

constexpr const char *bin_sh = "/bin/sh";
constexpr unsigned int default_job_slots = 1;
constexpr char token_byte = '+';

child *waiting_jobs = nullptr;
int good_stdin_used = 0;

const char *pid2str(pid_t pid) {
  static char buf[100];
  snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(pid));
  return buf;
}

// One byte to the pipe; a signal may interrupt the write.
ssize_t write_token(int fd) {
  ssize_t r;
  do r = write(fd, &token_byte, 1);
  while (r < 0 && errno == EINTR);
  return r;
}

void free_argv(char **argv) {
  if (argv == nullptr) return;
  free(argv[0]);
  free(argv);
}

}  // namespace

// ---------------------------------------------------------------------------
// Signals

void block_sigs() { sigprocmask(SIG_BLOCK, &fatal_signal_set, nullptr); }

void unblock_sigs() {
  // Inside the fatal-signal handler a second signal of the same kind (sent to
  // the whole process group, say) must wait: its action is already the
  // default one, and the handler is about to end the process itself.
  if (handling_fatal_signal) return;
  sigset_t empty;
  sigemptyset(&empty);
  sigprocmask(SIG_SETMASK, &empty, nullptr);
}

// Closing the duplicate makes a pending or imminent token read fail at
// once, so a finished child is reaped before we block again.
void child_handler(int) {
  if (job_rfd >= 0) {
    close(job_rfd);
    job_rfd = -1;
  }
}

void job_noop(int) {}

void set_child_handler_action_flags(int set_handler, int set_alarm) {
  struct sigaction sa {};
  sa.sa_handler = child_handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = set_handler ? 0 : SA_RESTART;
  sigaction(SIGCHLD, &sa, nullptr);
  if (set_alarm) {
    if (set_handler) {
      sa.sa_handler = job_noop;
      sa.sa_flags = 0;
      sigaction(SIGALRM, &sa, nullptr);
      alarm(1);
    } else {
      alarm(0);
      signal(SIGALRM, SIG_DFL);
    }
  }
}

// ---------------------------------------------------------------------------
// Load limit

int load_too_high() {
  static int lossage = -1;
  static time_t last_now = 0;
  static double last_sec = 0.0;

  if (max_load_average < 0) return 0;

  double load;
  make_access();
  // A system without load averages fails without setting errno; a value
  // left over from an earlier call must not be taken for its reason.
  errno = 0;
  if (getloadavg(&load, 1) != 1) {
    int err = errno;
    if (err != lossage) {
      if (err == 0) {
        error(NILF, _("cannot enforce load limits on this operating system"));
      } else {
        errno = err;
        perror_with_name(_("cannot enforce load limit: "), "getloadavg");
      }
    }
    lossage = err;
    load = 0.0;
  }
  user_access();

  // Jobs started in the last second have not shown up in the load yet.
  time_t now = time(nullptr);
  if (last_now < now) {
    last_sec = last_now == now - 1 ? 0.25 * double(job_counter) : 0.0;
    job_counter = 0;
    last_now = now;
  }
  double guess = load + 0.25 * (double(job_counter) + last_sec);
  DB(dbg_jobs, (_("Estimated system load = %f (actual = %f) (max requested = %f)\n"), guess, load, max_load_average));
  return guess >= max_load_average;
}

// ---------------------------------------------------------------------------
// Jobserver

namespace {

// The descriptor the token reads use, which the child handler closes to
// wake a waiting read; like a dup, but never a standard stream's number.
int duplicate_read_end() { return fcntl(job_fds[0], F_DUPFD, 3); }

// The announcement this invocation made as the master; values that came
// from the command line or MAKEFLAGS belong to the switch decoder.
stringlist *own_announcement = nullptr;

// The named pipe of a fifo-style pool this invocation created, and the
// process that removes it (a child between fork and exec must not).
char *pool_fifo = nullptr;
pid_t pool_fifo_owner = 0;

void forget_own_announcement() {
  if (own_announcement != nullptr && jobserver_auth == own_announcement) {
    free(const_cast<char *>(own_announcement->list[0]));
    free(own_announcement->list);
    free(own_announcement);
  }
  own_announcement = nullptr;
  jobserver_auth = nullptr;
}

void announce_pool(const char *value) {
  forget_own_announcement();
  auto *l = static_cast<stringlist *>(xmalloc(sizeof(stringlist)));
  l->list = static_cast<const char **>(xmalloc(2 * sizeof(const char *)));
  l->list[0] = xstrdup(value);
  l->list[1] = nullptr;
  l->idx = 1;
  l->max = 2;
  jobserver_auth = own_announcement = l;
}

constexpr std::string_view fifo_prefix = "fifo:";

enum class pool_style { pipe, fifo };

pool_style requested_style() {
  if (jobserver_style == nullptr || jobserver_style->idx == 0) return pool_style::pipe;
  std::string_view style = jobserver_style->list[jobserver_style->idx - 1];
  if (style == "pipe") return pool_style::pipe;
  if (style == "fifo") return pool_style::fifo;
  fatal(NILF, _("invalid --jobserver-style value `%s': expected `pipe' or `fifo'"), jobserver_style->list[jobserver_style->idx - 1]);
}

// An inherited descriptor is trusted only when it is an end of a pipe (or
// fifo) open for its direction: a number that names a file, a terminal or
// a standard stream would get tokens written into it, or be closed.
bool usable_pool_end(int fd, int access, struct stat *st) {
  if (fd <= STDERR_FILENO || fstat(fd, st) < 0 || !S_ISFIFO(st->st_mode)) return false;
  int fl = fcntl(fd, F_GETFL);
  return fl >= 0 && ((fl & O_ACCMODE) == O_RDWR || (fl & O_ACCMODE) == access);
}

bool usable_pool(const int fds[2]) {
  struct stat rst, wst;
  return usable_pool_end(fds[0], O_RDONLY, &rst) && usable_pool_end(fds[1], O_WRONLY, &wst) &&
         rst.st_dev == wst.st_dev && rst.st_ino == wst.st_ino;
}

// Both ends of a pool reached by name: one descriptor open both ways, and
// a second one for the write end, so that closing stays the same as for a
// pipe. Neither is inherited: the children find the fifo by its name.
bool open_pool_fifo(const char *path) {
  int fd = above_std_streams(open(path, O_RDWR | O_CLOEXEC));
  if (fd < 0) return false;
  struct stat st;
  int wfd = fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) ? fcntl(fd, F_DUPFD_CLOEXEC, 3) : -1;
  if (wfd < 0) {
    close(fd);
    return false;
  }
  job_fds[0] = fd;
  job_fds[1] = wfd;
  return true;
}

// The pipe's ends are inherited by recursive invocations: no close-on-exec.
bool open_pool_pipe() {
  if (pipe(job_fds) < 0) return false;
  job_fds[0] = above_std_streams(job_fds[0], false);
  job_fds[1] = above_std_streams(job_fds[1], false);
  return job_fds[0] >= 0 && job_fds[1] >= 0;
}

[[noreturn]] void malformed_announcement(const char *value) {
  fatal(NILF, _("internal error: invalid --%s string `%s'"), jobserver_auth_option, value);
}

// Opens the pool named by VALUE into job_fds; false when it is not there.
bool find_inherited_pool(const char *value) {
  std::string_view text = value;
  if (text.substr(0, fifo_prefix.size()) == fifo_prefix && std::string_view(jobserver_auth_option) == "jobserver-auth") {
    const char *path = value + fifo_prefix.size();
    if (*path == '\0') malformed_announcement(value);
    DB(dbg_jobs, (_("Jobserver client (fifo %s)\n"), path));
    // Opened only when it is going to be used.
    return job_slots == 0 && open_pool_fifo(path);
  }
  int end = 0;
  if (sscanf(value, "%d,%d%n", &job_fds[0], &job_fds[1], &end) != 2 || value[end] != '\0')
    malformed_announcement(value);
  DB(dbg_jobs, (_("Jobserver client (fds %d,%d)\n"), job_fds[0], job_fds[1]));
  return usable_pool(job_fds);
}

// The last announcement given wins, whichever of the two spellings it used.
void join_inherited_pool() {
  // Descriptors that are not the pool are not ours to close either.
  if (!find_inherited_pool(jobserver_auth->list[jobserver_auth->idx - 1])) job_fds[0] = job_fds[1] = -1;
  if (job_slots > 0) {
    error(NILF, _("warning: -jN forced in submake: disabling jobserver mode."));
  } else if (job_fds[0] < 0) {
    // Most often the parent closed the pipe: it did not see a recursive
    // invocation.
    error(NILF, _("warning: jobserver unavailable: using -j1.  Add `+' to parent make rule."));
    job_slots = 1;
  } else if ((job_rfd = duplicate_read_end()) < 0) {
    pfatal_with_name(_("dup jobserver"));
  }
  if (job_slots > 0) {
    if (job_fds[0] >= 0) {
      close(job_fds[0]);
      close(job_fds[1]);
    }
    job_fds[0] = job_fds[1] = -1;
    jobserver_auth = nullptr;
  }
}

// A pipe takes new bytes page by page: once the reads have left its first
// page partly used, a pipe holding close to its capacity cannot take one
// more, and giving a token back would block for ever. Half the capacity
// always leaves pages free, and no run could use that many slots anyway.
unsigned int max_pool_slots(int fd) {
  int capacity = fcntl(fd, F_GETPIPE_SZ);
  return capacity > 0 ? unsigned(capacity) / 2 : 2048u;
}

// A fresh name from the temporary-file template, taken by the fifo: the
// name mkstemp found free is given up and claimed again by mkfifo, which
// fails rather than reuse a name that someone took in between.
void create_pool_fifo() {
  const char *tmpdir = getenv("TMPDIR");
  std::string templ = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  if (templ.back() != '/') templ += '/';
  templ += "YmXXXXXX";
  for (;;) {
    std::string path = templ;
    int fd = mkstemp(path.data());
    if (fd < 0) pfatal_with_name(_("creating jobs fifo"));
    close(fd);
    unlink(path.c_str());
    if (mkfifo(path.c_str(), 0600) == 0) {
      pool_fifo = xstrdup(path.c_str());
      break;
    }
    if (errno != EEXIST) pfatal_with_name(_("creating jobs fifo"));
  }
  pool_fifo_owner = getpid();
  static bool registered = false;
  if (!registered) atexit(remove_pool_fifo);
  registered = true;
  if (!open_pool_fifo(pool_fifo)) pfatal_with_name(_("creating jobs fifo"));
}

void create_pool() {
  pool_style style = requested_style();
  if (style == pool_style::fifo)
    create_pool_fifo();
  else if (!open_pool_pipe())
    pfatal_with_name(_("creating jobs pipe"));
  if ((job_rfd = duplicate_read_end()) < 0) pfatal_with_name(_("creating jobs pipe"));
  job_slots = std::min(job_slots, max_pool_slots(job_fds[1]));
  master_job_slots = job_slots;
  // Our own implicit slot needs no token.
  while (--job_slots)
    if (write_token(job_fds[1]) != 1) pfatal_with_name(_("init jobserver pipe"));

  if (style == pool_style::fifo) {
    announce_pool((std::string(fifo_prefix) + pool_fifo).c_str());
  } else {
    char buf[64];
    snprintf(buf, sizeof buf, "%d,%d", job_fds[0], job_fds[1]);
    announce_pool(buf);
  }
}

// The tokens left in the pool of which this invocation is the master, the
// implicit slot included. Nobody else writes any more: our fifo's
// descriptor is open for writing too, so its reads must not wait.
unsigned int count_pool_tokens() {
  close(job_fds[1]);
  if (pool_fifo != nullptr) fcntl(job_fds[0], F_SETFL, fcntl(job_fds[0], F_GETFL) | O_NONBLOCK);
  unsigned int tokens = 1;
  char tok;
  while (read(job_fds[0], &tok, 1) == 1) ++tokens;
  return tokens;
}

}  // namespace

void remove_pool_fifo() {
  if (pool_fifo != nullptr && getpid() == pool_fifo_owner) unlink(pool_fifo);
}

void jobserver_setup() {
  requested_style();
  if (jobserver_auth != nullptr && jobserver_auth->idx > 0) join_inherited_pool();
  if (job_slots > 1) create_pool();
}

void clean_jobserver(int status) {
  if (job_fds[0] != -1 && jobserver_tokens > 0) {
    if (status == 2) {
      // Don't starve the other invocations of the tree.
      for (; jobserver_tokens > 0; --jobserver_tokens)
        if (write_token(job_fds[1]) != 1) perror_with_name("write", "");
    } else {
      error(NILF, _("INTERNAL: Exiting with %u jobserver tokens (should be 0)!"), jobserver_tokens);
    }
  }

  if (master_job_slots) {
    unsigned int tokens = count_pool_tokens();
    if (tokens != master_job_slots)
      error(NILF, _("INTERNAL: Exiting with %u jobserver tokens available; should be %u!"), tokens,
            master_job_slots);
    close(job_fds[0]);
    job_fds[0] = job_fds[1] = -1;
    job_slots = default_job_slots;
    master_job_slots = 0;
    forget_own_announcement();
    remove_pool_fifo();
    free(pool_fifo);
    pool_fifo = nullptr;
  }
}

namespace {

void acquire_token(child *c) {
  for (;;) {
    DB(dbg_jobs, (_("Need a job token; we %shave children\n"), children ? "" : "don't "));
    if (jobserver_tokens == 0) return;

    if (job_rfd < 0) {
      DB(dbg_jobs, (_("Duplicate the job FD\n")));
      job_rfd = duplicate_read_end();
    }

    reap_children(0, 0);
    start_waiting_jobs();
    if (jobserver_tokens == 0) return;

    if (children == nullptr) fatal(NILF, _("INTERNAL: no children as we go to sleep on read\n"));

    int alarm_set = waiting_jobs != nullptr;
    set_child_handler_action_flags(1, alarm_set);
    char token;
    ssize_t got = read(job_rfd, &token, 1);
    int saved_errno = errno;
    set_child_handler_action_flags(0, alarm_set);

    if (got == 1) {
      DB(dbg_jobs, (_("Obtained token for child %p (%s).\n"), static_cast<void *>(c), c->file->name));
      return;
    }
    errno = saved_errno;
    if (errno == EBADF)
      DB(dbg_jobs, (_("Read returned EBADF.\n")));
    else if (errno != EINTR)
      pfatal_with_name(_("read jobs pipe"));
  }
}

void free_child(child *c) {
  if (jobserver_tokens == 0)
    fatal(NILF, _("INTERNAL: Freeing child %p (%s) but no tokens left!\n"), static_cast<void *>(c), c->file->name);

  // The last job holds the implicit slot and gives nothing back.
  if (job_fds[1] >= 0 && jobserver_tokens > 1) {
    if (write_token(job_fds[1]) != 1) pfatal_with_name(_("write jobserver"));
    DB(dbg_jobs, (_("Released token for child %p (%s).\n"), static_cast<void *>(c), c->file->name));
  }
  --jobserver_tokens;

  // The recipe is over: its block goes out now, even when a fatal signal
  // ends the run.
  if (c->output != nullptr) output_capture_release(c->output);

  // The signal handler may be reaping from inside malloc or free.
  if (handling_fatal_signal) return;
  if (build_trace_files != nullptr) note_job_end(c);

  if (c->command_lines != nullptr) {
    for (unsigned int i = 0; i < c->file->cmds->ncommand_lines; ++i) free(c->command_lines[i]);
    free(c->command_lines);
  }
  if (c->environment != nullptr) {
    for (char **e = c->environment; *e != nullptr; ++e) free(*e);
    free(c->environment);
  }
  free(c);
}

void child_error(const char *target_name, int exit_code, int exit_sig, int coredump, int ignored) {
  if (ignored && silent_flag) return;
  // Under a random --shuffle the seed goes with the failure, to replay it.
  char seed[32] = "";
  if (shuffle_mode == shuffle_kind::random) snprintf(seed, sizeof seed, " shuffle=%u", shuffle_seed);
  if (exit_sig != 0)
    error(NILF, _("*** [%s] %s%s%s"), target_name, strsignal(exit_sig), coredump ? _(" (core dumped)") : "", seed);
  else if (ignored)
    error(NILF, _("[%s] Error %d (ignored)"), target_name, exit_code);
  else
    error(NILF, _("*** [%s] Error %d%s"), target_name, exit_code, seed);
}

int job_next_command(child *c) {
  while (c->command_ptr == nullptr || *c->command_ptr == '\0') {
    if (c->command_line == c->file->cmds->ncommand_lines) {
      c->command_ptr = nullptr;
      return 0;
    }
    c->command_ptr = c->command_lines[c->command_line++];
  }
  return 1;
}

// The outcome of trying the current command line of a child.
enum class command_outcome { started, finished, skipped };

// The children's standard input when they may not have the real one: a
// pipe with nobody writing, so reads see end-of-file.
int bad_stdin = -1;

bool is_null_command(char **argv) {
  return argv[1] != nullptr && argv[2] != nullptr && argv[3] == nullptr && is_bourne_compatible_shell(argv[0]) &&
         (strcmp(argv[1], "-c") == 0 || strcmp(argv[1], "-ec") == 0) && strcmp(argv[2], ":") == 0;
}

// Takes the @, + and - prefixes off the command text at P into *flagsp and
// C's noerror; returns where the command itself starts.
char *strip_command_prefixes(child *c, char *p, int *flagsp) {
  for (;; ++p) {
    if (*p == '@')
      *flagsp |= line_silent;
    else if (*p == '+')
      *flagsp |= line_recurse;
    else if (*p == '-')
      c->noerror = 1;
    else if (!ISBLANK(*p))
      break;
  }
  return p;
}

void echo_command(const char *p, int flags) {
  if (just_print_flag || trace_flag || !((flags & line_silent) || silent_flag))
    message(0, "%s", p);
  else
    message(0, nullptr);
}

void prepare_child(child *c) {
  fflush(stdout);
  fflush(stderr);
  if (bad_stdin == -1) {
    int pd[2];
    if (pipe(pd) == 0) {
      close(pd[1]);
      fcntl(pd[0], F_SETFD, FD_CLOEXEC);
      bad_stdin = above_std_streams(pd[0]);
    }
  }
  c->good_stdin = !good_stdin_used;
  if (c->good_stdin) good_stdin_used = 1;
  c->deleted = 0;
  if (c->environment == nullptr) c->environment = target_environment(c->file);
}

// The descriptors of a job's child: standard input unless it may have the
// real one, the job-slot pipe only for recursive invocations, and the
// capture OC, when not null, for standard output and standard error.
void set_job_descriptors(const child *c, int flags, const output_capture *oc, child_start *how) {
  if (!c->good_stdin) how->dup_onto(bad_stdin, 0);
  if (!(flags & line_recurse)) {
    how->close_fd(job_fds[0]);
    how->close_fd(job_fds[1]);
  }
  how->close_fd(job_rfd);
  if (oc != nullptr) {
    how->dup_onto(oc->out_fd, 1);
    how->dup_onto(oc->err_fd, 2);
  }
}

// Starts the process for ARGV, which is freed either way; OC is where its
// output goes under -O, null for the terminal.
command_outcome fork_command(child *c, char **argv, int flags, output_capture *oc) {
  file *f = c->file;
  block_sigs();
  c->remote = 0;
  child_start how;
  how.argv = argv;
  how.envp = c->environment;
  how.unblock_signals = true;
  how.restore_stack_limit = true;
  set_job_descriptors(c, flags, oc, &how);
  pid_t pid;
  {
    // A command that cannot be run is reported in the job's block.
    output_scope scope(oc);
    pid = start_child(how);
  }
  if (pid < 0) {
    unblock_sigs();
    perror_with_name("vfork", "");
    free_argv(argv);
    f->update_status = 2;
    notice_finished_file(f);
    return command_outcome::finished;
  }
  c->pid = pid;
  ++job_counter;
  set_command_state(f, cs_running);
  free_argv(argv);
  return command_outcome::started;
}

// Where the output of C's line with FLAGS goes under -O: its capture, or
// the terminal (null). A sub-make's line keeps its terminal unless whole
// sub-makes are kept together; what the recipe captured before it goes out
// first, to stay in order.
output_capture *line_capture(child *c, int flags) {
  if (!output_sync_active) return nullptr;
  if ((flags & line_recurse) && output_sync != output_sync_type::recurse) {
    if (c->output != nullptr) output_dump(c->output);
    return nullptr;
  }
  if (c->output == nullptr) c->output = output_capture_acquire();
  return c->output;
}

command_outcome start_one_command(child *c) {
  file *f = c->file;
  unsigned int line = c->command_line - 1;
  int flags = f->command_flags | f->cmds->lines_flags[line];
  c->noerror = (flags & line_noerror) != 0;
  char *p = strip_command_prefixes(c, c->command_ptr, &flags);
  f->cmds->lines_flags[line] |= char(flags & line_recurse);

  char *end = nullptr;
  char **argv = construct_command_argv(p, &end, f, f->cmds->lines_flags[line], &c->sh_batch_file);
  if (end == nullptr) {
    c->command_ptr = nullptr;
  } else {
    *end = '\0';
    c->command_ptr = end + 1;
  }

  if (question_flag && argv != nullptr && !(flags & line_recurse)) {
    free_argv(argv);
    f->update_status = 1;
    notice_finished_file(f);
    return command_outcome::finished;
  }
  if (touch_flag && !(flags & line_recurse)) {
    free_argv(argv);
    return command_outcome::skipped;
  }
  if (argv == nullptr) return command_outcome::skipped;

  output_capture *oc = line_capture(c, flags);
  {
    output_scope scope(oc);
    echo_command(p, flags);
  }
  if (compile_commands_files != nullptr) record_compile_commands(f, p);
  ++commands_started;
  if (is_null_command(argv) || (just_print_flag && !(flags & line_recurse))) {
    free_argv(argv);
    return command_outcome::skipped;
  }

  prepare_child(c);
  return fork_command(c, argv, flags, oc);
}

// Returns with the fatal signals blocked when a process was started.
void start_job_command(child *c) {
  for (;;) {
    if (c->command_ptr != nullptr) {
      command_outcome outcome = start_one_command(c);
      if (outcome != command_outcome::skipped) return;
    }
    if (!job_next_command(c)) {
      // Every line was empty or needed no running: the recipe counts as run.
      set_command_state(c->file, cs_running);
      c->file->update_status = 0;
      notice_finished_file(c->file);
      return;
    }
  }
}

int start_waiting_job(child *c) {
  file *f = c->file;
  c->remote = start_remote_job_p(1);

  if (job_slots_used > 0 && load_too_high()) {
    set_command_state(f, cs_running);
    c->next = waiting_jobs;
    waiting_jobs = c;
    return 0;
  }

  start_job_command(c);
  switch (f->command_state) {
    case cs_running:
      c->next = children;
      DB(dbg_jobs, (_("Putting child %p (%s) PID %s%s on the chain.\n"), static_cast<void *>(c), f->name,
                    pid2str(c->pid), ""));
      children = c;
      ++job_slots_used;
      unblock_sigs();
      break;
    case cs_not_started:
      f->update_status = 0;
      notice_finished_file(f);
      free_child(c);
      break;
    case cs_finished:
      // start_job_command has reported the outcome already; reporting it
      // again would touch or count the target twice.
      free_child(c);
      break;
    default:
      break;
  }
  return 1;
}

// A backslash-newline inside a variable or function reference would reach
// the expansion as part of a name or argument; fold it into one space.
void fold_reference_continuations(char *line) {
  char *in = line, *out = line;
  while (*in != '\0') {
    if (*in != '$' || (in[1] != '(' && in[1] != '{')) {
      *out++ = *in++;
      continue;
    }
    const char open = in[1], close = open == '(' ? ')' : '}';
    *out++ = *in++;
    *out++ = *in++;
    char *ref_start = out;
    int nested = 0;
    while (*in != '\0') {
      if (*in == open) {
        ++nested;
      } else if (*in == close) {
        if (nested-- == 0) break;
      } else if (*in == '\\' && in[1] == '\n') {
        int backslashes = 0;
        for (char *q = out; q > ref_start && q[-1] == '\\'; --q) ++backslashes;
        if (backslashes % 2 == 0) {
          while (out > ref_start && ISBLANK(out[-1])) --out;
          in += 2;
          while (ISBLANK(*in)) ++in;
          *out++ = ' ';
          continue;
        }
      }
      *out++ = *in++;
    }
    if (*in == close) *out++ = *in++;
  }
  *out = '\0';
}

}  // namespace

// ---------------------------------------------------------------------------
// Starting and reaping

void new_job(file *f) {
  start_waiting_jobs();
  reap_children(0, 0);

  commands *cmds = f->cmds;
  chop_commands(cmds);

  auto **lines = static_cast<char **>(xmalloc(cmds->ncommand_lines * sizeof(char *)));
  for (unsigned int i = 0; i < cmds->ncommand_lines; ++i) {
    fold_reference_continuations(cmds->command_lines[i]);
    lines[i] = allocated_variable_expand_for_file(cmds->command_lines[i], f);
  }

  auto *c = static_cast<child *>(xcalloc(sizeof(child)));
  c->file = f;
  c->command_lines = lines;
  c->dontcare = f->dontcare;
  job_next_command(c);

  if (job_slots != 0) {
    while (job_slots_used == job_slots) reap_children(1, 0);
  } else if (job_fds[0] >= 0) {
    acquire_token(c);
  }
  ++jobserver_tokens;
  if (build_trace_files != nullptr) note_job_start(c);

  if (cmds->fileinfo.filenm != nullptr)
    DB(dbg_basic, (_("Invoking recipe from %s:%lu to update target `%s'.\n"), cmds->fileinfo.filenm,
                   cmds->fileinfo.lineno, f->name));
  else
    DB(dbg_basic, (_("Invoking builtin recipe to update target `%s'.\n"), f->name));
  if (trace_flag) {
    // Under -O the reason stays with the output of the recipe it explains.
    output_scope scope(line_capture(c, 0));
    trace_recipe_reason(f);
  }

  start_waiting_job(c);

  if (job_slots == 1 || not_parallel)
    while (f->command_state == cs_running) reap_children(1, 0);
}

void start_waiting_jobs() {
  while (waiting_jobs != nullptr) {
    reap_children(0, 0);
    child *c = waiting_jobs;
    waiting_jobs = c->next;
    if (!start_waiting_job(c)) break;
  }
}

namespace {

int delete_on_error_target() {
  static int delete_on_error = -1;
  if (delete_on_error == -1) {
    file *f = lookup_file(".DELETE_ON_ERROR");
    delete_on_error = f != nullptr && f->is_target;
  }
  return delete_on_error;
}

// A process the main loop has collected but not yet settled. A fatal
// signal coming in between finds it here; otherwise the handler would only
// learn that nothing is left to wait for, and the recipe's end ("*** [a]
// Interrupt") would go unreported.
pid_t collected_pid = 0;
int collected_status = 0;

// The main loop first sees a process end without collecting it, so that a
// fatal signal arriving meanwhile lets the handler collect it itself; it is
// collected with the fatal signals held off, and its status kept above.
pid_t collect_child(int block, int *status) {
  siginfo_t si{};
  int r;
  do r = waitid(P_ALL, 0, &si, WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
  while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  if (si.si_pid == 0) return 0;
  sigset_t mask;
  sigprocmask(SIG_BLOCK, &fatal_signal_set, &mask);
  pid_t pid;
  do pid = waitpid(si.si_pid, status, 0);
  while (pid < 0 && errno == EINTR);
  int saved_errno = errno;
  if (pid > 0) {
    collected_pid = pid;
    collected_status = *status;
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  errno = saved_errno;
  return pid;
}

pid_t wait_for_child(int block, int *status) {
  pid_t pid;
  if (!handling_fatal_signal) {
    pid = collect_child(block, status);
  } else if (collected_pid > 0) {
    pid = collected_pid;
    *status = collected_status;
  } else if (block) {
    do pid = wait(status);
    while (pid < 0 && errno == EINTR);
  } else {
    do pid = waitpid(-1, status, WNOHANG);
    while (pid < 0 && errno == EINTR);
  }
  // From here on the caller deals with it.
  collected_pid = 0;
  // A fatal signal can arrive just after the main loop's wait collected the
  // last process but before its record was unlinked: nothing is left to
  // wait for, and the handler must still end the run by the signal.
  if (pid < 0 && errno == ECHILD && handling_fatal_signal) return -1;
  if (pid < 0) pfatal_with_name("wait");
  return pid;
}

void print_live_children() {
  for (child *c = children; c != nullptr; c = c->next)
    DB(dbg_jobs, (_("Live child %p (%s) PID %s %s\n"), static_cast<void *>(c), c->file->name, pid2str(c->pid), ""));
}

// The process is about to die by its signal; the records only need to stop
// counting as running, and give their slots back to the pool, which other
// invocations of the tree may go on using. Their processes have ended, so
// what they captured is complete: it goes out first.
void forget_children() {
  for (child *c = children; c != nullptr; c = c->next)
    if (c->output != nullptr) output_dump(c->output);
  block_sigs();
  child *c = children;
  children = nullptr;
  job_slots_used = 0;
  unblock_sigs();
  while (c != nullptr) {
    child *next = c->next;
    free_child(c);
    c = next;
  }
}

// How a waited-for process ended.
struct child_exit {
  int exit_code;
  int exit_sig;
  int coredump;
  explicit child_exit(int status)
      : exit_code(WIFEXITED(status) ? WEXITSTATUS(status) : 0),
        exit_sig(WIFSIGNALED(status) ? WTERMSIG(status) : 0),
        coredump(WIFSIGNALED(status) ? WCOREDUMP(status) != 0 : 0) {}
};

child *find_child(pid_t pid, child **lastcp) {
  child *c = children;
  while (c != nullptr && c->pid != pid) {
    *lastcp = c;
    c = c->next;
  }
  return c;
}

// Records the end of C's current command line and starts its next one.
// Returns false while C's recipe goes on running; clears *child_failedp
// when the failure is ignored.
bool settle_child(child *c, const child_exit &ex, int *child_failedp) {
  file *f = c->file;
  // Set when the recipe ended inside start_job_command, which has then
  // reported the outcome itself; a second report would touch or count
  // the target twice.
  bool noticed = false;
  // What is said about the job belongs to its block.
  output_scope scope(c->output);
  if (*child_failedp && !c->noerror && !ignore_errors_flag) {
    if (!c->dontcare) child_error(f->name, ex.exit_code, ex.exit_sig, ex.coredump, 0);
    f->update_status = 2;
    if (ex.exit_sig != 0 || delete_on_error_target()) delete_child_targets(c);
  } else {
    if (*child_failedp) {
      child_error(f->name, ex.exit_code, ex.exit_sig, ex.coredump, 1);
      *child_failedp = 0;
    }
    if (output_sync == output_sync_type::line && c->output != nullptr) output_dump(c->output);
    if (job_next_command(c)) {
      if (handling_fatal_signal) {
        f->update_status = 2;
      } else {
        c->remote = start_remote_job_p(0);
        start_job_command(c);
        unblock_sigs();
        if (f->command_state == cs_running) return false;
        noticed = true;
      }
      if (f->update_status != 0) delete_child_targets(c);
    } else {
      f->update_status = 0;
    }
  }

  if (!handling_fatal_signal && !noticed) notice_finished_file(f);
  return true;
}

void unlink_child(child *c, child *lastc) {
  DB(dbg_jobs, (_("Removing child %p PID %s%s from chain.\n"), static_cast<void *>(c), pid2str(c->pid), ""));
  block_sigs();
  if (job_slots_used > 0) --job_slots_used;
  if (lastc == nullptr)
    children = c->next;
  else
    lastc->next = c->next;
  unblock_sigs();
  // Giving the token back may block on a busy pipe, which a fatal signal
  // must still be able to interrupt.
  free_child(c);
}

}  // namespace

void reap_children(int block, int err) {
  static int printed = 0;

  while (children != nullptr || shell_function_pid != 0) {
    if (err && block) {
      fflush(stdout);
      if (!printed) error(NILF, _("*** Waiting for unfinished jobs...."));
      printed = 1;
    }
    if (ISDB(dbg_jobs)) print_live_children();

    int status = 0;
    pid_t pid = wait_for_child(block, &status);
    if (pid == 0) break;
    if (pid < 0) {
      // No process is left: those still listed have ended, collected by the
      // main loop's wait just before the signal came.
      if (delete_targets_when_reaped)
        for (child *c = children; c != nullptr; c = c->next) delete_child_targets(c);
      forget_children();
      break;
    }

    const child_exit ex(status);
    if (job_counter > 0) --job_counter;
    if (shell_function_pid != 0 && pid == shell_function_pid) {
      shell_function_completed = WIFEXITED(status) && ex.exit_code == 127 ? -1 : 1;
      shell_function_status = status;
      return;
    }

    int child_failed = ex.exit_sig != 0 || ex.exit_code != 0;
    child *lastc = nullptr;
    child *c = find_child(pid, &lastc);
    if (c == nullptr) continue;

    DB(dbg_jobs, (child_failed ? _("Reaping losing child %p PID %s %s\n") : _("Reaping winning child %p PID %s %s\n"),
                  static_cast<void *>(c), pid2str(c->pid), ""));
    if (c->good_stdin) good_stdin_used = 0;
    int dontcare = c->dontcare;
    if (!settle_child(c, ex, &child_failed)) continue;
    if (delete_targets_when_reaped) delete_child_targets(c);
    unlink_child(c, lastc);

    if (!err && child_failed && !dontcare && !keep_going_flag && !handling_fatal_signal) die(2);

    // One child finished; collect only what else has already ended.
    block = 0;
  }
}

// ---------------------------------------------------------------------------
// Running a command
//
// Children are created with vfork: its cost does not grow with the memory
// of this process, where fork's copy of the page tables does. The child
// shares our memory until it execs, so between the two it only makes
// system calls on data prepared here; what it found out goes back through
// an exec_failure the parent reads once the child has exec'ed or exited,
// and the parent prints the message the child could not.

namespace {

// Failures of execve that send the search on to the next element of PATH.
bool search_goes_on(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ESTALE:
    case ENODEV:
    case ETIMEDOUT:
    case ELOOP:
    case ENAMETOOLONG:
      return true;
    default:
      return false;
  }
}

// The value of NAME in the environment ENVP, or null.
const char *env_value(char **envp, std::string_view name) {
  for (char **e = envp; *e != nullptr; ++e)
    if (strncmp(*e, name.data(), name.size()) == 0 && (*e)[name.size()] == '=') return *e + name.size() + 1;
  return nullptr;
}

const char *search_path(char **envp) {
  const char *path = env_value(envp, "PATH");
  return path != nullptr ? path : "/bin:/usr/bin";
}

// Where the search for a program goes on, and what it has met so far.
struct search_state {
  const char *next;  // the next element of PATH to try; null: none left
  bool denied;       // some candidate existed but could not be run
};

// DIR (LEN bytes; empty means the current directory) joined with NAME into
// BUF of PATH_MAX bytes; false when it does not fit.
bool join_candidate(char *buf, const char *dir, size_t len, const char *name) {
  size_t nlen = strlen(name);
  size_t total = (len != 0 ? len + 1 : 0) + nlen;
  if (total >= PATH_MAX) return false;
  if (len != 0) {
    memcpy(buf, dir, len);
    buf[len] = '/';
    ++len;
  }
  memcpy(buf + len, name, nlen + 1);
  return true;
}

// Calls TRY(candidate) for each element of PATH from S->next on, until it
// returns a failure that ends the search (returned) or the path is done
// (ENOENT or EACCES). Candidates too long for a path fail as execve would.
template <typename Try>
int walk_path(search_state *s, const char *name, char *buf, Try try_candidate) {
  while (s->next != nullptr) {
    const char *dir = s->next;
    const char *colon = strchr(dir, ':');
    size_t len = colon != nullptr ? size_t(colon - dir) : strlen(dir);
    int err = join_candidate(buf, dir, len, name) ? try_candidate(buf) : ENAMETOOLONG;
    if (err == EACCES)
      s->denied = true;
    else if (!search_goes_on(err))
      return err;
    s->next = colon != nullptr ? colon + 1 : nullptr;
  }
  return s->denied ? EACCES : ENOENT;
}

// The parent's part of the search: the elements of PATH in which NAME
// surely cannot be run are passed over here, where a failed look-up costs
// no process. The child goes on from the first element that may hold it.
search_state first_candidate(const char *name, const char *path) {
  search_state s{path, false};
  char buf[PATH_MAX];
  walk_path(&s, name, buf, [](const char *file) { return access(file, X_OK) == 0 ? 0 : errno; });
  return s;
}

// execve of NAME with its arguments, searching PATH from S when NAME has
// no slash. Returns only on failure: the error, with FOUND (PATH_MAX bytes)
// naming the file that could not run.
int exec_searching(const char *name, char **argv, char **envp, search_state s, char *found) {
  if (*name == '\0') return ENOENT;
  if (strchr(name, '/') != nullptr) {
    size_t len = strlen(name);
    if (len >= PATH_MAX) return ENAMETOOLONG;
    memcpy(found, name, len + 1);
    execve(name, argv, envp);
    return errno;
  }
  return walk_path(&s, name, found, [&](const char *file) {
    execve(file, argv, envp);
    return errno;
  });
}

// Why a program could not be run, as the parent reports it.
struct exec_failure {
  int err = 0;            // 0: nothing failed (yet)
  bool of_shell = false;  // the SHELL given a script without "#!" failed
};

// Everything the child needs, prepared before the process is created.
struct exec_plan {
  char **argv;
  char **envp;
  search_state search;
  const char *shell;   // for a file that is no program: run it as a script
  char **shell_argv;   // shell, the file found, then argv[1...]
};

exec_plan make_exec_plan(char **argv, char **envp, std::vector<char *> *shell_argv) {
  exec_plan plan{argv, envp, {nullptr, false}, env_value(envp, "SHELL"), nullptr};
  if (plan.shell == nullptr) plan.shell = bin_sh;
  if (strchr(argv[0], '/') == nullptr && argv[0][0] != '\0')
    plan.search = first_candidate(argv[0], search_path(envp));
  shell_argv->assign(1, const_cast<char *>(plan.shell));
  shell_argv->push_back(nullptr);  // the file found, filled in by the child
  for (char **a = argv + 1; *a != nullptr; ++a) shell_argv->push_back(*a);
  shell_argv->push_back(nullptr);
  plan.shell_argv = shell_argv->data();
  return plan;
}

// Runs the plan; returns only when no program could be run.
exec_failure exec_plan_run(const exec_plan &plan) {
  char found[PATH_MAX];
  exec_failure f;
  f.err = exec_searching(plan.argv[0], plan.argv, plan.envp, plan.search, found);
  if (f.err != ENOEXEC) return f;
  // Not a binary: the file found runs as a script of the SHELL, named by
  // its path since the shell itself might not look in PATH.
  plan.shell_argv[1] = found;
  char shell_found[PATH_MAX];
  f.err = exec_searching(plan.shell, plan.shell_argv, plan.envp, {search_path(plan.envp), false}, shell_found);
  f.of_shell = true;
  return f;
}

void report_exec_failure(const exec_failure &f, const char *program, const char *shell) {
  errno = f.err;
  if (f.of_shell) {
    if (f.err == ENOENT)
      error(NILF, _("%s: Shell program not found"), shell);
    else
      perror_with_name("execvp: ", shell);
  } else if (f.err == ENOENT) {
    error(NILF, _("%s: Command not found"), program);
  } else {
    perror_with_name("execvp: ", program);
  }
}

// The child's side, between vfork and the exec: system calls only, on
// memory prepared by the parent; the only thing written is *FAILED.
[[noreturn]] void child_side(const child_start &how, const exec_plan &plan, const sigset_t &mask,
                             volatile exec_failure *failed) {
  // A signal arriving before the exec must not run our handlers, here in
  // memory shared with the parent; ignored signals stay ignored.
  for (int sig = 1; sig < NSIG; ++sig)
    if (sigismember(&fatal_signal_set, sig) == 1 || sig == SIGCHLD || sig == SIGALRM || sig == SIGUSR1)
      signal(sig, SIG_DFL);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  for (unsigned int i = 0; i < how.n_fd_actions; ++i) {
    const child_start::fd_action &a = how.fd_actions[i];
    if (a.op == child_start::fd_op::dup_onto)
      dup2(a.fd, a.target);
    else
      close(a.fd);
  }
  if (how.restore_stack_limit && stack_limit.rlim_cur != 0) setrlimit(RLIMIT_STACK, &stack_limit);
  exec_failure f = exec_plan_run(plan);
  failed->err = f.err;
  failed->of_shell = f.of_shell;
  _exit(127);
}

}  // namespace

void child_start::dup_onto(int fd, int target) {
  if (fd == target || fd < 0) return;
  if (n_fd_actions == max_fd_actions) abort();  // a caller wants more than the table holds
  fd_actions[n_fd_actions++] = {fd_op::dup_onto, fd, target};
}

void child_start::close_fd(int fd) {
  if (fd < 0) return;
  if (n_fd_actions == max_fd_actions) abort();
  fd_actions[n_fd_actions++] = {fd_op::close, fd, -1};
}

unsigned long children_started = 0;

pid_t start_child(const child_start &how) {
  ++children_started;
  prefetch_forget();
  std::vector<char *> shell_argv;
  const exec_plan plan = make_exec_plan(how.argv, how.envp, &shell_argv);

  // Every signal waits while the child shares our memory; the child starts
  // with no signal blocked, or with the mask of the caller.
  sigset_t all, caller_mask;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &caller_mask);
  sigset_t child_mask = caller_mask;
  if (how.unblock_signals && !handling_fatal_signal) sigemptyset(&child_mask);

  volatile exec_failure failed;
  pid_t pid = vfork();
  if (pid == 0) child_side(how, plan, child_mask, &failed);
  int saved_errno = errno;
  sigprocmask(SIG_SETMASK, &caller_mask, nullptr);
  if (pid < 0) {
    errno = saved_errno;
    return pid;
  }
  // The child has exec'ed or exited by now; if it exited, it could not run
  // anything, and says so through us.
  if (failed.err != 0) report_exec_failure({failed.err, failed.of_shell}, how.argv[0], plan.shell);
  return pid;
}

void exec_command(char **argv, char **envp) {
  std::vector<char *> shell_argv;
  const exec_plan plan = make_exec_plan(argv, envp, &shell_argv);
  const exec_failure f = exec_plan_run(plan);
  report_exec_failure(f, argv[0], plan.shell);
  _exit(127);
}

// ---------------------------------------------------------------------------
// Command splitting

int is_bourne_compatible_shell(const char *path) {
  static constexpr std::string_view names[] = {"sh", "bash", "ksh", "rksh", "zsh", "ash", "dash"};
  const char *base = path;
  for (const char *p = path; *p != '\0'; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  for (std::string_view n : names)
    if (n == base) return 1;
  return 0;
}

namespace {

constexpr const char sh_chars[] = "#;\"*?[]&|<>(){}$`^~!";
constexpr const char *sh_cmds[] = {".",     ":",      "break",  "case",     "cd",   "continue", "eval",
                                   "exec",  "exit",   "export", "for",      "if",   "login",    "logout",
                                   "read",  "readonly", "set",  "shift",    "switch", "test",   "times",
                                   "trap",  "ulimit", "umask",  "unset",    "wait", "while"};

bool is_sh_char(char c) { return c != '\0' && strchr(sh_chars, c) != nullptr; }

bool is_sh_cmd(const char *word) {
  for (const char *cmd : sh_cmds)
    if (strcmp(cmd, word) == 0) return true;
  return false;
}

bool only_blanks_and_newlines(const char *s) {
  for (; *s != '\0'; ++s)
    if (*s != ' ' && *s != '\t' && *s != '\n') return false;
  return true;
}

// Split the line into words the way the shell would, or fail (returning
// false) when it needs the shell. On success *result is the vector, or
// null for an empty command.
bool split_directly(char *line, char **restp, char ***result) {
  size_t len = strlen(line);
  auto **argv = static_cast<char **>(xmalloc(unsigned((len + 1) * sizeof(char *))));
  char *ap = static_cast<char *>(xmalloc(unsigned(len + 1)));
  argv[0] = ap;
  unsigned int i = 0;
  bool instring = false, word_has_equals = false, seen_nonequals = false, empty_quoted = false;

  auto give_up = [&] {
    free(argv[0]);
    free(argv);
    if (restp != nullptr) *restp = nullptr;
    return false;
  };

  char *p = line;
  for (; *p != '\0'; ++p) {
    if (instring) {
      if (*p == '\'') {
        instring = false;
        if (ap == argv[i]) empty_quoted = true;
      } else if (*p == '\\' && p[1] == '\n') {
        *ap++ = *p++;
        *ap++ = *p;
      } else if (*p == '\n' && restp != nullptr) {
        *restp = p;
        break;
      } else {
        *ap++ = *p;
      }
      continue;
    }

    if (is_sh_char(*p) || (one_shell && *p == '\n')) return give_up();

    switch (*p) {
      case '=':
        // Leading assignment words belong to the shell.
        if (!seen_nonequals) return give_up();
        word_has_equals = true;
        *ap++ = '=';
        break;
      case '\\':
        if (p[1] == '\n') {
          ++p;
          if (ap == argv[i])
            while (ISBLANK(p[1])) ++p;
        } else if (p[1] != '\0') {
          *ap++ = *++p;
        }
        break;
      case '\'':
        instring = true;
        break;
      case '\n':
        if (restp != nullptr) {
          *restp = p;
          goto end_of_line;
        }
        *ap++ = '\n';
        break;
      case ' ':
      case '\t':
        *ap++ = '\0';
        argv[++i] = ap;
        empty_quoted = false;
        seen_nonequals |= !word_has_equals;
        if (word_has_equals && !seen_nonequals) return give_up();
        word_has_equals = false;
        if (i == 1 && is_sh_cmd(argv[0])) return give_up();
        while (ISBLANK(p[1])) ++p;
        break;
      default:
        *ap++ = *p;
        break;
    }
  }
end_of_line:
  if (instring) return give_up();
  *ap = '\0';
  if (*argv[i] != '\0' || empty_quoted) ++i;
  argv[i] = nullptr;
  if (i == 1 && is_sh_cmd(argv[0])) return give_up();
  if (i == 0) {
    free(argv[0]);
    free(argv);
    *result = nullptr;
  } else {
    *result = argv;
  }
  return true;
}

// Strip blanks and recipe prefixes at the start of every logical line, so
// that one shell script can be made of all the recipe lines.
void strip_logical_line_prefixes(char *line) {
  char *in = line, *out = line;
  bool at_start = true;
  while (*in != '\0') {
    if (at_start) {
      while (ISBLANK(*in) || *in == '-' || *in == '@' || *in == '+') ++in;
      at_start = false;
      continue;
    }
    if (*in == '\n') {
      int backslashes = 0;
      for (char *q = out; q > line && q[-1] == '\\'; --q) ++backslashes;
      at_start = backslashes % 2 == 0;
    }
    *out++ = *in++;
  }
  *out = '\0';
}

char **one_shell_argv(char *line, const char *shell, const char *shellflags) {
  if (is_bourne_compatible_shell(shell)) strip_logical_line_prefixes(line);
  // One block, like the direct split, so callers free it the same way.
  size_t sl = strlen(shell) + 1, fl = strlen(shellflags) + 1, ll = strlen(line) + 1;
  auto **argv = static_cast<char **>(xmalloc(4 * sizeof(char *)));
  char *block = static_cast<char *>(xmalloc(unsigned(sl + fl + ll)));
  argv[0] = static_cast<char *>(memcpy(block, shell, sl));
  argv[1] = static_cast<char *>(memcpy(block + sl, shellflags, fl));
  argv[2] = static_cast<char *>(memcpy(block + sl + fl, line, ll));
  argv[3] = nullptr;
  return argv;
}

char **shell_argv(char *line, char **restp, const char *shell, const char *shellflags) {
  if (one_shell) return one_shell_argv(line, shell, shellflags);

  size_t shell_len = strlen(shell), flags_len = strlen(shellflags);
  char *text = static_cast<char *>(xmalloc(unsigned(shell_len + flags_len + 2 + 2 * strlen(line) + 2)));
  char *ap = text;
  memcpy(ap, shell, shell_len);
  ap += shell_len;
  *ap++ = ' ';
  memcpy(ap, shellflags, flags_len);
  ap += flags_len;
  *ap++ = ' ';
  char *command_start = ap;

  for (char *p = line; *p != '\0'; ++p) {
    if (restp != nullptr && *p == '\n') {
      *restp = p;
      break;
    }
    if (*p == '\\' && p[1] == '\n') {
      // Doubled, so that the pair itself reaches the shell.
      *ap++ = '\\';
      *ap++ = '\\';
      *ap++ = '\n';
      ++p;
      continue;
    }
    if (*p == '\\' || *p == '\'' || *p == '"' || ISSPACE(*p) || is_sh_char(*p)) *ap++ = '\\';
    *ap++ = *p;
  }
  if (ap == command_start) {
    free(text);
    return nullptr;
  }
  *ap = '\0';

  char **argv = construct_command_argv_internal(text, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  free(text);
  return argv;
}

}  // namespace

char **construct_command_argv_internal(char *line, char **restp, const char *shell, const char *shellflags,
                                       const char *ifs, int, char **) {
  if (restp != nullptr) *restp = nullptr;
  while (ISBLANK(*line)) ++line;
  if (*line == '\0') return nullptr;

  if (shell == nullptr) shell = bin_sh;
  // An absent .SHELLFLAGS means its default.
  const char *flags_text = shellflags != nullptr ? shellflags : "-c";

  bool direct_ok = strcmp(shell, bin_sh) == 0 && (ifs == nullptr || only_blanks_and_newlines(ifs)) &&
                   (shellflags == nullptr || strcmp(shellflags, "-c") == 0 || strcmp(shellflags, "-ec") == 0);
  if (direct_ok) {
    char **argv = nullptr;  // set when the split succeeds; the optimiser cannot see it
    if (split_directly(line, restp, &argv)) return argv;
  }
  return shell_argv(line, restp, shell, flags_text);
}

char **construct_command_argv(char *line, char **restp, file *f, int cmd_flags, char **batch_file) {
  int save = warn_undefined_variables_flag;
  warn_undefined_variables_flag = 0;
  char *shell = allocated_variable_expand_for_file("$(SHELL)", f);
  char *shellflags = allocated_variable_expand_for_file("$(.SHELLFLAGS)", f);
  char *ifs = allocated_variable_expand_for_file("$(IFS)", f);
  warn_undefined_variables_flag = save;

  char **argv = construct_command_argv_internal(line, restp, shell, shellflags, ifs, cmd_flags, batch_file);
  free(shell);
  free(shellflags);
  free(ifs);
  return argv;
}
