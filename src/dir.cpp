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

void hash_init_directories() {}
int dir_file_exists_p(const char *dirname, const char *filename) { return {}; }
int file_exists_p(const char *name) { return {}; }
void file_impossible(const char *name) {}
int file_impossible_p(const char *name) { return {}; }
const char *dir_name(const char *dir) { return nullptr; }
void dir_setup_glob(void *glob_block) {}
void print_dir_data_base() {}
