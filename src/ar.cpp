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

int ar_name(const char *name) { return {}; }
void ar_parse_name(const char *name, char **arname_p, char **memname_p) {}
time_t ar_member_date(const char *name) { return {}; }
int ar_touch(const char *name) { return {}; }
nameseq *ar_glob(const char *arname, const char *member_pattern, unsigned int size) { return nullptr; }
