// Modification times read ahead of the update walk, on helper threads.
//
// Before the goals are updated, the names of the files the walk will meet
// (the goals and their prerequisites, depth first, in the walk's order) are
// handed to a few threads that stat them. The walk then takes a ready answer
// instead of asking the kernel itself. An answer is only as good as the
// moment it was read: every answer is dropped when a child starts or this
// program writes or removes a file, and reading starts again (from where
// the walk has got to) once no child runs and the walk goes on asking.
//
// A record without a recipe will most likely be given one by an implicit
// search's first candidate, whose prerequisite the walk asks about next:
// the threads read that name's time too, and the walk takes it when the
// name it asks for right after the record is that one.
#pragma once

#include <ctime>
#include <string>
#include <vector>

struct dep;

// A pattern rule's target as the implicit search meets it: the text
// around its %, and around the % of the rule's first prerequisite when
// that is a plain pattern.
struct guess_target {
  std::string prefix, suffix;
  bool has_slash = false;  // matched with the directory part of a name
  bool has_guess = false;  // the first prerequisite is a plain pattern
  std::string dep_prefix, dep_suffix;
};

// The specific targets (not "%") that the implicit search can take as
// candidates, in the order of the rules (by the implicit search).
std::vector<guess_target> implicit_guess_targets();

// Starts reading the times of the files reachable from GOALS, when there
// are enough of them and more than one processor.
void prefetch_mtimes(const dep *goals);

// The answer read for NAME, a record's own name: 0 with *WHEN set when
// the file exists, ENOENT when it does not, -1 when no answer is at hand
// (the caller asks stat itself).
int prefetched_mtime(const char *name, struct timespec *when);

// Files may have changed since the answers were read: a child started, or
// this program wrote, touched or removed a file.
void prefetch_forget();

// The walk is over: the threads stop.
void prefetch_stop();
