// Explaining and exporting a build: the reason for each remake (--trace),
// the compilation database (--compile-commands), the dependency graph
// (--graph) and the timeline of the jobs (--build-trace).
//
// Every entry point is called only when its option was given, so a run
// without them pays one test of a flag or pointer at each hook.
#pragma once

#include "make.h"

// The option settings (null or 0 when not given; the last value counts).
extern int trace_flag;

// ==== module: trace
// Prints the --trace line naming why F's recipe is about to run.
void trace_recipe_reason(const file *f);
