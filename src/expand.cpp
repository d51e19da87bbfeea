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

char *variable_buffer{};
char *initialize_variable_output() { return nullptr; }
char *variable_buffer_output(char *ptr, const char *string, unsigned int length) { return nullptr; }
char *variable_expand_string(char *line, const char *string, long length) { return nullptr; }
char *variable_expand(const char *line) { return nullptr; }
char *variable_expand_for_file(const char *line, file *f) { return nullptr; }
char *allocated_variable_expand_for_file(const char *line, file *f) { return nullptr; }
char *expand_argument(const char *str, const char *end) { return nullptr; }
char *recursively_expand_for_file(variable *v, file *f) { return nullptr; }
char *reference_variable(char *o, const char *name, unsigned int length) { return nullptr; }
char *variable_append(const char *name, unsigned int length, const variable_set_list *set) { return nullptr; }
char *allocated_variable_append(const variable *v) { return nullptr; }
void install_variable_buffer(char **bufp, unsigned int *lenp) {}
void restore_variable_buffer(char *buf, unsigned int len) {}
