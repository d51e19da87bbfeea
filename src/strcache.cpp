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

void strcache_init() {}
void strcache_print_stats(const char *prefix) {}
int strcache_iscached(const char *str) { return {}; }
const char *strcache_add(const char *str) { return nullptr; }
const char *strcache_add_len(const char *str, unsigned int len) { return nullptr; }
int strcache_setbufsize(unsigned int size) { return {}; }
