// Child processes running recipes, the job-slot pool and command splitting.
#pragma once

#include "make.h"

struct child {
  child *next;
  struct file *file;
  char **environment;
  char **command_lines;
  unsigned int command_line;
  char *command_ptr;
  pid_t pid;
  char *sh_batch_file;
  output_capture *output;  // under -O, once a line was captured
  unsigned int remote : 1;
  unsigned int noerror : 1;
  unsigned int good_stdin : 1;
  unsigned int deleted : 1;
  unsigned int dontcare : 1;
};

// How a child process starts: the program and environment, and what the
// child does before the exec. Descriptor actions run in the order given;
// this is the place for redirections and for descriptors a child must not
// inherit (descriptors marked close-on-exec need no action).
struct child_start {
  enum class fd_op : unsigned char { dup_onto, close };
  struct fd_action {
    fd_op op;
    int fd;
    int target;
  };
  static constexpr unsigned int max_fd_actions = 8;

  char **argv = nullptr;
  char **envp = nullptr;
  fd_action fd_actions[max_fd_actions]{};
  unsigned int n_fd_actions = 0;
  bool unblock_signals = false;      // start with no signal blocked, else with the caller's mask
  bool restore_stack_limit = false;  // the stack limit this program was started with

  void dup_onto(int fd, int target);  // dup2(fd, target); nothing when equal or fd < 0
  void close_fd(int fd);              // nothing when fd < 0
};

// Creates the child described by HOW, at a cost that does not depend on the
// memory of this process, and returns its pid, or -1 with errno set. A
// program that cannot be run is reported here; its child exits with 127.
pid_t start_child(const child_start &how);

extern child *children;
extern unsigned int job_slots_used;
extern unsigned int jobserver_tokens;
extern unsigned long job_counter;
// Counts the children (recipe lines and $(shell)) started: each may
// change the file system under any name.
extern unsigned long children_started;
extern int job_fds[2];
extern int job_rfd;

// ==== module: job
void new_job(file *f);
void reap_children(int block, int err);
void start_waiting_jobs();
char **construct_command_argv(char *line, char **restp, file *f, int cmd_flags, char **batch_file);
int is_bourne_compatible_shell(const char *path);
NORETURN void exec_command(char **argv, char **envp);
void child_handler(int sig);
void block_sigs();
void unblock_sigs();
void clean_jobserver(int status);
void jobserver_setup();
// Removes the named pipe of a fifo-style pool this process created; safe
// in a signal handler.
void remove_pool_fifo();
// The SIGCHLD handling: restartable system calls normally (set_handler 0),
// interruptible ones while a job token is awaited; with set_alarm also the
// one-second SIGALRM that retries jobs held back by the load limit. The main
// sequence installs the normal handling with (0, 0).
void set_child_handler_action_flags(int set_handler, int set_alarm);
void job_noop(int sig);
int load_too_high();
// Split one command line; shell, shellflags and ifs may be null (defaults).
char **construct_command_argv_internal(char *line, char **restp, const char *shell, const char *shellflags,
                                       const char *ifs, int flags, char **batch_file);
