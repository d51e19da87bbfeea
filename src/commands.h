// Recipes: their records, line splitting and flags, automatic variables,
// and the deletion of half-made targets on a fatal signal.
#pragma once

#include "make.h"

struct commands {
  floc fileinfo;         // where the recipe was defined
  char *commands;        // the whole recipe, lines separated by newlines
  unsigned int ncommand_lines;
  char **command_lines;  // split lines, null until the first split
  char *lines_flags;     // one flag byte per line
  int any_recurse;
};

// Recipe-line flag bits.
constexpr int line_recurse = 1;  // run even under -n, -t and -q
constexpr int line_silent = 2;   // not echoed
constexpr int line_noerror = 4;  // failure ignored

// ==== module: commands
// Set once a fatal signal is being handled; the run only winds down then.
extern int handling_fatal_signal;
// Set by the handler when every recipe collected from then on loses its
// targets.
extern int delete_targets_when_reaped;
void chop_commands(commands *cmds);
void set_file_variables(file *f);
void execute_file_commands(file *f);
void print_commands(const commands *cmds);
void delete_child_targets(child *c);
void fatal_error_signal(int sig);
unsigned long dep_hash_1(const void *key);
unsigned long dep_hash_2(const void *key);
int dep_hash_cmp(const void *x, const void *y);
