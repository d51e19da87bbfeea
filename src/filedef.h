// File records (targets and prerequisites) and modification timestamps.
#pragma once

#include <vector>

#include "make.h"

// One byte: it sits with the flags in the last word of a file record.
enum cmd_state : unsigned char { cs_not_started = 0, cs_deps_running = 1, cs_running = 2, cs_finished = 3 };

struct file {
  const char *name;   // for messages, automatic variables, file access
  const char *hname;  // key in `files`; always a cached string
  const char *vpath;  // where directory search found it, or null
  dep *deps;
  commands *cmds;
  const char *stem;
  dep *also_make;
  file_timestamp last_mtime;
  file_timestamp mtime_before_update;
  file *prev;         // double-colon chain: the next record entered
  file *last;         // in the table's record: last record of the chain
  file *renamed;      // merged into this record; follow before use
  variable_set_list *variables;
  variable_set_list *pat_variables;
  file *parent;
  file *double_colon; // head of the double-colon chain, or null
  // The small fields share the record's last word with the flags: one
  // record per file, many thousands of them.
  short update_status;
  unsigned short command_flags;  // line_silent / line_noerror from .SILENT / .IGNORE
  cmd_state command_state;

  unsigned int precious : 1;
  unsigned int low_resolution_time : 1;
  unsigned int tried_implicit : 1;
  unsigned int updating : 1;
  unsigned int updated : 1;
  unsigned int is_target : 1;
  unsigned int cmd_target : 1;
  unsigned int phony : 1;
  unsigned int intermediate : 1;
  unsigned int secondary : 1;
  unsigned int dontcare : 1;
  unsigned int ignore_vpath : 1;
  unsigned int pat_searched : 1;
  unsigned int considered : 1;
  unsigned int no_diag : 1;
  unsigned int notparallel : 1;  // a prerequisite of .NOTPARALLEL: its own are made one at a time
  unsigned int notintermediate : 1;  // named by .NOTINTERMEDIATE
  unsigned int extra_prereqs_added : 1;  // .EXTRA_PREREQS looked at already
  unsigned int grouped : 1;   // a member of an "&:" rule with a recipe
};

extern file *suffix_file;
extern file *default_file;
extern hash_table files;

// Follow `renamed` to the record a merged record now stands for.
#define check_renamed(f) \
  while ((f)->renamed != nullptr) (f) = (f)->renamed

// Timestamps: seconds << 30 | nanoseconds, plus 3 so that real times sit
// above the reserved low values; comparisons are plain unsigned ones.
constexpr int file_timestamp_hi_res_bits = 30;
constexpr file_timestamp file_timestamp_lo_mask = (file_timestamp(1) << 30) - 1;
constexpr file_timestamp mtime_unknown = 0;      // not looked up yet
constexpr file_timestamp mtime_nonexistent = 1;  // no such file (also .PHONY)
constexpr file_timestamp mtime_old = 2;          // older than any real file
constexpr file_timestamp mtime_ordinary_min = 3; // second 0, nanosecond 0
constexpr file_timestamp mtime_ordinary_max =
    (((file_timestamp(1) << 34) - 1) << 30) + 999999999 + 3;
constexpr file_timestamp mtime_new = ~file_timestamp(0); // newer than any file
// Room for a signed 32-bit year, the date and time and ".nnnnnnnnn".
constexpr int file_timestamp_print_len_bound = 11 + 1 + 2 + 1 + 2 + 1 + 2 + 1 + 2 + 1 + 2 + 10;

inline time_t file_timestamp_s(file_timestamp ts) { return time_t((ts - 3) >> 30); }
inline long file_timestamp_ns(file_timestamp ts) { return long((ts - 3) & file_timestamp_lo_mask); }

#define file_mtime_1(f, v) ((f)->last_mtime == mtime_unknown ? f_mtime((f), (v)) : (f)->last_mtime)
#define file_mtime(f) file_mtime_1((f), 1)
#define file_mtime_no_search(f) file_mtime_1((f), 0)
#define is_updating(f) ((f)->double_colon ? (f)->double_colon->updating : (f)->updating)

// ==== module: file
extern int snapped_deps;  // set once prerequisites have been snapped
extern int extra_prereqs_in_use;  // some .EXTRA_PREREQS is defined
extern int target_extra_prereqs;  // a target or pattern has its own .EXTRA_PREREQS
file *lookup_file(const char *name);
// The names records were entered under, in order, never removed (a record
// renamed keeps its old name here too): what may be in the table.
const std::vector<const char *> &file_record_names();
file *enter_file(const char *name);
// lookup_file, and enter_file when there is no record: the head record of
// a double-colon chain, never a new one. NAME is cached.
file *lookup_or_enter_file(const char *name);
void rehash_file(file *from_file, const char *to_hname);
void rename_file(file *from_file, const char *to_hname);
void set_command_state(file *f, cmd_state state);
void print_prereqs(const dep *deps);
dep *split_prereqs(char *p);
dep *enter_prereqs(dep *deps, const char *stem);
void expand_deps(file *f);
void set_intermediate(const void *item);
bool notintermediate_p(const file *f);
void add_extra_prereqs(file *f);
void reset_updating(const void *item);
file_timestamp file_timestamp_cons(const char *fname, time_t s, long ns);
file_timestamp file_timestamp_now(int *resolution);
void file_timestamp_sprintf(char *p, file_timestamp ts);
