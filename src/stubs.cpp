// Weak placeholder definitions: every module-owned name has one here so that
// the program links while modules are being written. A module's real
// definition overrides its placeholder; this file goes away when none is left.
#include "make.h"
#include "hash.h"
#include "filedef.h"
#include "dep.h"
#include "variable.h"
#include "commands.h"
#include "job.h"
#include "rule.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Supplies link-time fallbacks for the program's functions and globals, grouped by the module that
// owns them. The linker takes a strong definition over a weak one of the same symbol, so each
// entry yields by itself and needs no edit here. Functions do nothing and hand back null or zero,
// except the NORETURN ones, which abort; variables start zeroed. C++ symbol names carry parameter
// types, so a function must match its module's parameter list exactly: with a different one, both
// definitions link side by side and callers bind to whichever their header declares.
#define WEAK __attribute__((weak))

// misc
WEAK void message(int prefix, const char *fmt, ...) {}
// The text and its arguments are dropped but control returns to the caller, unlike fatal below,
// which must not come back.
WEAK void error(const floc *flocp, const char *fmt, ...) {}
// abort() keeps the NORETURN promise: returning from such a function is undefined behaviour.
// Callers build on it too, as allocate_buffer does when it uses its block right after the null
// test that calls fatal.
NORETURN WEAK void fatal(const floc *flocp, const char *fmt, ...) { abort(); }
WEAK void perror_with_name(const char *str, const char *name) {}
NORETURN WEAK void pfatal_with_name(const char *name) { abort(); }
WEAK void log_working_directory(int entering) {}
// Null is not a result the rule code tests for: create_pattern_rule writes through what it gets at
// once. That code can run only with the real allocators linked in.
WEAK void *xmalloc(unsigned int size) { return nullptr; }
WEAK void *xcalloc(unsigned int size) { return nullptr; }
WEAK void *xrealloc(void *ptr, unsigned int size) { return nullptr; }
WEAK char *xstrdup(const char *str) { return nullptr; }
WEAK char *xstrndup(const char *str, unsigned int length) { return nullptr; }
WEAK const char *concat(unsigned int num, ...) { return nullptr; }
WEAK char *next_token(const char *s) { return nullptr; }
WEAK char *end_of_token(const char *s) { return nullptr; }
// Neither the position nor the length is written, so a loop over tokens has to stop on the null
// result and not on either of them.
WEAK char *find_next_token(const char **ptr, unsigned int *lengthptr) { return nullptr; }
WEAK char *lindex(const char *s, const char *limit, int c) { return nullptr; }
WEAK void collapse_continuations(char *line) {}
WEAK void print_spaces(unsigned int n) {}
// The signature is the one qsort expects, and zero makes all elements compare equal.
WEAK int alpha_compare(const void *v1, const void *v2) { return {}; }
WEAK dep *copy_dep_chain(const dep *d) { return nullptr; }
// freerule hands a rule's prerequisite chain here, then frees the rule record itself.
WEAK void free_dep_chain(dep *d) {}
WEAK void free_ns_chain(nameseq *n) {}
WEAK void user_access() {}
WEAK void make_access() {}
WEAK void child_access() {}
WEAK void close_stdout() {}
// strcache
WEAK void strcache_init() {}
WEAK void strcache_print_stats(const char *prefix) {}
// Zero is the answer for a pointer outside the cache; strcache.cpp gives 1 for one inside its
// buffers.
WEAK int strcache_iscached(const char *str) { return {}; }
WEAK const char *strcache_add(const char *str) { return nullptr; }
WEAK const char *strcache_add_len(const char *str, unsigned int len) { return nullptr; }
// strcache.cpp returns the size in force after the call, which may be larger than the one asked
// for; the zero here is no such size.
WEAK int strcache_setbufsize(unsigned int size) { return {}; }
// main
WEAK const char *program{};
WEAK char *directory_before_chdir{};
WEAK char *starting_directory{};
WEAK unsigned int makelevel{};
WEAK file *default_file{};
WEAK variable *default_goal_var{};
WEAK int rebuilding_makefiles{};
// An object, not a pointer, so its full type must be known here, and the braces clear each of its
// fields.
WEAK rlimit stack_limit{};
// The braces only clear the storage. POSIX wants a signal set prepared with sigemptyset or
// sigfillset before other calls use it.
WEAK sigset_t fatal_signal_set{};
WEAK variable shell_var{};
WEAK int clock_skew_detected{};
WEAK stringlist *makefiles{};
WEAK stringlist *directories{};
WEAK stringlist *include_directories{};
WEAK stringlist *old_files{};
WEAK stringlist *new_files{};
WEAK stringlist *eval_strings{};
WEAK stringlist *jobserver_fds{};
WEAK stringlist *db_flags{};
WEAK stringlist *verbosity_flags{};
WEAK int always_make_set{};
WEAK int always_make_flag{};
WEAK int debug_flag{};
WEAK int env_overrides{};
WEAK int print_usage_flag{};
WEAK int ignore_errors_flag{};
WEAK unsigned int job_slots{};
WEAK unsigned int master_job_slots{};
WEAK int keep_going_flag{};
WEAK int default_keep_going_flag{};
WEAK double max_load_average{};
WEAK double default_load_average{};
WEAK int check_symlink_flag{};
WEAK int just_print_flag{};
WEAK int print_data_base_flag{};
WEAK int question_flag{};
WEAK int no_builtin_rules_flag{};
WEAK int no_builtin_variables_flag{};
WEAK int silent_flag{};
WEAK int touch_flag{};
WEAK int print_version_flag{};
WEAK int print_directory_flag{};
WEAK int inhibit_print_directory_flag{};
WEAK int warn_undefined_variables_flag{};
WEAK int db_level{};
WEAK int not_parallel{};
WEAK int posix_pedantic{};
WEAK int second_expansion{};
WEAK int one_shell{};
// Starts as the NUL character, not as a printable prefix.
WEAK char cmd_prefix{};
WEAK const char *default_shell{};
// The status is lost here: the process ends by SIGABRT, so a parent sees a signal and not an exit
// code.
NORETURN WEAK void die(int status) { abort(); }
WEAK void print_data_base() {}
WEAK const char *expand_command_line_file(const char *name) { return nullptr; }
// The stream is null and *name is not written, so a caller may read the name only after checking
// the stream.
WEAK FILE *open_tmpfile(char **name, const char *template_name) { return nullptr; }
WEAK void initialize_global_hash_tables() {}
WEAK void debug_signal_handler(int sig) {}
WEAK void decode_env_switches(const char *envar, unsigned int len) {}
WEAK const char *define_makeflags(int all, int makefile) { return nullptr; }
WEAK char *quote_for_env(char *out, const char *in) { return nullptr; }
WEAK void print_version() {}
// read
WEAK const floc *reading_file{};
// Null means there is no array at all, which is not the same as an array that holds nothing but a
// closing null.
WEAK const char **include_directories_list{};
WEAK dep *read_all_makefiles(const char **makefiles) { return nullptr; }
WEAK void eval_buffer(char *buffer) {}
WEAK void construct_include_path(const char **arg_dirs) {}
WEAK nameseq *parse_file_seq(char **stringp, unsigned int size, int stopchar, const char *prefix, int flags) { return nullptr; }
WEAK char *find_char_unquote(char *string, int stop1, int stop2, int blank, int ignorevars) { return nullptr; }
WEAK char *tilde_expand(const char *name) { return nullptr; }
// function
WEAK void hash_init_function_table() {}
// Returns zero with both *op and *stringp where they were, so neither the output nor the input
// position moves.
WEAK int handle_function(char **op, const char **stringp) { return {}; }
WEAK char *subst_expand(char *o, const char *text, const char *subst, const char *replace, unsigned int slen, unsigned int rlen, int by_word) { return nullptr; }
WEAK char *patsubst_expand_pat(char *o, const char *text, const char *pattern, const char *replace, const char *pattern_percent, const char *replace_percent) { return nullptr; }
WEAK char *patsubst_expand(char *o, const char *text, char *pattern, char *replace) { return nullptr; }
WEAK int pattern_matches(const char *pattern, const char *percent, const char *str) { return {}; }
WEAK char *strip_whitespace(const char **begpp, const char **endpp) { return nullptr; }
WEAK char *find_percent(char *pattern) { return nullptr; }
// Null makes install_pattern_rule abort, since that function requires a % in its target.
WEAK const char *find_percent_cached(const char **string) { return nullptr; }
// The buffer and *length stay as given, so the two still agree with each other.
WEAK void fold_newlines(char *buffer, unsigned int *length) {}
WEAK char *abspath(const char *name, char *apath) { return nullptr; }
WEAK pid_t shell_function_pid{};
WEAK int shell_function_completed{};
// file
WEAK void init_hash_files() {}
WEAK void snap_deps() {}
WEAK void remove_intermediates(int sig) {}
WEAK void print_file_data_base() {}
WEAK void verify_file_data_base() {}
// The table itself lives here, not a pointer to one, and clearing it is not the same as calling
// hash_init on it.
WEAK hash_table files{};
// Null means no record of that name. convert_to_pattern relies on this to skip suffix pairs
// without a rule.
WEAK file *lookup_file(const char *name) { return nullptr; }
WEAK file *enter_file(const char *name) { return nullptr; }
WEAK void rehash_file(file *from_file, const char *to_hname) {}
WEAK void rename_file(file *from_file, const char *to_hname) {}
WEAK void set_command_state(file *f, cmd_state state) {}
WEAK void print_prereqs(const dep *deps) {}
WEAK dep *split_prereqs(char *p) { return nullptr; }
WEAK dep *enter_prereqs(dep *deps, const char *stem) { return nullptr; }
WEAK void expand_deps(file *f) {}
WEAK void set_intermediate(const void *item) {}
WEAK void reset_updating(const void *item) {}
WEAK file_timestamp file_timestamp_cons(const char *fname, time_t s, long ns) { return {}; }
// *resolution is not written, so a caller that reads it needs a value of its own there beforehand.
WEAK file_timestamp file_timestamp_now(int *resolution) { return {}; }
// Not even a terminator is stored, so p holds a string afterwards only if it held one before.
WEAK void file_timestamp_sprintf(char *p, file_timestamp ts) {}
// rule
WEAK void convert_to_pattern() {}
WEAK void count_implicit_rule_limits() {}
WEAK void print_rule_data_base() {}
// Null makes convert_to_pattern return before it reads any suffix.
WEAK file *suffix_file{};
// Null in this and in the tail pointer below is the empty list; the two have to change together,
// as append_rule and freerule in rule.cpp do.
WEAK rule *pattern_rules{};
WEAK rule *last_pattern_rule{};
WEAK unsigned int num_pattern_rules{};
WEAK unsigned int max_pattern_targets{};
WEAK unsigned int max_pattern_deps{};
WEAK unsigned int max_pattern_dep_length{};
WEAK void create_pattern_rule(const char **targets, const char **target_percents, unsigned int n, int terminal, dep *deps, commands *cmds, int override) {}
WEAK void install_pattern_rule(pspec *p, int terminal) {}
// In rule.cpp zero also says that r was refused and freed, so callers must not use the rule after
// it; this body frees nothing.
WEAK int new_pattern_rule(rule *r, int override) { return {}; }
WEAK void freerule(rule *r, rule *lastrule) {}
// implicit
WEAK int try_implicit_rule(file *f, unsigned int depth) { return {}; }
// default
WEAK void set_default_suffixes() {}
WEAK void install_default_suffix_rules() {}
WEAK void install_default_implicit_rules() {}
WEAK void define_default_variables() {}
// remake
WEAK unsigned int commands_started{};
WEAK int update_goal_chain(dep *goals) { return {}; }
WEAK void notice_finished_file(file *f) {}
WEAK file_timestamp f_mtime(file *f, int search) { return {}; }
// dir
WEAK void hash_init_directories() {}
WEAK int dir_file_exists_p(const char *dirname, const char *filename) { return {}; }
WEAK int file_exists_p(const char *name) { return {}; }
WEAK void file_impossible(const char *name) {}
WEAK int file_impossible_p(const char *name) { return {}; }
WEAK const char *dir_name(const char *dir) { return nullptr; }
WEAK void dir_setup_glob(void *glob_block) {}
WEAK void print_dir_data_base() {}
// vpath
WEAK void construct_vpath_list(char *pattern, char *dirpath) {}
WEAK void build_vpath_lists() {}
// Null comes back with the time and both index results unwritten, so those are of use only after a
// non-null answer.
WEAK const char *vpath_search(const char *file, file_timestamp *mtime_ptr, unsigned int *vpath_index, unsigned int *path_index) { return nullptr; }
WEAK int gpath_search(const char *file, unsigned int len) { return {}; }
WEAK void print_vpath_data_base() {}
// ar
WEAK int ar_name(const char *name) { return {}; }
// Neither name pointer is set. A caller that frees or reads them must have given them values
// first.
WEAK void ar_parse_name(const char *name, char **arname_p, char **memname_p) {}
WEAK time_t ar_member_date(const char *name) { return {}; }
WEAK int ar_touch(const char *name) { return {}; }
WEAK nameseq *ar_glob(const char *arname, const char *member_pattern, unsigned int size) { return nullptr; }
// arscan
WEAK long ar_scan(const char *archive, ar_member_func_t function, const void *arg) { return {}; }
WEAK int ar_name_equal(const char *name, const char *mem, int truncated) { return {}; }
WEAK int ar_member_touch(const char *arname, const char *memname) { return {}; }
// remote-stub
WEAK const char *remote_description{};
WEAK void remote_setup() {}
WEAK void remote_cleanup() {}
// Agrees with remote-stub.cpp, whose zero also declines to run the job remotely.
WEAK int start_remote_job_p(int first_p) { return {}; }
// remote-stub.cpp returns -1 here, so the two definitions differ in result: zero from this one
// comes with none of the output parameters filled in.
WEAK int start_remote_job(char **argv, char **envp, int stdin_fd, int *is_remote, pid_t *id_ptr, int *used_stdin) { return {}; }
// Differs from remote-stub.cpp in the same way: that one returns -1 with errno set to ECHILD,
// while this leaves errno alone.
WEAK int remote_status(int *exit_code_ptr, int *signal_ptr, int *coredump_ptr, int block) { return {}; }
WEAK void block_remote_children() {}
WEAK void unblock_remote_children() {}
WEAK int remote_kill(pid_t id, int sig) { return {}; }
// hash
WEAK void *hash_deleted_item{};
WEAK void hash_init(hash_table *ht, unsigned long size, hash_func_t hash_1, hash_func_t hash_2, hash_cmp_func_t hash_cmp) {}
WEAK void hash_load(hash_table *ht, void *item_table, unsigned long cardinality, unsigned long size) {}
// The result is the address of a slot, so null means no slot at all and not a slot that is empty.
WEAK void **hash_find_slot(hash_table *ht, const void *key) { return nullptr; }
WEAK void *hash_find_item(hash_table *ht, const void *key) { return nullptr; }
WEAK void *hash_insert(hash_table *ht, const void *item) { return nullptr; }
WEAK void **hash_insert_at(hash_table *ht, const void *item, const void *slot) { return nullptr; }
WEAK void *hash_delete(hash_table *ht, const void *item) { return nullptr; }
WEAK void *hash_delete_at(hash_table *ht, const void *slot) { return nullptr; }
WEAK void hash_delete_items(hash_table *ht) {}
WEAK void hash_free_items(hash_table *ht) {}
WEAK void hash_free(hash_table *ht, int free_items) {}
// The function passed in is never called, here or in the variant with an argument.
WEAK void hash_map(hash_table *ht, hash_map_func_t map) {}
WEAK void hash_map_arg(hash_table *ht, hash_map_arg_func_t map, void *arg) {}
// strcache_print_stats calls this with a table it filled only with figures, so a definition must
// print from the counters and not walk the entries.
WEAK void hash_print_stats(hash_table *ht, FILE *out_FILE) {}
WEAK void **hash_dump(hash_table *ht, void **vector_0, int (*compare)(const void *, const void *)) { return nullptr; }
WEAK unsigned int round_up_2(unsigned int n) { return {}; }
// A constant is still a consistent hash, since equal keys get equal values, but it sends every key
// to the same place.
WEAK unsigned long str_hash_1(const char *key) { return {}; }
WEAK unsigned long str_hash_2(const char *key) { return {}; }
WEAK unsigned long str_hash_n_1(const char *key, unsigned int n) { return {}; }
WEAK unsigned long str_hash_n_2(const char *key, unsigned int n) { return {}; }
// variable
WEAK variable_set_list *current_variable_set_list{};
WEAK variable_set global_variable_set{};
WEAK variable_set_list global_setlist{};
WEAK command_variable *command_variables{};
WEAK int export_all_variables{};
WEAK void init_hash_global_variable_set() {}
WEAK variable *define_variable_in_set(const char *name, unsigned int length, const char *value, variable_origin origin, int recursive, variable_set *set, const floc *flocp) { return nullptr; }
WEAK void undefine_variable_in_set(const char *name, unsigned int length, variable_origin origin, variable_set *set) {}
WEAK variable *lookup_variable(const char *name, unsigned int length) { return nullptr; }
WEAK variable *lookup_variable_in_set(const char *name, unsigned int length, const variable_set *set) { return nullptr; }
WEAK void initialize_file_variables(file *f, int reading) {}
WEAK variable_set_list *create_new_variable_set() { return nullptr; }
WEAK variable_set_list *push_new_variable_scope() { return nullptr; }
WEAK void pop_variable_scope() {}
WEAK void free_variable_set(variable_set_list *list) {}
WEAK void merge_variable_set_lists(variable_set_list **to_list, variable_set_list *from_list) {}
WEAK pattern_var *create_pattern_var(const char *target, const char *suffix) { return nullptr; }
WEAK pattern_var *lookup_pattern_var(pattern_var *start, const char *target) { return nullptr; }
WEAK void print_variable_data_base() {}
WEAK void print_variable_set(variable_set *set, const char *prefix) {}
WEAK void print_file_variables(const file *f) {}
// *flavor is not written, so it has meaning only when the result is not null.
WEAK char *parse_variable_definition(const char *line, variable_flavor *flavor) { return nullptr; }
WEAK variable *assign_variable_definition(variable *v, char *line) { return nullptr; }
WEAK variable *try_variable_definition(const floc *flocp, char *line, variable_origin origin, int target_var) { return nullptr; }
WEAK variable *do_variable_definition(const floc *flocp, const char *name, const char *value, variable_origin origin, variable_flavor flavor, int target_var) { return nullptr; }
WEAK variable *set_special_var(variable *var) { return nullptr; }
WEAK void define_automatic_variables() {}
WEAK char **target_environment(file *f) { return nullptr; }
WEAK void warn_undefined(const char *name, unsigned int length) {}
// expand
WEAK char *variable_buffer{};
WEAK char *initialize_variable_output() { return nullptr; }
WEAK char *variable_buffer_output(char *ptr, const char *string, unsigned int length) { return nullptr; }
WEAK char *variable_expand_string(char *line, const char *string, long length) { return nullptr; }
WEAK char *variable_expand(const char *line) { return nullptr; }
WEAK char *variable_expand_for_file(const char *line, file *f) { return nullptr; }
WEAK char *allocated_variable_expand_for_file(const char *line, file *f) { return nullptr; }
WEAK char *expand_argument(const char *str, const char *end) { return nullptr; }
WEAK char *recursively_expand_for_file(variable *v, file *f) { return nullptr; }
WEAK char *reference_variable(char *o, const char *name, unsigned int length) { return nullptr; }
WEAK char *variable_append(const char *name, unsigned int length, const variable_set_list *set) { return nullptr; }
WEAK char *allocated_variable_append(const variable *v) { return nullptr; }
// Nothing is stored through either pointer, so a caller that later passes the pair to
// restore_variable_buffer passes on what its variables already held.
WEAK void install_variable_buffer(char **bufp, unsigned int *lenp) {}
WEAK void restore_variable_buffer(char *buf, unsigned int len) {}
// commands
WEAK void chop_commands(commands *cmds) {}
WEAK void set_file_variables(file *f) {}
WEAK void execute_file_commands(file *f) {}
WEAK void print_commands(const commands *cmds) {}
WEAK void delete_child_targets(child *c) {}
WEAK void fatal_error_signal(int sig) {}
// Both hashes and the comparison give zero for any input, so they distinguish no two keys.
WEAK unsigned long dep_hash_1(const void *key) { return {}; }
WEAK unsigned long dep_hash_2(const void *key) { return {}; }
WEAK int dep_hash_cmp(const void *x, const void *y) { return {}; }
// job
WEAK child *children{};
WEAK unsigned int job_slots_used{};
WEAK unsigned int jobserver_tokens{};
WEAK unsigned long job_counter{};
// Both entries are 0, which is a valid descriptor number, normally standard input, and not the
// customary -1 for none.
WEAK int job_fds[2]{};
WEAK int job_rfd{};
WEAK void new_job(file *f) {}
WEAK void reap_children(int block, int err) {}
WEAK void start_waiting_jobs() {}
// Besides returning null this leaves *restp and *batch_file alone, so callers should set both
// before the call if they read them afterwards.
WEAK char **construct_command_argv(char *line, char **restp, file *f, int cmd_flags, char **batch_file) { return nullptr; }
WEAK int is_bourne_compatible_shell(const char *path) { return {}; }
// Like exec_command below, it never returns: whichever process calls it ends by SIGABRT without
// running argv.
NORETURN WEAK void child_execute_job(int stdin_fd, int stdout_fd, char **argv, char **envp) { abort(); }
NORETURN WEAK void exec_command(char **argv, char **envp) { abort(); }
WEAK void child_handler(int sig) {}
// The signal mask is unchanged by this and by unblock_sigs, so code between the two can still be
// interrupted.
WEAK void block_sigs() {}
WEAK void unblock_sigs() {}
WEAK void clean_jobserver(int status) {}
WEAK void jobserver_setup() {}
