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

void construct_vpath_list(char *pattern, char *dirpath) {}
void build_vpath_lists() {}
const char *vpath_search(const char *file, file_timestamp *mtime_ptr, unsigned int *vpath_index, unsigned int *path_index) { return nullptr; }
int gpath_search(const char *file, unsigned int len) { return {}; }
void print_vpath_data_base() {}
