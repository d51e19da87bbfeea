// Common declarations: diagnostics, helpers, the process-wide settings and
// the entry points that modules call across each other.
//
// Each module's exports sit in a section headed "module: NAME"; a module
// adds to its own section only.
#pragma once

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>
#include <libintl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// Message texts go through the catalogue of domain "make".
#define _(msgid) gettext(msgid)
#define N_(msgid) msgid

#define NORETURN [[noreturn]]
#define PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))

#define streq(a, b) ((a) == (b) || (*(a) == *(b) && (*(a) == '\0' || !strcmp((a) + 1, (b) + 1))))
#define strneq(a, b, l) (strncmp((a), (b), (l)) == 0)
#define STRING_SIZE_TUPLE(s) (s), (sizeof(s) - 1)
#define ISBLANK(c) ((c) == ' ' || (c) == '\t')
#define ISDIGIT(c) ((unsigned)(c) - '0' <= 9)
#define ISSPACE(c) isspace((unsigned char)(c))

// A position in a makefile; a null pointer or a null filenm means none.
struct floc {
  const char *filenm;
  unsigned long lineno;
};
#define NILF (static_cast<const floc *>(nullptr))

struct file;
struct dep;
struct nameseq;
struct variable;
struct variable_set;
struct variable_set_list;
struct commands;
struct child;
struct rule;
struct hash_table;

// Unsigned 64-bit modification time; see filedef.h for the encoding.
using file_timestamp = uint64_t;

// Values of the list-valued switches; `list` is kept null-terminated.
struct stringlist {
  const char **list;
  unsigned int idx;
  unsigned int max;
};

// Debug levels (bits of db_level).
constexpr int dbg_none = 0x000;
constexpr int dbg_basic = 0x001;
constexpr int dbg_verbose = 0x002;
constexpr int dbg_jobs = 0x004;
constexpr int dbg_implicit = 0x008;
constexpr int dbg_makefiles = 0x100;
constexpr int dbg_all = 0xfff;
#define ISDB(l) ((l) & db_level)
#define DBF(l, x)                                  \
  do {                                             \
    if (ISDB(l)) {                                 \
      print_spaces(depth);                         \
      printf(x, file->name);                       \
      fflush(stdout);                              \
    }                                              \
  } while (0)
#define DBS(l, x)      \
  do {                 \
    if (ISDB(l)) {     \
      print_spaces(depth); \
      printf x;        \
      fflush(stdout);  \
    }                  \
  } while (0)
#define DB(l, x)       \
  do {                 \
    if (ISDB(l)) {     \
      printf x;        \
      fflush(stdout);  \
    }                  \
  } while (0)

// ==== module: misc
void message(int prefix, const char *fmt, ...) PRINTF_LIKE(2, 3);
void error(const floc *flocp, const char *fmt, ...) PRINTF_LIKE(2, 3);
NORETURN void fatal(const floc *flocp, const char *fmt, ...) PRINTF_LIKE(2, 3);
void perror_with_name(const char *str, const char *name);
NORETURN void pfatal_with_name(const char *name);
void log_working_directory(int entering);
void *xmalloc(unsigned int size);
void *xcalloc(unsigned int size);
// Zeroed room for a record kept until the program ends (never freed), cut
// from large blocks: no allocation overhead for each of many small records.
void *alloc_permanent(size_t size);
void *xrealloc(void *ptr, unsigned int size);
char *xstrdup(const char *str);
char *xstrndup(const char *str, unsigned int length);
const char *concat(unsigned int num, ...);
char *next_token(const char *s);
char *end_of_token(const char *s);
char *find_next_token(const char **ptr, unsigned int *lengthptr);
char *lindex(const char *s, const char *limit, int c);
void collapse_continuations(char *line);
void print_spaces(unsigned int n);
int alpha_compare(const void *v1, const void *v2);
dep *copy_dep_chain(const dep *d);
void free_dep_chain(dep *d);
void free_ns_chain(nameseq *n);
void user_access();
void make_access();
void child_access();
// The status the process is leaving with (set by die), which the exit
// check of standard output keeps when it is a failure.
extern int leaving_status;
void close_stdout();
// A descriptor of our own must not take the number of a closed standard
// stream: our output would go into it, and a child would take it for its
// own stream. Returns FD, or its copy above 2 (FD is then closed), or -1.
int above_std_streams(int fd, bool close_on_exec = true);

// Output synchronisation (-O): a job's output is captured in unlinked
// temporary files and written out in one block, under a lock that every make
// of the tree shares. While output_context is set, message and error write
// into that capture instead of to the terminal.
struct output_capture {
  int out_fd;  // stands in for standard output
  int err_fd;  // for standard error; out_fd when both are one file
  FILE *out;
  FILE *err;
};
extern output_capture *output_context;
extern bool output_sync_active;
// In the environment of a make whose whole output a parent captures.
extern const char *const output_captured_var;
// Decides whether jobs are captured and joins the lock named in *LOCK, or
// makes one and names it there for the sub-makes.
void output_sync_setup(stringlist **lock);
// Removes the lock this process made (at exit, by a fatal signal, before a
// restart); true when there was one.
bool output_sync_remove_lock();
// A capture from the pool; null (after a warning, once) when no temporary
// file could be made.
output_capture *output_capture_acquire();
// Writes out what was captured and gives the capture back.
void output_capture_release(output_capture *oc);
// Writes out what was captured so far, wrapped in the directory lines.
void output_dump(output_capture *oc);

// Sends messages to a job's capture for the lifetime of the object.
class output_scope {
 public:
  explicit output_scope(output_capture *oc) : saved_(output_context) { output_context = oc; }
  ~output_scope() { output_context = saved_; }
  output_scope(const output_scope &) = delete;
  output_scope &operator=(const output_scope &) = delete;

 private:
  output_capture *saved_;
};

// The lowest stack address the recursive parts (expansion, the update walk)
// may reach: below it they stop with an error while there is still room to
// report it, whatever the stack limit. Zero: no bound known.
extern uintptr_t stack_floor;
void set_stack_floor(const void *top, size_t size);
inline bool stack_nearly_full() {
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < stack_floor;
}

// ==== module: strcache
void strcache_init();
void strcache_print_stats(const char *prefix);
int strcache_iscached(const char *str);
const char *strcache_add(const char *str);
const char *strcache_add_len(const char *str, unsigned int len);
// strcache_add_len, also giving the strong_hash of the text, which tables
// keyed by the same text can use.
const char *strcache_add_len_hash(const char *str, unsigned int len, uint64_t *hash);
int strcache_setbufsize(unsigned int size);

// ==== module: version
extern const char *version_string;
extern const char *make_host;

// ==== module: main
extern const char *program;
extern char *directory_before_chdir;
extern char *starting_directory;
extern unsigned int makelevel;
extern file *default_file;
extern variable *default_goal_var;
extern int rebuilding_makefiles;
extern rlimit stack_limit;
extern sigset_t fatal_signal_set;
extern variable shell_var;
extern int clock_skew_detected;
extern stringlist *makefiles;
extern stringlist *directories;
extern stringlist *include_directories;
extern stringlist *old_files;
extern stringlist *new_files;
extern stringlist *eval_strings;
// The pool announcements given (--jobserver-fds and --jobserver-auth share
// one list, in the order given), the long name of the switch that gave the
// last one, and the --jobserver-style values.
extern stringlist *jobserver_auth;
extern const char *jobserver_auth_option;
extern stringlist *jobserver_style;
extern stringlist *db_flags;
extern stringlist *verbosity_flags;
extern int always_make_set;
extern int always_make_flag;
extern int debug_flag;
extern int env_overrides;
extern int print_usage_flag;
extern int ignore_errors_flag;
extern unsigned int job_slots;
extern unsigned int master_job_slots;
extern int keep_going_flag;
extern int default_keep_going_flag;
extern double max_load_average;
extern double default_load_average;
extern int check_symlink_flag;
extern int just_print_flag;
extern int print_data_base_flag;
extern int question_flag;
extern int no_builtin_rules_flag;
extern int no_builtin_variables_flag;
extern int silent_flag;
extern int touch_flag;
extern int print_version_flag;
extern int print_directory_flag;
extern int inhibit_print_directory_flag;
extern int warn_undefined_variables_flag;
enum class output_sync_type { none, line, target, recurse };
extern output_sync_type output_sync;
extern stringlist *sync_lock;
extern int db_level;
extern int not_parallel;
// --shuffle: the order in which each target's prerequisites are visited.
enum class shuffle_kind { none, random, reverse };
extern shuffle_kind shuffle_mode;
extern unsigned int shuffle_seed;  // for random: chosen once per top-level run
extern int posix_pedantic;
extern int second_expansion;
extern int one_shell;
extern char cmd_prefix;
extern const char *default_shell;
// In the unit-test build die() throws this instead of ending the process.
struct make_exit {
  int status;
};
NORETURN void die(int status);
void print_data_base();
const char *expand_command_line_file(const char *name);
FILE *open_tmpfile(char **name, const char *template_name);
void initialize_global_hash_tables();
void debug_signal_handler(int sig);
void decode_env_switches(const char *envar, unsigned int len);
const char *define_makeflags(int all, int makefile);
void decode_debug_flags();
void decode_shuffle(bool restarted);  // after a restart, the first run's seed is kept
char *quote_for_env(char *out, const char *in);
void print_version();

// ==== module: read
// Read flags of eval_makefile, kept in the `changed` field of the makefile's
// entry in the list read_all_makefiles returns.
constexpr int read_no_default_goal = 1;
constexpr int read_included = 2;
constexpr int read_dont_care = 4;
constexpr int read_no_tilde = 8;
extern const floc *reading_file;
extern const char **include_directories_list;
dep *read_all_makefiles(const char **makefiles);
// Once prerequisites are snapped, no rule adds to a list any more.
void forget_prereq_tails();
void eval_buffer(char *buffer);
void construct_include_path(const char **arg_dirs);
nameseq *parse_file_seq(char **stringp, unsigned int size, int stopchar, const char *prefix, int flags);
// The names parse_file_seq would give with parse_no_cache, each followed
// by a space, appended to TEXT.
void parse_file_seq_text(char **stringp, int stopchar, const char *prefix, int flags, std::string &text);
char *find_char_unquote(char *string, int stop1, int stop2, int blank, int ignorevars);
char *tilde_expand(const char *name);
int eval_makefile(const char *filename, int flags);

// ==== module: function
void hash_init_function_table();
int handle_function(char **op, const char **stringp);
char *subst_expand(char *o, const char *text, const char *subst, const char *replace, unsigned int slen, unsigned int rlen, int by_word);
char *patsubst_expand_pat(char *o, const char *text, const char *pattern, const char *replace, const char *pattern_percent, const char *replace_percent);
char *patsubst_expand(char *o, const char *text, char *pattern, char *replace);
int pattern_matches(const char *pattern, const char *percent, const char *str);
char *strip_whitespace(const char **begpp, const char **endpp);
char *find_percent(char *pattern);
const char *find_percent_cached(const char **string);
void fold_newlines(char *buffer, unsigned int *length);
char *abspath(const char *name, char *apath);
extern pid_t shell_function_pid;
extern int shell_function_completed;
extern int shell_function_status;  // the wait status of the last one
char *shell_assignment_value(char *command);

// ==== module: file
void init_hash_files();
void snap_deps();
void remove_intermediates(int sig);
void print_file_data_base();
void verify_file_data_base();

// ==== module: rule
void convert_to_pattern();
void count_implicit_rule_limits();
void print_rule_data_base();

// ==== module: implicit
int try_implicit_rule(file *f, unsigned int depth);

// ==== module: default
void set_default_suffixes();
void install_default_suffix_rules();
void install_default_implicit_rules();
void define_default_variables();

// ==== module: remake
extern unsigned int commands_started;
int update_goal_chain(dep *goals);
// Finds F's recipe as the update does (implicit search, .DEFAULT) and adds
// its .EXTRA_PREREQS; DEFAULT_MSG is the debug line for .DEFAULT.
void find_recipe(file *f, unsigned int depth, const char *default_msg);
void notice_finished_file(file *f);
file_timestamp f_mtime(file *f, int search);

// ==== module: dir
void hash_init_directories();
int dir_file_exists_p(const char *dirname, const char *filename);
int file_exists_p(const char *name);
void file_impossible(const char *name);
int file_impossible_p(const char *name);
// One name's entry in the directory cache, looked up once for the two
// questions the implicit search asks of each candidate: the answers of
// file_impossible_p and then of file_exists_p, as long as nothing is
// recorded in between.
struct dir_probe {
  const char *name;
  const char *base;      // the part after the last slash
  void *contents;        // the directory's listing, null when none
  const void *entry;     // the name's entry in it, null when none
};
dir_probe probe_dir_entry(const char *name);
int probe_impossible(const dir_probe &p);
int probe_exists(const dir_probe &p);
// What the cache holds of a directory, for the implicit search to rule out
// whole families of names at once: COMPLETE when every entry is known (the
// listing read to its end, or no directory to read), and then the COUNT
// names entered so far, those recorded impossible included, in the order
// they were entered (a name keeps its place).
struct dir_listing {
  bool complete;
  const void *contents;  // changes when a name of a missing directory is recorded
  unsigned int count;
};
dir_listing complete_listing(const char *dirname);
// The same for a listing already found: a directory's listing, once there,
// stays the same object; a missing directory gets one only when a name in
// it is recorded impossible, which changes the count below.
dir_listing listing_now(const void *contents);
unsigned long listings_of_missing_directories();
std::string_view listing_entry(const dir_listing &l, unsigned int i);
// Whether that entry only records a name as impossible to make.
bool listing_entry_impossible(const dir_listing &l, unsigned int i);
const char *dir_name(const char *dir);
void dir_setup_glob(void *glob_block);
// Names one after another in one buffer, each with its terminator.
struct name_list {
  std::string text;
  std::vector<unsigned int> starts;
  void clear() {
    text.clear();
    starts.clear();
  }
  size_t size() const { return starts.size(); }
  const char *operator[](size_t i) const { return text.data() + starts[i]; }
  // Appends HEAD followed by TAIL as one name.
  void add(std::string_view head, std::string_view tail) {
    starts.push_back(static_cast<unsigned int>(text.size()));
    text.append(head).append(tail).push_back('\0');
  }
};
// What glob() with the hooks of dir_setup_glob and GLOB_NOSORT finds for
// PATTERN, in the same order (empty for no match), for the patterns it can
// answer without glob; false for the others, which glob must take.
bool dir_glob(const char *pattern, name_list &matches);
void print_dir_data_base();

// ==== module: vpath
void construct_vpath_list(char *pattern, char *dirpath);
void build_vpath_lists();
const char *vpath_search(const char *file, file_timestamp *mtime_ptr, unsigned int *vpath_index, unsigned int *path_index);
int vpath_in_use();  // some vpath directive or VPATH: vpath_search may find a name
int gpath_search(const char *file, unsigned int len);
void print_vpath_data_base();

// ==== module: ar
int ar_name(const char *name);
void ar_parse_name(const char *name, char **arname_p, char **memname_p);
time_t ar_member_date(const char *name);
int ar_touch(const char *name);
nameseq *ar_glob(const char *arname, const char *member_pattern, unsigned int size);

// ==== module: arscan
using ar_member_func_t = long (*)(int desc, const char *mem, int truncated, long hdrpos, long datapos, long size, long date, int uid, int gid, int mode, const void *arg);
long ar_scan(const char *archive, ar_member_func_t function, const void *arg);
int ar_name_equal(const char *name, const char *mem, int truncated);
int ar_member_touch(const char *arname, const char *memname);

// ==== module: remote-stub
extern const char *remote_description;
void remote_setup();
void remote_cleanup();
int start_remote_job_p(int first_p);
int start_remote_job(char **argv, char **envp, int stdin_fd, int *is_remote, pid_t *id_ptr, int *used_stdin);
int remote_status(int *exit_code_ptr, int *signal_ptr, int *coredump_ptr, int block);
void block_remote_children();
void unblock_remote_children();
int remote_kill(pid_t id, int sig);
