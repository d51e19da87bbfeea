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

void chop_commands(commands *cmds) {}
void set_file_variables(file *f) {}
void execute_file_commands(file *f) {}
void print_commands(const commands *cmds) {}
void delete_child_targets(child *c) {}
void fatal_error_signal(int sig) {}
unsigned long dep_hash_1(const void *key) { return {}; }
unsigned long dep_hash_2(const void *key) { return {}; }
int dep_hash_cmp(const void *x, const void *y) { return {}; }
