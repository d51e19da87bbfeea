// The main sequence, command-line switches and MAKEFLAGS, the remaking of
// makefiles with the restart it may end in, and the orderly shutdown.
#include "make.h"

#include <fcntl.h>
#include <getopt.h>
#include <locale.h>
#include <malloc.h>
#include <pthread.h>

#include <cctype>
#include <iterator>
#include <string>
#include <vector>

#include "commands.h"
#include "dep.h"
#include "filedef.h"
#include "job.h"
#include "prefetch.h"
#include "rule.h"
#include "trace.h"
#include "variable.h"

// ---------------------------------------------------------------------------
// Process-wide values.

const char *program = "make";
// Heap copy of the working directory as it was before -C took effect, or null when it could not be
// read. die() goes back to it quietly, while restart() under -C cannot go on without it and calls
// fatal().
char *directory_before_chdir = nullptr;
// Points into the buffer of current_directory, so it holds good only until that string is assigned
// again. set_starting_directory() sets it after the -C changes, and leaves it null when the
// directory reached by -C could not be read.
char *starting_directory = nullptr;
unsigned int makelevel = 0;
file *default_file = nullptr;
variable *default_goal_var = nullptr;
// Set only around the update_goal_chain() call in remake_makefiles(), so code reached from there
// can tell a makefile's update from a goal's.
int rebuilding_makefiles = 0;
// The limits as they were before raise_stack_limit() lifted the soft one, kept so that child
// processes can be given them back. An rlim_cur of 0 records that nothing was raised and nothing
// needs restoring.
rlimit stack_limit{};
// The fatal signals that this program handles itself. Signals the invoker had ignored are left out
// by install_fatal_signal().
sigset_t fatal_signal_set{};
// The SHELL of the environment, filled by import_environment() only when there is one. It is kept
// apart because the make variable SHELL is not exported with the value makefiles give it.
variable shell_var{};
int clock_skew_detected = 0;
// Command-line variable assignments, most recent first.
command_variable *command_variables = nullptr;

stringlist *makefiles = nullptr;
stringlist *directories = nullptr;
stringlist *include_directories = nullptr;
stringlist *old_files = nullptr;
stringlist *new_files = nullptr;
stringlist *eval_strings = nullptr;
stringlist *jobserver_auth = nullptr;
// Long name of the switch that last announced a job pool. Two table rows fill jobserver_auth, so
// the list alone does not tell which spelling was used; decode_switches() records it here.
const char *jobserver_auth_option = "jobserver-auth";
stringlist *jobserver_style = nullptr;
stringlist *db_flags = nullptr;
stringlist *verbosity_flags = nullptr;
stringlist *shuffle_args = nullptr;

int always_make_set = 0;
// The value in effect, while always_make_set is what the switches asked for. The two differ in a
// restarted run, where this one stays 0 until the makefiles have been checked.
int always_make_flag = 0;
int debug_flag = 0;
int env_overrides = 0;
int print_usage_flag = 0;
int ignore_errors_flag = 0;
// 0 means no limit: it is what -j without a number stores, through inf_jobs. apply_positive_int()
// therefore refuses a written "0" instead of letting it through as unlimited.
unsigned int job_slots = 1;
unsigned int master_job_slots = 0;
int keep_going_flag = 0;
int default_keep_going_flag = 0;
// -1.0 stands for no load limit. -l without an argument puts this value back, and because it
// equals default_load_average nothing about the load then goes into MAKEFLAGS.
double max_load_average = -1.0;
double default_load_average = -1.0;
int check_symlink_flag = 0;
int just_print_flag = 0;
int print_data_base_flag = 0;
int question_flag = 0;
int no_builtin_rules_flag = 0;
int no_builtin_variables_flag = 0;
int silent_flag = 0;
int touch_flag = 0;
int print_version_flag = 0;
int print_directory_flag = 0;
int inhibit_print_directory_flag = 0;
int warn_undefined_variables_flag = 0;
output_sync_type output_sync = output_sync_type::none;
stringlist *sync_lock = nullptr;
// Bit mask of dbg_ values, built by decode_debug_flags() from -d and the words of --debug.
// remake_makefiles() lowers it for a while, and the SIGUSR1 handler changes it at run time.
int db_level = 0;
int not_parallel = 0;
shuffle_kind shuffle_mode = shuffle_kind::none;
unsigned int shuffle_seed = 0;
int posix_pedantic = 0;
int second_expansion = 0;
int one_shell = 0;
char cmd_prefix = '\t';
const char *default_shell = "/bin/sh";

namespace {

// Values the switch table points at for omitted arguments and defaults.
const unsigned int inf_jobs = 0;
// Compared against job_slots in collect_flags(): a run with one slot writes no -j into MAKEFLAGS.
const unsigned int default_job_slots = 1;
// For string switches the table holds the address of such a pointer, not the text itself, so
// apply_string_switch() and apply_sync_switch() dereference noarg_value once to get the word.
const char *const default_debug_arg = "basic";
const char *const default_shuffle_arg = "random";
const char *const default_compile_commands = "compile_commands.json";
const char *const default_graph_format = "dot";
const char *const default_sync_arg = "target";

// The goals named on the command line.
dep *goals = nullptr;
// Tail of the goals list, so add_goal() can append in command-line order. It means something only
// while goals is not null.
dep *lastgoal = nullptr;

variable *define_global(const char *name, const char *value, variable_origin origin, int recursive) {
  return define_variable_global(name, strlen(name), value, origin, recursive, NILF);
}

}  // namespace

// ---------------------------------------------------------------------------
// The switch table.

namespace {

// `sync` is the -O setting: an optional name of the way output is kept
// together.
enum class switch_type { flag, flag_off, string, filename, positive_int, floating, ignore, sync };

// One row of the table that drives both directions: decode_switches() reads settings in through it
// and collect_flags() writes them out to MAKEFLAGS. A row whose c is 0 ends the table.
struct command_switch {
  // The value getopt_long returns for the switch. Up to 127 it is also the switch letter; larger
  // codes have no letter and can be written in the long form only.
  int c;
  switch_type type;
  // Where the setting lives. What it points at must fit the type, since the casts are unchecked:
  // int for flag and flag_off, unsigned int for positive_int, double for floating, stringlist
  // pointer for string and filename, output_sync_type for sync.
  void *value_ptr;
  // Take the switch when it comes from MAKEFLAGS. With 0 it is still parsed there, together with
  // its argument, but has no effect.
  unsigned int env : 1;
  // Write the switch into MAKEFLAGS when it is set.
  unsigned int toenv : 1;
  // Leave the switch out of MAKEFLAGS while makefiles are being remade. It is set for -n, -q and
  // -t, which would keep a sub-make from really making the makefile.
  unsigned int no_makefile : 1;
  // Value used when the argument is omitted. Its presence is what makes the argument optional:
  // init_switches() declares the argument required when this is null.
  const void *noarg_value;
  // A setting equal to this value is not written to MAKEFLAGS. With keep_going_flag at 1 the -k
  // row is written; at 0 the -S row would match, but 0 is the default, so neither appears.
  const void *default_value;
  const char *long_name;
};

using st = switch_type;

// The order matters: MAKEFLAGS lists the switches in reverse table order.
constexpr command_switch switches[] = {
    {'b', st::ignore, nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {'B', st::flag, &always_make_set, 1, 1, 0, nullptr, nullptr, "always-make"},
    {'C', st::filename, &directories, 0, 0, 0, nullptr, nullptr, "directory"},
    {'d', st::flag, &debug_flag, 1, 1, 0, nullptr, nullptr, nullptr},
    {128, st::string, &db_flags, 1, 1, 0, &default_debug_arg, nullptr, "debug"},
    {'e', st::flag, &env_overrides, 1, 1, 0, nullptr, nullptr, "environment-overrides"},
    {'f', st::filename, &makefiles, 0, 0, 0, nullptr, nullptr, "file"},
    {'h', st::flag, &print_usage_flag, 0, 0, 0, nullptr, nullptr, "help"},
    {'i', st::flag, &ignore_errors_flag, 1, 1, 0, nullptr, nullptr, "ignore-errors"},
    {'I', st::filename, &include_directories, 1, 1, 0, nullptr, nullptr, "include-dir"},
    {'j', st::positive_int, &job_slots, 1, 1, 0, &inf_jobs, &default_job_slots, "jobs"},
    // The pool is announced in both spellings; both rows fill one list.
    {170, st::string, &jobserver_auth, 1, 1, 0, nullptr, nullptr, "jobserver-auth"},
    {129, st::string, &jobserver_auth, 1, 1, 0, nullptr, nullptr, "jobserver-fds"},
    {171, st::string, &jobserver_style, 1, 1, 0, nullptr, nullptr, "jobserver-style"},
    {'k', st::flag, &keep_going_flag, 1, 1, 0, nullptr, &default_keep_going_flag, "keep-going"},
    {'l', st::floating, &max_load_average, 1, 1, 0, &default_load_average, &default_load_average,
     "load-average"},
    {'L', st::flag, &check_symlink_flag, 1, 1, 0, nullptr, nullptr, "check-symlink-times"},
    {'m', st::ignore, nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {'n', st::flag, &just_print_flag, 1, 1, 1, nullptr, nullptr, "just-print"},
    {'o', st::filename, &old_files, 0, 0, 0, nullptr, nullptr, "old-file"},
    {'O', st::sync, &output_sync, 1, 1, 0, &default_sync_arg, nullptr, "output-sync"},
    {'p', st::flag, &print_data_base_flag, 1, 1, 0, nullptr, nullptr, "print-data-base"},
    {'q', st::flag, &question_flag, 1, 1, 1, nullptr, nullptr, "question"},
    {'r', st::flag, &no_builtin_rules_flag, 1, 1, 0, nullptr, nullptr, "no-builtin-rules"},
    {'R', st::flag, &no_builtin_variables_flag, 1, 1, 0, nullptr, nullptr, "no-builtin-variables"},
    {'s', st::flag, &silent_flag, 1, 1, 0, nullptr, nullptr, "silent"},
    {'S', st::flag_off, &keep_going_flag, 1, 1, 0, nullptr, &default_keep_going_flag, "no-keep-going"},
    {'t', st::flag, &touch_flag, 1, 1, 1, nullptr, nullptr, "touch"},
    {'v', st::flag, &print_version_flag, 1, 1, 0, nullptr, nullptr, "version"},
    {130, st::string, &verbosity_flags, 1, 1, 0, nullptr, nullptr, "verbosity"},
    {'w', st::flag, &print_directory_flag, 1, 1, 0, nullptr, nullptr, "print-directory"},
    {131, st::flag, &inhibit_print_directory_flag, 1, 1, 0, nullptr, nullptr, "no-print-directory"},
    {'W', st::filename, &new_files, 0, 0, 0, nullptr, nullptr, "what-if"},
    {132, st::flag, &warn_undefined_variables_flag, 1, 1, 0, nullptr, nullptr,
     "warn-undefined-variables"},
    {133, st::string, &eval_strings, 1, 0, 0, nullptr, nullptr, "eval"},
    {160, st::flag, &trace_flag, 1, 1, 0, nullptr, nullptr, "trace"},
    {161, st::string, &compile_commands_files, 1, 1, 0, &default_compile_commands, nullptr, "compile-commands"},
    {162, st::string, &graph_formats, 0, 0, 0, &default_graph_format, nullptr, "graph"},
    {163, st::string, &build_trace_files, 1, 1, 0, nullptr, nullptr, "build-trace"},
    // The lock file of synchronised output, from the make that made it.
    {172, st::string, &sync_lock, 1, 1, 0, nullptr, nullptr, "sync-lock"},
    {180, st::string, &shuffle_args, 1, 1, 0, &default_shuffle_arg, nullptr, "shuffle"},
    {0, st::ignore, nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
};

// Each alias carries the code of a switch in the table, so the decoder sees no difference between
// the spellings. The argument kind has to agree with that switch: --max-load is optional here
// because -l has a noarg_value.
const option long_option_aliases[] = {
    {"quiet", no_argument, nullptr, 's'},
    {"stop", no_argument, nullptr, 'S'},
    {"new-file", required_argument, nullptr, 'W'},
    {"assume-new", required_argument, nullptr, 'W'},
    {"assume-old", required_argument, nullptr, 'o'},
    {"max-load", optional_argument, nullptr, 'l'},
    {"dry-run", no_argument, nullptr, 'n'},
    {"recon", no_argument, nullptr, 'n'},
    {"makefile", required_argument, nullptr, 'f'},
};

// Counts the closing row too. That extra place in long_options is what holds the null entry
// getopt_long needs at its end.
constexpr size_t num_switches = sizeof switches / sizeof switches[0];

// The decoder finds a switch by its code: a code used twice would send the
// second switch's argument to the first one's setting.
constexpr bool switch_codes_unique() {
  for (size_t i = 0; i < num_switches; ++i)
    for (size_t j = i + 1; j < num_switches; ++j)
      if (switches[i].c == switches[j].c) return false;
  return true;
}
static_assert(switch_codes_unique(), "two switches share a code");
constexpr size_t num_aliases = sizeof long_option_aliases / sizeof long_option_aliases[0];

// Room for the leading dash, at most three characters a switch (the letter and two colons) and the
// closing NUL. An empty first byte tells init_switches() that the tables are not built yet.
char options[1 + num_switches * 3 + 1];
option long_options[num_switches + num_aliases];

bool takes_argument(switch_type t) {
  return t == st::string || t == st::filename || t == st::positive_int || t == st::floating || t == st::sync;
}

// Derives the short option string and the long option table from the switch table, once per
// process. A flag such as k adds "k", f with its required argument adds "f:", and j with an
// optional one adds "j::".
void init_switches() {
  if (options[0] != '\0') return;
  char *p = options;
  *p++ = '-';  // non-switch arguments come back in place, in order
  unsigned int i = 0;
  for (const command_switch *cs = switches; cs->c != 0; ++cs, ++i) {
    // getopt_long takes a null name as the end of its table, so a switch without a long name gets
    // an empty string; a null here would cut off every switch after it.
    long_options[i].name = cs->long_name ? cs->long_name : "";
    long_options[i].flag = nullptr;
    long_options[i].val = cs->c;
    if (cs->c <= 127) *p++ = char(cs->c);
    if (!takes_argument(cs->type)) {
      long_options[i].has_arg = no_argument;
      continue;
    }
    if (cs->c <= 127) {
      *p++ = ':';
      // Two colons make the argument optional, and getopt_long then accepts it only when attached,
      // as in "-j4". The detached form "-j 4" is handled by take_next_word().
      if (cs->noarg_value != nullptr) *p++ = ':';
    }
    long_options[i].has_arg = cs->noarg_value != nullptr ? optional_argument : required_argument;
  }
  *p = '\0';
  // The counter carries on from the switches, so the aliases follow them directly and the null
  // entry comes right after the last alias.
  for (const option &alias : long_option_aliases) long_options[i++] = alias;
  long_options[i] = option{nullptr, 0, nullptr, 0};
}

const command_switch *find_switch(int c) {
  for (const command_switch *cs = switches; cs->c != 0; ++cs)
    if (cs->c == c) return cs;
  return nullptr;
}

// An empty string passes as well. decode_shuffle() tests for that separately, and
// apply_positive_int() refuses it because strtoul gives 0.
bool all_digits(const char *s) {
  while (ISDIGIT(*s)) ++s;
  return *s == '\0';
}

// Appends to a list that is created on first use and kept null-terminated after each call. Only
// the pointer is stored, so the text has to live as long as the list does.
void stringlist_append(stringlist **slp, const char *str) {
  stringlist *sl = *slp;
  if (sl == nullptr) {
    sl = static_cast<stringlist *>(xmalloc(sizeof(stringlist)));
    sl->max = 5;
    sl->idx = 0;
    sl->list = static_cast<const char **>(xmalloc(5 * sizeof(char *)));
    *slp = sl;
  }
  // One place is held back for the closing null. With max 5 the list takes four strings; the fifth
  // arrives with idx 4, which equals max - 1, and the list grows to 10 first.
  if (sl->idx == sl->max - 1) {
    sl->max += 5;
    sl->list = static_cast<const char **>(xrealloc(sl->list, sl->max * sizeof(char *)));
  }
  sl->list[sl->idx++] = str;
  sl->list[sl->idx] = nullptr;
}

// Returns false when the argument was bad.
bool apply_string_switch(const command_switch *cs, const char *arg) {
  // A null argument can only come from a switch with an optional argument, as getopt_long reports
  // an omitted required one itself. noarg_value is therefore set whenever this dereference
  // happens.
  if (arg == nullptr) arg = xstrdup(*static_cast<const char *const *>(cs->noarg_value));
  bool ok = true;
  if (*arg == '\0') {
    char letter[2] = {char(cs->c), '\0'};
    bool is_long = cs->c > 127;
    error(NILF, _("the `%s%s' option requires a non-empty string argument"), is_long ? "--" : "-",
          is_long ? cs->long_name : letter);
    ok = false;
  }
  // File names are tilde-expanded and cached; other strings keep pointing into argv or into the
  // MAKEFLAGS buffer. An empty file name ends in fatal() here, so the false result matters for
  // plain strings.
  if (cs->type == st::filename) arg = expand_command_line_file(arg);
  stringlist_append(static_cast<stringlist **>(cs->value_ptr), arg);
  return ok;
}

bool apply_positive_int(const command_switch *cs, const char *arg) {
  if (arg == nullptr) {
    *static_cast<unsigned int *>(cs->value_ptr) = *static_cast<const unsigned int *>(cs->noarg_value);
    return true;
  }
  unsigned long n = strtoul(arg, nullptr, 10);
  // The digit test catches what strtoul lets by: "4x" would read as 4 and "-3" would wrap round to
  // a huge number. "0" fails on n < 1. A number too large for unsigned int is not refused but held
  // at UINT_MAX.
  if (n < 1 || !all_digits(arg)) {
    error(NILF, _("the `-%c' option requires a positive integral argument"), cs->c);
    return false;
  }
  *static_cast<unsigned int *>(cs->value_ptr) = n > UINT_MAX ? UINT_MAX : unsigned(n);
  return true;
}

// "-lx" or "--load-average=" would otherwise read as a load of 0.
bool apply_floating(const command_switch *cs, const char *arg) {
  if (arg == nullptr) {
    *static_cast<double *>(cs->value_ptr) = *static_cast<const double *>(cs->noarg_value);
    return true;
  }
  char *end;
  double value = strtod(arg, &end);
  // Two ways to fail: strtod used nothing at all, as with "x" or an empty argument, or it stopped
  // early, as with "2x".
  if (end == arg || *end != '\0') {
    error(NILF, _("the `-%c' option requires a numeric argument"), cs->c);
    return false;
  }
  *static_cast<double *>(cs->value_ptr) = value;
  return true;
}

// The names of the -O types, in the order of output_sync_type.
constexpr const char *sync_type_names[] = {"none", "line", "target", "recurse"};

// The position of the name in sync_type_names becomes the enum value, so "line" at index 1 gives
// output_sync_type(1). The name must match in full, and an unknown one is fatal instead of being
// counted as a bad switch.
void apply_sync_switch(const command_switch *cs, const char *arg) {
  if (arg == nullptr) arg = *static_cast<const char *const *>(cs->noarg_value);
  for (size_t i = 0; i < std::size(sync_type_names); ++i)
    if (streq(arg, sync_type_names[i])) {
      *static_cast<output_sync_type *>(cs->value_ptr) = output_sync_type(i);
      return;
    }
  fatal(NILF, _("unknown output-sync type `%s'; choose none, line, target or recurse"), arg);
}

// An omitted optional argument may be given as the next word.
const char *take_next_word(const command_switch *cs, int argc, char **argv) {
  // getopt_long has already moved optind past the switch, so argv[optind] is the word that follows
  // it.
  if (optind >= argc || argv[optind] == nullptr) return nullptr;
  const char *next = argv[optind];
  // The word is taken only if it looks like a number, so "-j 4 all" uses the 4 while "-j all"
  // leaves all to be a goal. For -l a digit or a point at the start is enough, as in "-l .5".
  bool fits = cs->type == st::positive_int ? all_digits(next) : (ISDIGIT(*next) || *next == '.');
  if (!fits) return nullptr;
  // Stepping over the word keeps getopt_long from returning it again as a goal.
  ++optind;
  return next;
}

// Returns false when the switch's argument was bad.
bool apply_switch(const command_switch *cs, const char *arg, int argc, char **argv, int env) {
  // Applies to MAKEFLAGS only: a row with env 0 is parsed for its syntax and then dropped.
  bool doit = !env || cs->env;
  switch (cs->type) {
    case st::flag:
    case st::flag_off:
      // Both kinds store into an int, 1 for flag and 0 for flag_off. As -k and -S share
      // keep_going_flag, the one given last decides.
      if (doit) *static_cast<int *>(cs->value_ptr) = cs->type == st::flag;
      return true;
    case st::string:
    case st::filename:
      return !doit || apply_string_switch(cs, arg);
    case st::positive_int:
      // The following word is taken even when the switch is to be ignored; otherwise its argument
      // would be treated as a word of its own.
      if (arg == nullptr) arg = take_next_word(cs, argc, argv);
      return !doit || apply_positive_int(cs, arg);
    case st::floating:
      if (arg == nullptr) arg = take_next_word(cs, argc, argv);
      return !doit || apply_floating(cs, arg);
    case st::sync:
      if (doit) apply_sync_switch(cs, arg);
      return true;
    case st::ignore:
      return true;
  }
  return true;
}

void handle_non_switch_argument(const char *arg, int env);
void print_usage(int bad);

// Where each -f name sits in the command line: the argument's index and the
// length of the switch text before the name in it ("-f" in "-fname",
// "--file=" in "--file=name", nothing when the name is a word of its own).
// A restart rewrites exactly these places, whatever spelling was used.
struct makefile_arg {
  int index;
  size_t prefix;
};
// Entry j belongs to makefiles->list[j]. Both grow together because -f has env 0: a name can come
// only from the command line, where decode_switches() notes its place just before storing it.
std::vector<makefile_arg> makefile_args;

// Works from getopt's state just after an -f: the word before optind holds the name. For "-fname"
// optarg lies two characters into that word, giving prefix 2; for "-f name" it is the start of the
// word, giving prefix 0.
void note_makefile_arg(char **argv) {
  const char *word = argv[optind - 1];
  // If optarg does not lie within that word its offset would be meaningless, so no place is noted.
  if (optarg < word || optarg > word + strlen(word)) return;
  makefile_args.push_back(makefile_arg{optind - 1, size_t(optarg - word)});
}

// Parses one argument vector, the command line (env 0) or the words of MAKEFLAGS (env 1). It runs
// more than once per process, and later values win for single settings while lists keep growing.
// Bad switches are reported and end the run only for the command line.
void decode_switches(int argc, char **argv, int env) {
  init_switches();
  opterr = !env;
  // Setting optind to 0 makes glibc start afresh, including its position inside a cluster of
  // letters. Without that a second vector would be read from where the first one ended.
  optind = 0;
  bool bad = false;
  int c;
  while ((c = getopt_long(argc, argv, options, long_options, nullptr)) != -1) {
    // The leading dash in the option string makes getopt_long hand over plain words as the
    // argument of code 1 and leave argv in its order. The indices in makefile_args rely on that
    // order.
    if (c == 1) {
      handle_non_switch_argument(optarg, env);
      continue;
    }
    const command_switch *cs = (c == '?' || c == ':') ? nullptr : find_switch(c);
    if (cs == nullptr) {
      bad = true;
      continue;
    }
    if (!env && cs->c == 'f' && optarg != nullptr) note_makefile_arg(argv);
    if (!apply_switch(cs, optarg, argc, argv, env)) bad = true;
    // Done whether or not the argument was good; the last pool switch decoded decides the name.
    if (cs->value_ptr == &jobserver_auth) jobserver_auth_option = cs->long_name;
  }
  // "--" or the end: whatever is left is goals and assignments.
  for (; optind < argc; ++optind) handle_non_switch_argument(argv[optind], env);

  // All words are looked at before giving up, so one run reports each bad switch. The usage text
  // goes with status 2 after an error and with 0 when it was asked for.
  if (!env && (bad || print_usage_flag)) {
    print_usage(bad);
    die(bad ? 2 : 0);
  }
}

// Appends a goal to the list and to MAKECMDGOALS, so the variable shows the goals in the order
// given: after all and install it reads "all install". The file name used is the one left after
// command-line expansion.
void add_goal(const char *arg) {
  file *f = enter_file(strcache_add(expand_command_line_file(arg)));
  f->cmd_target = 1;
  dep *d = alloc_dep();
  d->file = f;
  if (lastgoal == nullptr)
    goals = d;
  else
    lastgoal->next = d;
  lastgoal = d;

  variable *v = lookup_variable(STRING_SIZE_TUPLE("MAKECMDGOALS"));
  std::string value = v != nullptr ? std::string(v->value) + ' ' + f->name : std::string(f->name);
  define_global("MAKECMDGOALS", value.c_str(), o_default, 0);
}

// Sorts a plain word into assignment or goal. Assignments are taken from both sources, but a goal
// found in MAKEFLAGS is ignored, so a parent's goals cannot become this run's.
void handle_non_switch_argument(const char *arg, int env) {
  if (arg[0] == '-' && arg[1] == '\0') return;

  char *line = xstrdup(arg);
  variable *v = try_variable_definition(NILF, line, o_command, 0);
  free(line);
  if (v != nullptr) {
    // A second assignment to the same variable adds no entry. The chain refers to the variable and
    // not to its text, so whoever writes the chain out sees the latest value.
    for (command_variable *cv = command_variables; cv != nullptr; cv = cv->next)
      if (cv->variable == v) return;
    auto *cv = static_cast<command_variable *>(xmalloc(sizeof(command_variable)));
    cv->variable = v;
    cv->next = command_variables;
    command_variables = cv;
    return;
  }
  if (!env) add_goal(arg);
}

}  // namespace

// Reads switches and assignments out of a make variable. It is called for MAKEFLAGS twice, once
// after the environment is imported and again after the makefiles are read, as they may have
// changed it.
void decode_env_switches(const char *envar, unsigned int len) {
  // Going through a reference expands the value fully, so that $(MAKEOVERRIDES) inside it turns
  // into the assignments and a doubled dollar from quote_for_env() becomes a single one again.
  std::string ref = "$(" + std::string(envar, len) + ")";
  const char *value = variable_expand(ref.c_str());
  if (value == nullptr) return;
  while (ISBLANK(*value)) ++value;
  if (*value == '\0') return;

  // The decoded lists keep pointers into this buffer, so it stays.
  // One spare byte in front leaves room for the dash of a letter run.
  size_t vlen = strlen(value);
  // The loop writes at most one byte for each byte read, so with the spare byte in front and the
  // closing NUL the buffer is large enough.
  char *buf = static_cast<char *>(xmalloc(unsigned(vlen * 2 + 3)));
  char *q = buf + 1;
  std::vector<char *> argv{nullptr, q};
  for (const char *p = value; *p != '\0';) {
    if (*p == '\\' && p[1] != '\0') {
      *q++ = p[1];
      p += 2;
    } else if (ISBLANK(*p)) {
      *q++ = '\0';
      while (ISBLANK(*p)) ++p;
      argv.push_back(q);
    } else {
      *q++ = *p++;
    }
  }
  *q = '\0';
  // MAKEFLAGS writes its single-letter switches without a dash.
  if (argv[1][0] != '-' && strchr(argv[1], '=') == nullptr) {
    // The spare byte in front becomes the dash, so "ks" is read as "-ks" without moving any text.
    // A first word with an equals sign is left alone, as it is an assignment.
    buf[0] = '-';
    argv[1] = buf;
  }
  // Counted before the closing null is added: the unused place for a program name and the words.
  // getopt_long starts at index 1 and so does not look at the null in front.
  int argc = int(argv.size());
  argv.push_back(nullptr);
  decode_switches(argc, argv.data(), 1);
}

char *quote_for_env(char *out, const char *in) {
  for (; *in != '\0'; ++in) {
    if (*in == '$')
      *out++ = '$';
    else if (ISBLANK(*in) || *in == '\\')
      *out++ = '\\';
    *out++ = *in;
  }
  return out;
}

namespace {

void append_quoted(std::string &s, const char *in) {
  std::string buf(strlen(in) * 2, '\0');
  char *end = quote_for_env(buf.data(), in);
  s.append(buf.data(), size_t(end - buf.data()));
}

// A pending MAKEFLAGS entry: arg is null for a switch without argument and
// empty for an omitted optional one.
struct flag {
  const command_switch *cs;
  std::string arg;
  bool has_arg;
  bool long_form;  // written with its long name even when it has a letter
};

// The pool in use: every reader finds it under --jobserver-auth, older
// ones a pair of descriptors under --jobserver-fds.
template <typename Add>
void announce_pool(const command_switch *cs, const stringlist *sl, Add add) {
  if (sl == nullptr || sl->idx == 0) return;
  // The last entry is the pool in use; earlier ones come from announcements it has replaced.
  const char *value = sl->list[sl->idx - 1];
  // A named pipe cannot be written as a pair of descriptors, so a value starting with "fifo:" goes
  // out under the first spelling only, while a value like "3,4" goes out under both.
  if (cs->long_name == std::string_view("jobserver-fds") && strncmp(value, "fifo:", 5) == 0) return;
  add(cs, value);
}

// Gathers in table order the settings MAKEFLAGS has to carry; switches_text() turns them into text
// from the back. Without all only the plain flags and -O are taken, and makefile leaves out the
// rows marked no_makefile.
void collect_flags(std::vector<flag> &out, int all, int makefile) {
  auto add = [&out](const command_switch *cs, const char *arg) {
    out.push_back(flag{cs, arg ? arg : "", arg != nullptr, cs->c > 127});
  };
  for (const command_switch *cs = switches; cs->c != 0; ++cs) {
    if (!cs->toenv || (makefile && cs->no_makefile)) continue;
    switch (cs->type) {
      case st::flag:
      case st::flag_off: {
        int v = *static_cast<const int *>(cs->value_ptr);
        // A flag_off row counts as set when its variable is 0, which lets two opposite switches
        // share one variable.
        bool set = cs->type == st::flag ? v != 0 : v == 0;
        if (set && (cs->default_value == nullptr || v != *static_cast<const int *>(cs->default_value)))
          add(cs, nullptr);
        break;
      }
      case st::positive_int: {
        if (!all) break;
        unsigned int v = *static_cast<const unsigned int *>(cs->value_ptr);
        if (cs->default_value != nullptr && v == *static_cast<const unsigned int *>(cs->default_value))
          break;
        // With job_slots at 0 the bare letter j is written. Any other count except the default
        // becomes "j 1": a run with 8 slots does not pass the 8 on here.
        if (cs->noarg_value != nullptr && v == *static_cast<const unsigned int *>(cs->noarg_value))
          add(cs, "");
        else if (cs->c == 'j')
          add(cs, "1");
        else
          add(cs, std::to_string(v).c_str());
        break;
      }
      case st::floating: {
        if (!all) break;
        double v = *static_cast<const double *>(cs->value_ptr);
        if (cs->default_value != nullptr && v == *static_cast<const double *>(cs->default_value)) break;
        // Reached only if noarg_value and default_value differ; for -l both are the same number,
        // so the test above has already left.
        if (cs->noarg_value != nullptr && v == *static_cast<const double *>(cs->noarg_value)) {
          add(cs, "");
        } else {
          char buf[64];
          snprintf(buf, sizeof buf, "%g", v);
          add(cs, buf);
        }
        break;
      }
      case st::string:
      case st::filename: {
        if (!all) break;
        // Added back to front, so that they come out in the order given.
        const stringlist *sl = *static_cast<stringlist *const *>(cs->value_ptr);
        if (cs->value_ptr == &jobserver_auth) {
          announce_pool(cs, sl, add);
        } else if (sl != nullptr)
          for (unsigned int i = sl->idx; i-- > 0;) add(cs, sl->list[i]);
        break;
      }
      case st::sync: {
        // -O alone means target; the other types need the long spelling,
        // as an optional argument must be attached to its switch.
        auto v = *static_cast<const output_sync_type *>(cs->value_ptr);
        if (v == output_sync_type::target)
          add(cs, "");
        else if (v != output_sync_type::none)
          out.push_back(flag{cs, sync_type_names[size_t(v)], true, true});
        break;
      }
      case st::ignore:
        break;
    }
  }
}

// Takes off a dash that was opened for further letters and got none: "-j 1 -" becomes "-j 1", and
// a text of only "-" becomes empty.
void drop_trailing_dash_word(std::string &s) {
  if (s == "-")
    s.clear();
  else if (!s.empty() && s.back() == '-')
    s.resize(s.size() - 2);
}

// Builds the switch text with a letter word kept open at its end. Letters are added to that word,
// and an argument or a long name closes it and opens a new "-". For -k with 8 jobs the steps are
// "-", "-k", "-kj 1 -" and, once trimmed, "-kj 1".
std::string switches_text(int all, int makefile) {
  std::vector<flag> pending;
  collect_flags(pending, all, makefile);
  std::string s = "-";
  // The pending list is built by pushing at the front: walk it backwards.
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    bool is_long = it->long_form;
    // The second spelling of the pool follows the first as a word of its
    // own, without an empty "-" word between them.
    if (it != pending.rbegin() && it->cs->value_ptr == &jobserver_auth &&
        std::prev(it)->cs->value_ptr == &jobserver_auth)
      s.resize(s.size() - 2);
    if (is_long) {
      s += " --";
      s += it->cs->long_name;
    } else {
      s += char(it->cs->c);
    }
    if (it->has_arg) {
      if (!it->arg.empty()) {
        // After a letter the argument is a word of its own. For -j and -l, whose arguments are
        // optional, getopt_long would not pick it up; take_next_word() does so when the text is
        // read back.
        s += is_long ? '=' : ' ';
        append_quoted(s, it->arg.c_str());
      }
      s += " -";
    } else if (is_long) {
      s += " -";
    }
  }
  drop_trailing_dash_word(s);
  return s;
}

}  // namespace

// Rebuilds MFLAGS and MAKEFLAGS from the current settings and returns the text of MAKEFLAGS, which
// the variable owns. It has to run again whenever settings change or the no_makefile switches are
// to be left out or put back.
const char *define_makeflags(int all, int makefile) {
  std::string s = switches_text(all, makefile);
  // MFLAGS gets the switches alone, with their leading dash and without the assignments or --eval
  // strings added below.
  define_global("MFLAGS", s.c_str(), o_env, 1);

  if (eval_strings != nullptr && eval_strings->idx > 0) {
    if (!s.empty()) s += ' ';
    // The --eval strings have toenv 0 and are not in the switch text. They are added as a
    // reference to the record that evaluate_eval_strings() defines, so the text is looked up on
    // expansion.
    s += "$(-*-eval-flags-*-)";
  }
  if (all && command_variables != nullptr) {
    if (!s.empty()) {
      // Together with the next addition this forms a "--" word, after which everything is an
      // assignment or a goal: "-k" grows to "-k -- $(MAKEOVERRIDES)".
      if (s.back() != '-') s += " -";
      s += "- ";
    }
    // In the usual case a makefile can keep the assignments from sub-makes by redefining
    // MAKEOVERRIDES. With posix_pedantic the record is referenced directly, and such a
    // redefinition has no effect on MAKEFLAGS.
    s += posix_pedantic ? "$(-*-command-variables-*-)" : "$(MAKEOVERRIDES)";
  } else {
    drop_trailing_dash_word(s);
  }
  // The first word of letters goes without its dash, so "-kj 1" is stored as "kj 1";
  // decode_env_switches() puts the dash back. When only long switches are set, "- --trace" becomes
  // " --trace" and begins with a blank.
  if (s[0] == '-' && s[1] != '-') s.erase(0, 1);

  // Under -e a MAKEFLAGS from the environment would outrank this
  // definition and pass the parent's switches on instead of this run's.
  if (env_overrides) {
    variable *old = lookup_variable(STRING_SIZE_TUPLE("MAKEFLAGS"));
    if (old != nullptr && (old->origin == o_env || old->origin == o_env_override))
      old->origin = o_file;
  }
  variable *v = define_global("MAKEFLAGS", s.c_str(), o_file, 1);
  if (v == nullptr) return nullptr;
  if (!all) v->export_ = v_export;
  return v->value;
}

namespace {

unsigned int choose_seed() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The process id goes into the upper bits, so makes started at nearly the same moment still tend
  // to get different seeds.
  return unsigned(now.tv_sec) ^ unsigned(now.tv_nsec) ^ (unsigned(getpid()) << 16);
}

// A restarted run finds the seed of its first run among the settings that
// came from MAKEFLAGS, ahead of the command line's own --shuffle.
bool seed_before_restart(const stringlist *sl, unsigned int *seed) {
  // The first entry that is a number wins. MAKEFLAGS is decoded before the command line, so after
  // a restart the list may read "12345", "random", and 12345 is taken.
  for (unsigned int i = 0; i < sl->idx; ++i)
    if (sl->list[i][0] != '\0' && all_digits(sl->list[i])) {
      *seed = unsigned(strtoul(sl->list[i], nullptr, 10));
      return true;
    }
  return false;
}

}  // namespace

// The last --shuffle given wins. A random seed is chosen once, and the one
// setting left is what MAKEFLAGS passes on: a sub-make replays the order.
void decode_shuffle(bool restarted) {
  if (shuffle_args == nullptr || shuffle_args->idx == 0) return;
  // Lasts until the second call, made after the makefiles are read. A "random" seen then keeps the
  // seed already chosen, so the order does not change in the middle of a run.
  static bool seeded = false;
  const char *arg = shuffle_args->list[shuffle_args->idx - 1];
  if (strcmp(arg, "none") == 0) {
    shuffle_mode = shuffle_kind::none;
    // An empty list leaves nothing for collect_flags() to write, so sub-makes are not told to
    // shuffle either.
    shuffle_args->idx = 0;
    shuffle_args->list[0] = nullptr;
    return;
  }
  if (strcmp(arg, "reverse") == 0) {
    shuffle_mode = shuffle_kind::reverse;
  } else if (strcmp(arg, "random") == 0) {
    shuffle_mode = shuffle_kind::random;
    if (!seeded && !(restarted && seed_before_restart(shuffle_args, &shuffle_seed))) shuffle_seed = choose_seed();
  } else if (*arg != '\0' && all_digits(arg)) {
    shuffle_mode = shuffle_kind::random;
    unsigned long n = strtoul(arg, nullptr, 10);
    shuffle_seed = n > UINT_MAX ? UINT_MAX : unsigned(n);
  } else {
    fatal(NILF, _("invalid --shuffle mode `%s': use random, reverse, none or a number"), arg);
  }
  seeded = true;
  // Reduces the list to the one resolved setting, which is what collect_flags() will pass on. The
  // slots exist without any growth, as stringlist_append() allocates at least five.
  shuffle_args->list[0] =
      shuffle_mode == shuffle_kind::reverse ? "reverse" : xstrdup(std::to_string(shuffle_seed).c_str());
  shuffle_args->list[1] = nullptr;
  shuffle_args->idx = 1;
}

// Combines -d with the words of --debug into db_level. Only first letters are looked at, in either
// case: "basic,jobs" sets dbg_basic and then dbg_jobs. An unknown letter is fatal.
void decode_debug_flags() {
  if (debug_flag) db_level = dbg_all;
  if (db_flags == nullptr) return;
  for (unsigned int i = 0; i < db_flags->idx; ++i) {
    for (const char *p = db_flags->list[i]; *p != '\0';) {
      switch (tolower(static_cast<unsigned char>(*p))) {
        case 'a': db_level |= dbg_all; break;
        case 'b': db_level |= dbg_basic; break;
        case 'v': db_level |= dbg_basic | dbg_verbose; break;
        case 'i': db_level |= dbg_basic | dbg_implicit; break;
        case 'j': db_level |= dbg_jobs; break;
        case 'm': db_level |= dbg_basic | dbg_makefiles; break;
        default: fatal(NILF, _("unknown debug level specification `%s'"), p);
      }
      // Only a word's first letter counts; the next word starts right
      // after one separator.
      while (*++p != '\0')
        if (*p == ',' || ISBLANK(*p)) {
          // Leaves p on the first letter of the next word, or on the NUL, where the outer loop
          // ends.
          ++p;
          break;
        }
    }
  }
}

// ---------------------------------------------------------------------------
// Usage text and version banner.

namespace {

// N_ only marks these texts for the translation catalogue; print_usage() looks each one up with
// _() as it prints it.
const char *const usage[] = {
    N_("Options:\n"),
    N_("  -b, -m                      Ignored for compatibility.\n"),
    N_("  -B, --always-make           Unconditionally make all targets.\n"),
    N_("  --build-trace=FILE          Write a timeline of the recipes run to FILE.\n"),
    N_("  -C DIRECTORY, --directory=DIRECTORY\n"
       "                              Change to DIRECTORY before doing anything.\n"),
    N_("  --compile-commands[=FILE]   Write the compiler commands run to FILE as a\n"
       "                              compilation database (compile_commands.json).\n"),
    N_("  -d                          Print lots of debugging information.\n"),
    N_("  --debug[=FLAGS]             Print various types of debugging information.\n"),
    N_("  -e, --environment-overrides\n"
       "                              Environment variables override makefiles.\n"),
    N_("  --eval=STRING               Evaluate STRING as a makefile statement.\n"),
    N_("  -f FILE, --file=FILE, --makefile=FILE\n"
       "                              Read FILE as a makefile.\n"),
    N_("  --graph[=dot|json]          Print the dependency graph of the goals; run nothing.\n"),
    N_("  -h, --help                  Print this message and exit.\n"),
    N_("  -i, --ignore-errors         Ignore errors from recipes.\n"),
    N_("  -I DIRECTORY, --include-dir=DIRECTORY\n"
       "                              Search DIRECTORY for included makefiles.\n"),
    N_("  -j [N], --jobs[=N]          Allow N jobs at once; infinite jobs with no arg.\n"),
    N_("  --jobserver-style=STYLE     Share the job slots through a pipe or a fifo.\n"),
    N_("  -k, --keep-going            Keep going when some targets can't be made.\n"),
    N_("  -l [N], --load-average[=N], --max-load[=N]\n"
       "                              Don't start multiple jobs unless load is below N.\n"),
    N_("  -L, --check-symlink-times   Use the latest mtime between symlinks and target.\n"),
    N_("  -n, --just-print, --dry-run, --recon\n"
       "                              Don't actually run any recipe; just print them.\n"),
    N_("  -o FILE, --old-file=FILE, --assume-old=FILE\n"
       "                              Consider FILE to be very old and don't remake it.\n"),
    N_("  -O[TYPE], --output-sync[=TYPE]\n"
       "                              Synchronise output of parallel jobs by TYPE.\n"),
    N_("  -p, --print-data-base       Print make's internal database.\n"),
    N_("  -q, --question              Run no recipe; exit status says if up to date.\n"),
    N_("  -r, --no-builtin-rules      Disable the built-in implicit rules.\n"),
    N_("  -R, --no-builtin-variables  Disable the built-in variable settings.\n"),
    N_("  -s, --silent, --quiet       Don't echo recipes.\n"),
    N_("  -S, --no-keep-going, --stop\n"
       "                              Turns off -k.\n"),
    N_("  --shuffle[={random|reverse|none|SEED}]\n"
       "                              Visit and start prerequisites in a permuted order.\n"),
    N_("  -t, --touch                 Touch targets instead of remaking them.\n"),
    N_("  --trace                     Print why each target is remade, and every recipe line.\n"),
    N_("  -v, --version               Print the version number of make and exit.\n"),
    N_("  -w, --print-directory       Print the current directory.\n"),
    N_("  --no-print-directory        Turn off -w, even if it was turned on implicitly.\n"),
    N_("  -W FILE, --what-if=FILE, --new-file=FILE, --assume-new=FILE\n"
       "                              Consider FILE to be infinitely new.\n"),
    N_("  --warn-undefined-variables  Warn when an undefined variable is referenced.\n"),
};

bool have_remote_description() { return remote_description != nullptr && *remote_description != '\0'; }

void print_usage(int bad) {
  if (print_version_flag) print_version();
  FILE *out = bad ? stderr : stdout;
  fprintf(out, _("Usage: %s [options] [target] ...\n"), program);
  for (const char *line : usage) fputs(_(line), out);
  if (have_remote_description())
    fprintf(out, _("\nThis program built for %s (%s)\n"), make_host, remote_description);
  else
    fprintf(out, _("\nThis program built for %s\n"), make_host);
  fputs(_("Report problems to the YIR Make developers.\n"), out);
}

}  // namespace

// Prints the banner at most once per process. settle_settings(), print_usage() and die() may each
// ask for it in the same run, and the static flag makes the later calls do nothing.
void print_version() {
  static bool printed_version = false;
  if (printed_version) return;
  // In a database dump every line is a comment.
  const char *precede = print_data_base_flag ? "# " : "";
  printf("%sYIR Make %s\n", precede, version_string);
  if (have_remote_description())
    printf(_("%sBuilt for %s (%s)\n"), precede, make_host, remote_description);
  else
    printf(_("%sBuilt for %s\n"), precede, make_host);
  printf(_("%sCopyright (C) 2024 The YIR Make developers.\n"), precede);
  printf(_("%sThis is free software: you are free to change and redistribute it.\n"), precede);
  printf(_("%sYou may copy it under the terms of its licence, found with its sources.\n"), precede);
  printf(_("%sThere is NO WARRANTY, to the extent permitted by law.\n"), precede);
  printed_version = true;
  // The banner has to leave the buffer before child processes write to the same output.
  fflush(stdout);
}

// ---------------------------------------------------------------------------
// Helpers of the main sequence.

const char *expand_command_line_file(const char *name) {
  // An empty name, as from -f "", ends the run here, so the result is never an empty string.
  if (name[0] == '\0') fatal(NILF, _("empty string invalid as file name"));

  char *expanded = nullptr;
  if (name[0] == '~') {
    expanded = tilde_expand(name);
    if (expanded != nullptr) name = expanded;
  }
  // "./foo", ".//foo" and "././foo" all name foo.
  while (name[0] == '.' && name[1] == '/' && name[2] != '\0') {
    name += 2;
    while (*name == '/') ++name;
  }
  // ".//" loses all its characters in the loop above and is given a name again here. Plain "./"
  // does not enter the loop, as nothing follows the slash.
  if (*name == '\0') name = "./";

  // The cache keeps the text, so the expanded copy can be freed and callers may hold the result
  // without owning it.
  const char *cached = strcache_add(name);
  free(expanded);
  return cached;
}

// Creates a temporary file for writing. mkstemp fills in the X characters in place, hence the copy
// of the template, which *name then owns. It returns null with the system error in errno, and
// *name is set even then.
FILE *open_tmpfile(char **name, const char *template_name) {
  *name = xstrdup(template_name);
  int fd = mkstemp(*name);
  if (fd < 0) return nullptr;
  FILE *f = fdopen(fd, "w");
  if (f == nullptr) close(fd);
  return f;
}

// Has to run before any variable, file or cached string is used; start_up() calls it ahead of the
// first definitions.
void initialize_global_hash_tables() {
  init_hash_global_variable_set();
  strcache_init();
  init_hash_files();
  hash_init_directories();
  hash_init_function_table();
}

// Handler for SIGUSR1: switches debugging output off or on in a running make. The earlier level is
// not remembered, so a run started with -d goes to none and then to basic, not back to all.
void debug_signal_handler(int) { db_level = db_level ? dbg_none : dbg_basic; }

void print_data_base() {
  time_t when = time(nullptr);
  printf(_("\n# Make data base, printed on %s"), ctime(&when));
  print_variable_data_base();
  print_dir_data_base();
  print_rule_data_base();
  print_file_data_base();
  print_vpath_data_base();
  strcache_print_stats("#");
  when = time(nullptr);
  printf(_("\n# Finished Make data base on %s\n"), ctime(&when));
}

void die(int status) {
#ifdef MAKE_UNIT_TEST
  // Tests check fatal paths: leave the process and its state alone.
  throw make_exit{status};
#else
  // Guards against coming back: a step of the shutdown may itself fail and call die(). The second
  // entry exits at once with its own status instead of starting the steps over.
  static bool dying = false;
  leaving_status = status;
  if (dying) exit(status);
  dying = true;
  // A job's block that was being written to goes out before the last words.
  if (output_context != nullptr) {
    output_dump(output_context);
    output_context = nullptr;
  }

  if (print_version_flag) print_version();
  while (job_slots_used > 0) reap_children(1, status != 0);
  // The loop above has emptied the job slots, so no recipe is running any more when the traces are
  // finished, the intermediate files removed and the job pool cleaned up.
  finish_trace_outputs(true);
  remote_cleanup();
  remove_intermediates(0);
  if (print_data_base_flag) print_data_base();
  verify_file_data_base();
  clean_jobserver(status);
  if (directory_before_chdir != nullptr && chdir(directory_before_chdir) < 0) {
    // Nothing to be done about it on the way out.
  }
  // Comes after the return to the first directory and after the last output of the steps above, so
  // the closing message stands at the end.
  log_working_directory(0);
  exit(status);
#endif
}

#ifndef MAKE_UNIT_TEST
namespace {

// State of the main sequence.
char *stdin_nm = nullptr;
// Becomes 2 when a makefile that mattered could not be remade. run_goals() returns it when the
// goals themselves went well, so the failure still shows in the exit status.
int makefile_status = 0;
// How often this run has already restarted itself, 0 at first. It arrives through MAKE_RESTARTS in
// the environment, since no memory survives the exec.
unsigned int restarts = 0;
dep *read_makefiles = nullptr;

// The working directory; CURDIR and starting_directory point here. It
// may be longer than PATH_MAX.
std::string current_directory;

// Reads the working directory into current_directory; false (reported,
// and current_directory empty) when it cannot be had.
bool read_current_directory() {
  // Starts at 256 bytes and doubles while getcwd reports ERANGE: 256, 512, 1024 and so on. Other
  // errors end the attempt.
  std::string buf(256, '\0');
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) {
      perror_with_name("getcwd", "");
      current_directory.clear();
      return false;
    }
    buf.resize(buf.size() * 2);
  }
  // Assigning from c_str() stops at the first NUL; copying buf itself would carry its unused tail
  // along in the length.
  current_directory = buf.c_str();
  return true;
}

// Lifts the soft stack limit to the hard one and remembers the old pair. If the limit is already
// at its maximum or cannot be read, rlim_cur is set to 0 as the sign that nothing was changed.
void raise_stack_limit() {
  rlimit rlim;
  if (getrlimit(RLIMIT_STACK, &rlim) == 0 && rlim.rlim_cur > 0 && rlim.rlim_cur < rlim.rlim_max) {
    stack_limit = rlim;
    rlim.rlim_cur = rlim.rlim_max;
    setrlimit(RLIMIT_STACK, &rlim);
  } else {
    stack_limit.rlim_cur = 0;
  }
}

void install_fatal_signal(int sig) {
  // signal() returns the earlier disposition, so the handler is installed first and taken back if
  // the signal was being ignored, as SIGHUP is under nohup. Only signals that keep the handler
  // enter fatal_signal_set.
  if (signal(sig, fatal_error_signal) == SIG_IGN)
    signal(sig, SIG_IGN);  // what the invoker ignored stays ignored
  else
    sigaddset(&fatal_signal_set, sig);
}

void install_signal_handlers() {
  sigemptyset(&fatal_signal_set);
  for (int sig : {SIGHUP, SIGQUIT, SIGINT, SIGTERM, SIGXCPU, SIGXFSZ}) install_fatal_signal(sig);
  // An ignored SIGCHLD is inherited through exec, and with it the kernel would discard the exit
  // status of children before they could be waited for.
  signal(SIGCHLD, SIG_DFL);
}

void set_program_name(const char *argv0) {
  if (argv0 == nullptr || *argv0 == '\0') {
    program = "make";
    return;
  }
  const char *slash = strrchr(argv0, '/');
  program = slash != nullptr ? slash + 1 : argv0;
}

void read_start_directory() {
  directory_before_chdir = read_current_directory() ? xstrdup(current_directory.c_str()) : nullptr;
}

void define_initial_variables() {
  variable *v = define_global(".VARIABLES", "", o_default, 0);
  if (v != nullptr) v->special = 1;
  v = define_global(".RECIPEPREFIX", "", o_default, 0);
  if (v != nullptr) v->special = 1;
  define_global(".SHELLFLAGS", "-c", o_default, 0);
  define_global(".FEATURES",
                "target-specific order-only second-expansion else-if shortest-stem undefine "
                "archives jobserver jobserver-fifo check-symlink grouped-target extra-prereqs notintermediate output-sync "
                "shuffle",
                o_default, 0);
}

// Turns each environment entry into an exported recursive variable. The split is at the first
// equals sign, so "A=b=c" gives A the value "b=c". Entries without a name or an equals sign are
// skipped.
void import_environment(char **envp) {
  for (char **ep = envp; ep != nullptr && *ep != nullptr; ++ep) {
    const char *entry = *ep;
    const char *eq = strchr(entry, '=');
    if (eq == nullptr || eq == entry) continue;  // not a variable
    unsigned int len = unsigned(eq - entry);
    variable *v = define_variable_global(entry, len, eq + 1, o_env, 1, NILF);
    if (v == nullptr) continue;
    v->export_ = v_export;
    if (len == 5 && strneq(entry, "SHELL", 5)) {
      // Recipes get the SHELL that the user's environment had, not the one a makefile sets for
      // running recipes, so the variable is not exported and the original value is put aside in
      // shell_var.
      v->export_ = v_noexport;
      shell_var.name = const_cast<char *>("SHELL");
      shell_var.length = 5;
      shell_var.value = xstrdup(eq + 1);
    } else if (len == 13 && strneq(entry, "MAKE_RESTARTS", 13)) {
      // The count concerns this process alone. If it were exported, a sub-make would believe that
      // it had been restarted.
      v->export_ = v_noexport;
      restarts = unsigned(atoi(eq + 1));
    }
  }
}

// Writes the command-line assignments into a hidden variable that MAKEOVERRIDES refers to, most
// recent first. A simple variable is written with ":=" and a recursive one with "=", so a sub-make
// defines the same kind: B:=2 given after A=1 yields "B:=2 A=1".
void define_command_variables_record() {
  std::string s;
  for (command_variable *cv = command_variables; cv != nullptr; cv = cv->next) {
    variable *v = cv->variable;
    append_quoted(s, std::string(v->name, size_t(v->length)).c_str());
    if (!v->recursive) s += ':';
    s += '=';
    append_quoted(s, v->value);
    s += ' ';
  }
  if (!s.empty()) s.pop_back();
  define_global("-*-command-variables-*-", s.c_str(), o_automatic, 0);
  define_global("MAKEOVERRIDES", "${-*-command-variables-*-}", o_env, 1);
}

// Each -C is relative to the one before, so "-C a -C b" ends in a/b. The first directory that
// cannot be entered ends the run.
void change_directories() {
  if (directories == nullptr) return;
  for (unsigned int i = 0; i < directories->idx; ++i)
    if (chdir(directories->list[i]) < 0) pfatal_with_name(directories->list[i]);
}

// Parses the leading digits of MAKELEVEL: "3x" gives 3, while an empty or negative value gives 0.
unsigned int read_makelevel() {
  variable *v = lookup_variable(STRING_SIZE_TUPLE("MAKELEVEL"));
  if (v == nullptr || v->value[0] == '\0' || v->value[0] == '-') return 0;
  // A level that does not fit stays at the largest one whose sub-makes can
  // still count one more, instead of wrapping round.
  constexpr unsigned int max_level = UINT_MAX - 1;
  unsigned int level = 0;
  for (const char *p = v->value; ISDIGIT(*p); ++p) {
    unsigned int digit = unsigned(*p - '0');
    // Tests before multiplying, so the arithmetic cannot wrap. With a 32-bit unsigned int
    // max_level is 4294967294: from level 429496729 a digit 4 still fits, but a digit 5 gives the
    // bound 429496728 and the maximum is returned.
    if (level > (max_level - digit) / 10) return max_level;
    level = level * 10 + digit;
  }
  return level;
}

// Reads the directory again only when -C was given, as the value from start-up is otherwise still
// right. It has to follow change_directories(), and CURDIR is defined even when reading failed,
// then as empty text.
void set_starting_directory() {
  bool known = directories == nullptr || read_current_directory();
  starting_directory = known ? current_directory.data() : nullptr;
  define_global("CURDIR", current_directory.c_str(), o_file, 0);
}

// Gives a file the state of one whose update has succeeded, so that no recipe is run for it. Used
// for the copy of standard input and for the -o files.
void mark_finished(file *f) {
  f->updated = 1;
  f->update_status = 0;
  f->command_state = cs_finished;
}

// Standard input can be read only once, but a restart has to read the makefile again, so it is
// copied to a temporary file that stands in for "-". A non-null stdin_nm also shows that "-" was
// already used.
void copy_stdin_makefile(unsigned int i) {
  if (stdin_nm != nullptr) fatal(NILF, _("Makefile from standard input specified twice."));

  const char *tmpdir = getenv("TMPDIR");
  if (tmpdir == nullptr || *tmpdir == '\0') tmpdir = "/var/tmp/";
  std::string templ = tmpdir;
  // TMPDIR may or may not end in a slash; one is added only when needed, so "/tmp" gives
  // "/tmp/YmXXXXXX".
  if (templ.back() != '/') templ += '/';
  templ += "YmXXXXXX";

  FILE *out = open_tmpfile(&stdin_nm, templ.c_str());
  if (out == nullptr) pfatal_with_name(_("fopen (temporary file)"));
  char buf[2048];
  while (!feof(stdin) && !ferror(stdin)) {
    size_t n = fread(buf, 1, sizeof buf, stdin);
    if (n > 0 && fwrite(buf, 1, n, out) != n) pfatal_with_name(_("fwrite (temporary file)"));
  }
  fclose(out);

  // The list entry itself is replaced, so the makefile reader opens the copy and
  // rewrite_makefile_arguments() later puts its name where "-" stood.
  makefiles->list[i] = strcache_add(stdin_nm);
  // Never remade, never deleted as an intermediate file.
  file *f = enter_file(strcache_add(stdin_nm));
  mark_finished(f);
  f->intermediate = 0;
  f->dontcare = 0;
}

void read_stdin_makefiles() {
  if (makefiles == nullptr) return;
  for (unsigned int i = 0; i < makefiles->idx; ++i)
    if (strcmp(makefiles->list[i], "-") == 0) copy_stdin_makefile(i);
}

// Puts the real SIGCHLD handler in place of the default set during start-up. SA_RESTART lets a
// system call interrupted by a child's end resume instead of failing with EINTR.
void install_late_signal_handlers() {
  struct sigaction sa{};
  sa.sa_handler = child_handler;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGCHLD, &sa, nullptr);
  signal(SIGUSR1, debug_signal_handler);
}

void evaluate_eval_strings() {
  if (eval_strings == nullptr) return;
  std::string flags;
  for (unsigned int i = 0; i < eval_strings->idx; ++i) {
    // Evaluation works on a scratch copy, because the text in the list is needed unchanged for the
    // record just below and for a restart.
    char *copy = xstrdup(eval_strings->list[i]);
    eval_buffer(copy);
    free(copy);
    if (i > 0) flags += ' ';
    flags += "--eval=";
    append_quoted(flags, eval_strings->list[i]);
  }
  // Defined after all strings have been evaluated; MAKEFLAGS refers to this variable, so sub-makes
  // evaluate the same strings.
  define_global("-*-eval-flags-*-", flags.c_str(), o_automatic, 0);
}

void mark_old_files() {
  if (old_files == nullptr) return;
  for (unsigned int i = 0; i < old_files->idx; ++i) {
    file *f = enter_file(strcache_add(old_files->list[i]));
    f->last_mtime = f->mtime_before_update = mtime_old;
    mark_finished(f);
  }
}

// Gives the -W files the newest possible time. When this happens matters in a restarted run; see
// the two calls, one before and one after the makefiles are checked.
void mark_new_files() {
  if (new_files == nullptr) return;
  for (unsigned int i = 0; i < new_files->idx; ++i) {
    file *f = enter_file(strcache_add(new_files->list[i]));
    f->last_mtime = f->mtime_before_update = mtime_new;
  }
}

void remove_stdin_makefile() {
  // A file that is already gone is no error. A restart happens before this point, so the copy is
  // still there for the new run.
  if (stdin_nm != nullptr && unlink(stdin_nm) < 0 && errno != ENOENT)
    perror_with_name(_("unlink (temporary file): "), stdin_nm);
}

// Finds the file named by .DEFAULT_GOAL, or returns null when the variable is unset or empty. A
// recursive value is expanded first, and the text is copied because the parser moves through it.
file *default_goal_file() {
  variable *v = lookup_variable(STRING_SIZE_TUPLE(".DEFAULT_GOAL"));
  if (v == nullptr) v = default_goal_var;
  if (v == nullptr || v->value == nullptr) return nullptr;
  char *text = xstrdup(v->recursive ? variable_expand(v->value) : v->value);
  file *f = nullptr;
  if (*text != '\0') {
    // The whole text is first tried as one existing file, so a known target with a blank in its
    // name is found. Only then is it split into names, where more than one is fatal.
    f = lookup_file(text);
    if (f == nullptr) {
      char *p = text;
      nameseq *ns = PARSE_FILE_SEQ(&p, nameseq, '\0', nullptr, 0);
      if (ns != nullptr) {
        if (ns->next != nullptr) fatal(NILF, _(".DEFAULT_GOAL contains more than one target"));
        f = enter_file(strcache_add(ns->name));
        free_ns_chain(ns);
      }
    }
  }
  free(text);
  return f;
}

// Goals from the command line win; otherwise the default goal becomes the only entry. On return
// goals is not null, since both other outcomes end in fatal().
void determine_goals() {
  if (goals != nullptr) {
    lastgoal->next = nullptr;
    return;
  }
  if (file *f = default_goal_file(); f != nullptr) {
    goals = alloc_dep();
    goals->file = f;
  }
  if (goals == nullptr) {
    if (read_makefiles == nullptr) fatal(NILF, _("No targets specified and no makefile found"));
    fatal(NILF, _("No targets"));
  }
}

// Updates the goals, with the mtime prefetch started before and stopped after the whole update. A
// status of 1 or 2 is returned as it is; anything else gives way to makefile_status, so a failed
// makefile makes an otherwise good run return 2.
int run_goals() {
  DB(dbg_basic, (_("Updating goal targets....\n")));
  prefetch_mtimes(goals);
  const int status = update_goal_chain(goals);
  prefetch_stop();
  switch (status) {
    case 1:
      return 1;
    case 2:
      return 2;
    default:
      return makefile_status;
  }
}

// ---------------------------------------------------------------------------
// Remaking the makefiles and the restart.

file_timestamp makefile_mtime(file *f) { return file_mtime_no_search(f); }

// A double-colon makefile with a recipe and no prerequisites would be
// remade every time, restarting forever.
bool might_loop(file *f) {
  if (f->double_colon == nullptr) return false;
  // One target may have several double-colon rules, chained through prev; a single one with a
  // recipe and no prerequisites is enough to exclude the makefile.
  for (file *d = f->double_colon; d != nullptr; d = d->prev)
    if (d->cmds != nullptr && d->deps == nullptr) return true;
  return false;
}

// Drops the makefiles that might loop from read_makefiles and records the time of each one kept.
// Entry i of the result belongs to the i-th dep left in the list, which analyse_failed_makefiles()
// relies on, so the list must not change in between.
std::vector<file_timestamp> prune_and_measure_makefiles() {
  std::vector<file_timestamp> mtimes;
  dep *last = nullptr;
  for (dep *d = read_makefiles; d != nullptr;) {
    if (might_loop(d->file)) {
      DB(dbg_verbose, (_("Makefile `%s' might loop; not remaking it.\n"), d->file->name));
      // The successor is read before the node is freed. last stays where it is, since the removed
      // node is no longer part of the list.
      dep *next = d->next;
      if (last == nullptr)
        read_makefiles = next;
      else
        last->next = next;
      free_dep(d);
      d = next;
      continue;
    }
    mtimes.push_back(makefile_mtime(d->file));
    last = d;
    d = d->next;
  }
  return mtimes;
}

// After a failed update: report what mattered; true when a makefile changed.
bool analyse_failed_makefiles(const std::vector<file_timestamp> &mtimes, bool *any_failed) {
  bool any_remade = false;
  *any_failed = false;
  unsigned int i = 0;
  for (dep *d = read_makefiles; d != nullptr; d = d->next, ++i) {
    file *f = d->file;
    f->considered = 0;
    bool dont_care = (d->changed & read_dont_care) != 0;
    if (f->updated) {
      if (f->update_status == 0) {
        // A successful update counts only if the time stamp changed: a recipe that left the file
        // alone is no reason to restart.
        any_remade |= makefile_mtime(f) != mtimes[i];
      } else if (!dont_care) {
        error(NILF, _("Failed to remake makefile `%s'."), f->name);
        file_timestamp mt = makefile_mtime(f);
        // A failed recipe may still have written the file. If it exists and its time differs from
        // before, what was read is out of date and a restart is due despite the error.
        any_remade |= mt != mtime_nonexistent && mt != mtimes[i];
        makefile_status = 2;
      }
    } else if (!dont_care) {
      const char *name = d->name != nullptr ? d->name : f->name;
      // Both cases are reported, but only a makefile that was not included sets any_failed, which
      // makes remake_makefiles() end the run with status 2.
      if (d->changed & read_included) {
        error(NILF, _("Included makefile `%s' was not found."), name);
      } else {
        error(NILF, _("Makefile `%s' was not found"), name);
        *any_failed = true;
      }
    }
  }
  read_makefiles = nullptr;
  return any_remade;
}

NORETURN void restart(char **argv);

// Treats the makefiles as goals. Status 0 means something was remade and leads to restart(), which
// does not return; status 2 is looked at file by file. After any other status the run goes on with
// the makefiles as they were read.
void remake_makefiles(char **argv) {
  int saved_db_level = db_level;
  // Debug output about makefiles is shown only when asked for; the level is put back once the run
  // goes on.
  if (!ISDB(dbg_makefiles)) db_level = dbg_none;
  DB(dbg_basic, (_("Updating makefiles....\n")));

  std::vector<file_timestamp> mtimes = prune_and_measure_makefiles();
  // Leaves -n, -q and -t out of MAKEFLAGS, so that a sub-make used to produce a makefile does its
  // work. make_main() defines the full set again afterwards.
  define_makeflags(1, 1);
  rebuilding_makefiles = 1;
  int status = update_goal_chain(read_makefiles);
  rebuilding_makefiles = 0;

  if (status == 0) restart(argv);
  if (status == 2) {
    bool any_failed;
    if (analyse_failed_makefiles(mtimes, &any_failed)) restart(argv);
    if (any_failed) die(2);
  }
  db_level = saved_db_level;
}

// The -f names were normalised (and "-" replaced): pass those on, each in
// the place its switch had, so that long and clustered spellings keep
// every name with its own switch.
void rewrite_makefile_arguments(char **argv) {
  if (makefiles == nullptr) return;
  for (size_t j = 0; j < makefile_args.size() && j < makefiles->idx; ++j) {
    const makefile_arg &a = makefile_args[j];
    if (a.prefix == 0) {
      argv[a.index] = const_cast<char *>(makefiles->list[j]);
    } else {
      // Keeps the switch text and exchanges the name: for "--file=./a.mk" the prefix is 7, and
      // with the normalised name the word becomes "--file=a.mk".
      std::string word(argv[a.index], a.prefix);
      word += makefiles->list[j];
      argv[a.index] = xstrdup(word.c_str());
    }
  }
}

// Returns argv itself unless a makefile came from standard input; then it makes a larger vector
// with room for one more word and the closing null.
char **restart_arguments(char **argv) {
  if (stdin_nm == nullptr) return argv;
  int argc = 0;
  while (argv[argc] != nullptr) ++argc;
  char **nargv = static_cast<char **>(xmalloc(unsigned((argc + 2) * sizeof(char *))));
  memcpy(nargv, argv, size_t(argc) * sizeof(char *));
  // The new run must treat the copy of standard input as old.
  nargv[argc] = xstrdup(concat(2, "-o", stdin_nm));
  nargv[argc + 1] = nullptr;
  return nargv;
}

// The result goes into the environment, which keeps the pointer and not a copy. It is therefore
// allocated and not freed by the callers.
char *format_env(const char *name, unsigned int value) {
  std::string s = std::string(name) + '=' + std::to_string(value);
  return xstrdup(s.c_str());
}

void update_restart_environment() {
  for (char **ep = environ; *ep != nullptr; ++ep) {
    if (strneq(*ep, "MAKELEVEL=", 10)) {
      *ep = format_env("MAKELEVEL", makelevel);
    } else if (strneq(*ep, "MAKE_RESTARTS=", 14)) {
      *ep = format_env("MAKE_RESTARTS", restarts);
      // Zero now means that the entry was found and replaced, so the putenv() after the loop is
      // skipped and the variable does not appear twice.
      restarts = 0;
    }
  }
  if (restarts != 0) putenv(format_env("MAKE_RESTARTS", restarts));
}

// MAKEFLAGS refers to the assignments through $(MAKEOVERRIDES), which the
// new run expands before it has defined anything itself. Assignments that
// came from our own MAKEFLAGS (a sub-make's, from its parent) are on no
// command line, so without this they would come back as mere environment
// variables that the makefile may override. Oldest first, so that the new
// run's chain has the same order as ours.
void pass_command_variables_on() {
  if (command_variables == nullptr) return;
  std::vector<const command_variable *> chain;
  // command_variables has the newest first; collecting the pointers allows the walk from the back
  // that writes the oldest first.
  for (const command_variable *cv = command_variables; cv != nullptr; cv = cv->next)
    chain.push_back(cv);
  std::string s = "MAKEOVERRIDES=";
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const variable *v = (*it)->variable;
    if (it != chain.rbegin()) s += ' ';
    append_quoted(s, std::string(v->name, size_t(v->length)).c_str());
    if (!v->recursive) s += ':';
    s += '=';
    append_quoted(s, v->value);
  }
  putenv(xstrdup(s.c_str()));
}

// Ends this run's affairs and executes the program again with the same arguments, so that the
// remade makefiles are read. State reaches the new run only through the argument vector and the
// environment, and both are complete before exec_command().
void restart(char **argv) {
  remove_intermediates(0);
  if (print_data_base_flag) print_data_base();
  log_working_directory(0);
  clean_jobserver(0);
  finish_trace_outputs(false);
  // The new program makes its own lock: it cannot know this one is ours.
  if (output_sync_remove_lock()) sync_lock = nullptr;

  rewrite_makefile_arguments(argv);
  char **nargv = restart_arguments(argv);

  // The -C switches are still in the arguments and will be applied again, so the new run must
  // begin in the directory this one began in; from elsewhere a relative -C would lead to the wrong
  // place.
  if (directories != nullptr && directories->idx > 0) {
    bool failed = directory_before_chdir == nullptr;
    if (!failed && chdir(directory_before_chdir) < 0) {
      perror_with_name("chdir", "");
      failed = true;
    }
    if (failed) fatal(NILF, _("Couldn't change back to original directory."));
  }

  // Counted before the environment is written, so the new run sees a number above 0 and holds back
  // -B and -W until its makefiles are checked.
  ++restarts;
  const char *flags = define_makeflags(1, 1);
  std::string mf = std::string("MAKEFLAGS=") + (flags != nullptr ? flags : "");
  putenv(xstrdup(mf.c_str()));
  pass_command_variables_on();

  if (ISDB(dbg_basic)) {
    printf(_("Re-executing[%u]:"), restarts);
    for (char **p = nargv; *p != nullptr; ++p) printf(" %s", *p);
    putchar('\n');
  }
  // Comes after the message above because it may set restarts to 0.
  update_restart_environment();

  // Text still in the stdio buffers would be lost with the exec.
  fflush(stdout);
  fflush(stderr);
  // Closed so that the descriptor does not stay open in the new program.
  if (job_rfd >= 0) close(job_rfd);
  exec_command(nargv, environ);
}

// ---------------------------------------------------------------------------
// The start-up sequence.

void start_up(int argc, char **argv, char **envp) {
  // The early part of the run: limits, signals, tables, first variables and the decoding of
  // switches. The tables come before the first variable, the environment before MAKEFLAGS is
  // decoded, and MAKEFLAGS before the command line, so that the command line has the last word.
  makefile_status = 0;
  restarts = 0;
  raise_stack_limit();
  atexit(close_stdout);
  reading_file = nullptr;

  setlocale(LC_ALL, "");
  bindtextdomain("make", LOCALEDIR);
  textdomain("make");

  install_signal_handlers();
  // Static because stdout goes on using the buffer until the process exits, long after this
  // function has returned.
  static char stdout_buffer[1024];
  setvbuf(stdout, stdout_buffer, _IOLBF, sizeof stdout_buffer);

  // Started with no arguments at all: argv[0] is the vector's terminator, so
  // give the program a vector of its own instead of writing over it.
  static char no_name[] = "";
  static char *no_args[] = {no_name, nullptr};
  if (argv[0] == nullptr) {
    argv = no_args;
    argc = 1;
  }
  set_program_name(argv[0]);

  user_access();
  initialize_global_hash_tables();
  read_start_directory();
  define_initial_variables();
  import_environment(envp);
  define_shell_variable();

  decode_env_switches(STRING_SIZE_TUPLE("MAKEFLAGS"));
  // Stands between the two decodings, where the trace settings are still exactly those that
  // MAKEFLAGS brought.
  note_inherited_trace_options();
  decode_switches(argc, argv, 0);
  decode_shuffle(restarts > 0);
  decode_debug_flags();
  settle_trace_options();
}

// Works out what follows from the switches. Whatever depends on the working directory, such as the
// include path, CURDIR and makefile names, comes after change_directories().
void settle_settings(char **argv) {
  // In a restarted run -B is held back while makefiles are checked; otherwise they would be remade
  // each time and the restarts would not end. make_main() applies it to the goals later.
  always_make_flag = always_make_set && restarts == 0;

  if (print_version_flag || print_data_base_flag || db_level) print_version();
  if (print_version_flag) die(0);

  // A relative program path must still work after -C.
  if (!current_directory.empty() && argv[0][0] != '/' && strchr(argv[0], '/') != nullptr)
    argv[0] = xstrdup(concat(3, current_directory.c_str(), "/", argv[0]));

  // A program name without a slash stays as typed and is left to the PATH search. MAKE refers to
  // this variable recursively, so changing MAKE_COMMAND changes MAKE too.
  define_global("MAKE_COMMAND", argv[0], o_default, 0);
  define_global("MAKE", "$(MAKE_COMMAND)", o_default, 1);
  if (command_variables != nullptr) define_command_variables_record();

  change_directories();
  makelevel = read_makelevel();
  // Directory messages are turned on for -C and for sub-makes unless -s is given. The test for
  // --no-print-directory comes afterwards so that it wins over this and over an explicit -w.
  if (!silent_flag && (directories != nullptr || makelevel > 0)) print_directory_flag = 1;
  if (inhibit_print_directory_flag) print_directory_flag = 0;
  if (no_builtin_variables_flag) no_builtin_rules_flag = 1;

  construct_include_path(include_directories != nullptr ? include_directories->list : nullptr);
  set_starting_directory();
  read_stdin_makefiles();
  install_late_signal_handlers();
}

// Sets up suffixes, automatic and default variables before any makefile is read. MAKEFLAGS is
// defined here without arguments or assignments, so makefiles can already look at its flags.
void define_builtins() {
  set_default_suffixes();
  install_default_suffix_rules();
  define_automatic_variables();
  define_makeflags(0, 0);
  define_default_variables();

  default_file = enter_file(strcache_add(".DEFAULT"));
  default_goal_var = define_global(".DEFAULT_GOAL", "", o_file, 0);
}

// Tools that colour their output for a terminal can still tell that they
// write to one in the end, although their output is captured first.
void export_terminal_names() {
  static constexpr struct {
    int fd;
    const char *name;
  } streams[] = {{1, "MAKE_TERMOUT"}, {2, "MAKE_TERMERR"}};
  for (const auto &s : streams) {
    // A variable that already exists is left alone: a sub-make inherits the name from its parent,
    // whose own stream was the terminal.
    if (!isatty(s.fd) || lookup_variable(s.name, unsigned(strlen(s.name))) != nullptr) continue;
    const char *tty = ttyname(s.fd);
    // isatty() said yes, so if the name cannot be found the variable still gets a non-empty value.
    variable *v = define_global(s.name, tty != nullptr ? tty : "true", o_default, 0);
    if (v != nullptr) v->export_ = v_export;
  }
}

// Under -Orecurse every sub-make's output is captured whole, and so is that
// of its own sub-makes; a make that lets its sub-makes share its output
// must not let them believe so.
void pass_on_whole_capture() {
  const unsigned int len = unsigned(strlen(output_captured_var));
  if (output_sync_active && output_sync == output_sync_type::recurse) {
    variable *v = define_global(output_captured_var, "1", o_default, 0);
    if (v != nullptr) v->export_ = v_export;
  } else if (variable *v = lookup_variable(output_captured_var, len); v != nullptr) {
    v->export_ = v_noexport;
  }
}

// Reads the makefiles and settles whatever they can influence. MAKEFLAGS is decoded again first,
// since a makefile may have added switches that the job pool, the output capture and the built-in
// rules depend on.
void read_and_prepare() {
  read_makefiles = read_all_makefiles(makefiles != nullptr ? makefiles->list : nullptr);
  decode_env_switches(STRING_SIZE_TUPLE("MAKEFLAGS"));
  decode_shuffle(restarts > 0);
  jobserver_setup();
  // Follows jobserver_setup(), so that MAKEFLAGS can name the pool.
  define_makeflags(1, 0);

  snap_deps();
  // After .NOTPARALLEL is known; the next MAKEFLAGS names the lock.
  output_sync_setup(&sync_lock);
  if (output_sync_active) export_terminal_names();
  if (output_sync != output_sync_type::none) pass_on_whole_capture();
  convert_to_pattern();
  install_default_implicit_rules();
  // Needs the full set of pattern rules, so it follows both the conversion of suffix rules and the
  // installing of the default ones.
  count_implicit_rule_limits();
  build_vpath_lists();

  mark_old_files();
  // In a restarted run the -W files wait until the makefiles are checked. If a makefile depended
  // on one of them, it would look out of date each time and the run would restart without end.
  if (restarts == 0) mark_new_files();
  remote_setup();
}

// The whole run in order. It does not return normally: it leaves through die(), through fatal(),
// or through restart(), which replaces the process.
int make_main(int argc, char **argv, char **envp) {
  start_up(argc, argv, envp);
  settle_settings(argv);
  define_builtins();
  evaluate_eval_strings();
  read_and_prepare();

  // The graph shows the makefiles as they are: nothing is run for it.
  if (read_makefiles != nullptr && graph_formats == nullptr) remake_makefiles(argv);

  // Defines MAKEFLAGS afresh, because remake_makefiles() left it without -n, -q and -t, and the
  // recipes of the goals need to pass those on.
  define_makeflags(1, 0);
  always_make_flag = always_make_set;
  if (restarts > 0) mark_new_files();
  remove_stdin_makefile();

  determine_goals();
  // Printing the graph takes the place of the update, and its result becomes the exit status.
  if (graph_formats != nullptr) die(print_graph(goals));
  int status = run_goals();
  if (clock_skew_detected)
    error(NILF, _("warning:  Clock skew detected.  Your build may be incomplete."));
  die(status);
}

// The work runs on a thread whose stack is sized here rather than by the
// stack limit, so that deep but finite prerequisite chains and nesting get
// through even under a small hard limit. Address space only: pages are
// taken as the stack really grows.
constexpr size_t work_stack_size = size_t(1) << 30;

// Passed to the work thread by address. It lives in the frame of main(), which stays in place
// because the first thread waits in pthread_join().
struct main_arguments {
  int argc;
  char **argv;
  char **envp;
  // The signal mask from before all signals were blocked, given back to whichever thread does the
  // work.
  sigset_t mask;
};

void *run_make_thread(void *p) {
  auto *a = static_cast<main_arguments *>(p);
  // Tells the rest of the program where this stack starts and how large it is, counted from the
  // current frame.
  set_stack_floor(__builtin_frame_address(0), work_stack_size);
  // The signals are this thread's: the first thread waits with all blocked.
  pthread_sigmask(SIG_SETMASK, &a->mask, nullptr);
  make_main(a->argc, a->argv, a->envp);
  return nullptr;
}

// Starts the work thread and waits for it. False means that no thread was started and the mask is
// as before, so that main() can do the work itself.
bool run_on_work_thread(main_arguments &args) {
  sigset_t all;
  sigfillset(&all);
  // Signals are blocked before the thread is created because it inherits the mask. Nothing can
  // then be delivered to the first thread, and the work thread takes signals only once it has set
  // its own mask.
  pthread_sigmask(SIG_SETMASK, &all, &args.mask);
  pthread_attr_t attr;
  pthread_t thread;
  bool started = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, work_stack_size) == 0 &&
                 pthread_create(&thread, &attr, run_make_thread, &args) == 0;
  pthread_attr_destroy(&attr);
  if (!started) {
    // The fallback runs on this thread, which must be able to receive signals again.
    pthread_sigmask(SIG_SETMASK, &args.mask, nullptr);
    return false;
  }
  pthread_join(thread, nullptr);  // make_main ends the process itself
  return true;
}

}  // namespace

int main(int argc, char **argv, char **envp) {
  // One thread allocates: the main arena grows with brk, where a thread's
  // own arena would grow by one mprotect call for every few pages.
  mallopt(M_ARENA_MAX, 1);
  main_arguments args{argc, argv, envp, {}};
  if (run_on_work_thread(args)) return 0;
  // No thread (address space limited): the ordinary stack, within its limit.
  rlimit rlim;
  // With an unlimited stack there is no size to measure against, so no floor is set.
  if (getrlimit(RLIMIT_STACK, &rlim) == 0 && rlim.rlim_cur != RLIM_INFINITY)
    set_stack_floor(__builtin_frame_address(0), rlim.rlim_cur);
  return make_main(argc, argv, envp);
}
#endif
