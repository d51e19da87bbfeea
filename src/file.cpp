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

void init_hash_files() {}
void snap_deps() {}
void remove_intermediates(int sig) {}
void print_file_data_base() {}
void verify_file_data_base() {}
hash_table files{};
file *lookup_file(const char *name) { return nullptr; }
file *enter_file(const char *name) { return nullptr; }
void rehash_file(file *from_file, const char *to_hname) {}
void rename_file(file *from_file, const char *to_hname) {}
void set_command_state(file *f, cmd_state state) {}
void print_prereqs(const dep *deps) {}
dep *split_prereqs(char *p) { return nullptr; }
dep *enter_prereqs(dep *deps, const char *stem) { return nullptr; }
void expand_deps(file *f) {}
void set_intermediate(const void *item) {}
void reset_updating(const void *item) {}
file_timestamp file_timestamp_cons(const char *fname, time_t s, long ns) { return {}; }
file_timestamp file_timestamp_now(int *resolution) { return {}; }
void file_timestamp_sprintf(char *p, file_timestamp ts) {}
