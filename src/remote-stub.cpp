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

const char *remote_description{};
void remote_setup() {}
void remote_cleanup() {}
int start_remote_job_p(int first_p) { return {}; }
int start_remote_job(char **argv, char **envp, int stdin_fd, int *is_remote, pid_t *id_ptr, int *used_stdin) { return {}; }
int remote_status(int *exit_code_ptr, int *signal_ptr, int *coredump_ptr, int block) { return {}; }
void block_remote_children() {}
void unblock_remote_children() {}
int remote_kill(pid_t id, int sig) { return {}; }
