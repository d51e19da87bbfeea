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

long ar_scan(const char *archive, ar_member_func_t function, const void *arg) { return {}; }
int ar_name_equal(const char *name, const char *mem, int truncated) { return {}; }
int ar_member_touch(const char *arname, const char *memname) { return {}; }
