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

const floc *reading_file{};
const char **include_directories_list{};
dep *read_all_makefiles(const char **makefiles) { return nullptr; }
void eval_buffer(char *buffer) {}
void construct_include_path(const char **arg_dirs) {}
nameseq *parse_file_seq(char **stringp, unsigned int size, int stopchar, const char *prefix, int flags) { return nullptr; }
char *find_char_unquote(char *string, int stop1, int stop2, int blank, int ignorevars) { return nullptr; }
char *tilde_expand(const char *name) { return nullptr; }
