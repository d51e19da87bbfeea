// Remote execution hooks; nothing runs remotely.
#include "make.h"

// Answers the remote-execution hooks with no-ops, zero or failure; remote_status reports ECHILD,
// the wait(2) code for having no children left.
const char *remote_description = nullptr;

void remote_setup() {}
void remote_cleanup() {}
int start_remote_job_p(int) { return 0; }
int start_remote_job(char **, char **, int, int *, pid_t *, int *) { return -1; }

int remote_status(int *, int *, int *, int) {
  errno = ECHILD;
  return -1;
}

void block_remote_children() {}
void unblock_remote_children() {}
int remote_kill(pid_t, int) { return -1; }
