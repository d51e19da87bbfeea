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

void hash_init_function_table() {}
int handle_function(char **op, const char **stringp) { return {}; }
char *subst_expand(char *o, const char *text, const char *subst, const char *replace, unsigned int slen, unsigned int rlen, int by_word) { return nullptr; }
char *patsubst_expand_pat(char *o, const char *text, const char *pattern, const char *replace, const char *pattern_percent, const char *replace_percent) { return nullptr; }
char *patsubst_expand(char *o, const char *text, char *pattern, char *replace) { return nullptr; }
int pattern_matches(const char *pattern, const char *percent, const char *str) { return {}; }
char *strip_whitespace(const char **begpp, const char **endpp) { return nullptr; }
char *find_percent(char *pattern) { return nullptr; }
const char *find_percent_cached(const char **string) { return nullptr; }
void fold_newlines(char *buffer, unsigned int *length) {}
char *abspath(const char *name, char *apath) { return nullptr; }
pid_t shell_function_pid{};
int shell_function_completed{};
