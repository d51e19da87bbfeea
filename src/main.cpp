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

const char *program{};
char *directory_before_chdir{};
char *starting_directory{};
unsigned int makelevel{};
file *default_file{};
variable *default_goal_var{};
int rebuilding_makefiles{};
rlimit stack_limit{};
sigset_t fatal_signal_set{};
variable shell_var{};
int clock_skew_detected{};
stringlist *makefiles{};
stringlist *directories{};
stringlist *include_directories{};
stringlist *old_files{};
stringlist *new_files{};
stringlist *eval_strings{};
stringlist *jobserver_fds{};
stringlist *db_flags{};
stringlist *verbosity_flags{};
int always_make_set{};
int always_make_flag{};
int debug_flag{};
int env_overrides{};
int print_usage_flag{};
int ignore_errors_flag{};
unsigned int job_slots{};
unsigned int master_job_slots{};
int keep_going_flag{};
int default_keep_going_flag{};
double max_load_average{};
double default_load_average{};
int check_symlink_flag{};
int just_print_flag{};
int print_data_base_flag{};
int question_flag{};
int no_builtin_rules_flag{};
int no_builtin_variables_flag{};
int silent_flag{};
int touch_flag{};
int print_version_flag{};
int print_directory_flag{};
int inhibit_print_directory_flag{};
int warn_undefined_variables_flag{};
int db_level{};
int not_parallel{};
int posix_pedantic{};
int second_expansion{};
int one_shell{};
char cmd_prefix{};
const char *default_shell{};
NORETURN void die(int status) { abort(); }
void print_data_base() {}
const char *expand_command_line_file(const char *name) { return nullptr; }
FILE *open_tmpfile(char **name, const char *template_name) { return nullptr; }
void initialize_global_hash_tables() {}
void debug_signal_handler(int sig) {}
void decode_env_switches(const char *envar, unsigned int len) {}
const char *define_makeflags(int all, int makefile) { return nullptr; }
char *quote_for_env(char *out, const char *in) { return nullptr; }
void print_version() {}

#ifndef MAKE_UNIT_TEST
int main(int argc, char **argv, char **envp) { return 0; }
#endif
