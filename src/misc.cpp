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

void message(int prefix, const char *fmt, ...) {}
void error(const floc *flocp, const char *fmt, ...) {}
NORETURN void fatal(const floc *flocp, const char *fmt, ...) { abort(); }
void perror_with_name(const char *str, const char *name) {}
NORETURN void pfatal_with_name(const char *name) { abort(); }
void log_working_directory(int entering) {}
void *xmalloc(unsigned int size) { return nullptr; }
void *xcalloc(unsigned int size) { return nullptr; }
void *xrealloc(void *ptr, unsigned int size) { return nullptr; }
char *xstrdup(const char *str) { return nullptr; }
char *xstrndup(const char *str, unsigned int length) { return nullptr; }
const char *concat(unsigned int num, ...) { return nullptr; }
char *next_token(const char *s) { return nullptr; }
char *end_of_token(const char *s) { return nullptr; }
char *find_next_token(const char **ptr, unsigned int *lengthptr) { return nullptr; }
char *lindex(const char *s, const char *limit, int c) { return nullptr; }
void collapse_continuations(char *line) {}
void print_spaces(unsigned int n) {}
int alpha_compare(const void *v1, const void *v2) { return {}; }
dep *copy_dep_chain(const dep *d) { return nullptr; }
void free_dep_chain(dep *d) {}
void free_ns_chain(nameseq *n) {}
void user_access() {}
void make_access() {}
void child_access() {}
void close_stdout() {}
