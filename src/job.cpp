// STUB: placeholder definitions until this module is written.
#include "make.h"
#include "hash.h"
#include "filedef.h"
#include "dep.h"
#include "variable.h"
#include "commands.h"
#include "job.h"
#include "rule.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"

child *children{};
unsigned int job_slots_used{};
unsigned int jobserver_tokens{};
unsigned long job_counter{};
int job_fds[2]{};
int job_rfd{};
void new_job(file *f) {}
void reap_children(int block, int err) {}
void start_waiting_jobs() {}
char **construct_command_argv(char *line, char **restp, file *f, int cmd_flags, char **batch_file) { return nullptr; }
int is_bourne_compatible_shell(const char *path) { return {}; }
NORETURN void child_execute_job(int stdin_fd, int stdout_fd, char **argv, char **envp) { abort(); }
NORETURN void exec_command(char **argv, char **envp) { abort(); }
void child_handler(int sig) {}
void block_sigs() {}
void unblock_sigs() {}
void clean_jobserver(int status) {}
void jobserver_setup() {}
