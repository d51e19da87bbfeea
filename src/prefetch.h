// Modification times read ahead of the update walk, on helper threads.
//
// Before the goals are updated, the names of the files the walk will meet
// (the goals and their prerequisites, depth first, in the walk's order) are
// handed to a few threads that stat them. The walk then takes a ready answer
// instead of asking the kernel itself. An answer is only as good as the
// moment it was read: every answer is dropped when a child starts or this
// program writes or removes a file, and reading starts again (from where
// the walk has got to) once no child runs and the walk goes on asking.
#pragma once

#include <ctime>

struct dep;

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
