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
  unsigned int remote : 1;
  unsigned int noerror : 1;
  unsigned int good_stdin : 1;
  unsigned int deleted : 1;
  unsigned int dontcare : 1;
};

extern child *children;
extern unsigned int job_slots_used;
extern unsigned int jobserver_tokens;
extern unsigned long job_counter;
extern int job_fds[2];
extern int job_rfd;

// ==== module: job
void new_job(file *f);
void reap_children(int block, int err);
void start_waiting_jobs();
char **construct_command_argv(char *line, char **restp, file *f, int cmd_flags, char **batch_file);
int is_bourne_compatible_shell(const char *path);
NORETURN void child_execute_job(int stdin_fd, int stdout_fd, char **argv, char **envp);
NORETURN void exec_command(char **argv, char **envp);
void child_handler(int sig);
void block_sigs();
void unblock_sigs();
void clean_jobserver(int status);
void jobserver_setup();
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
