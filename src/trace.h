// Explaining and exporting a build: the reason for each remake (--trace),
// the compilation database (--compile-commands), the dependency graph
// (--graph) and the timeline of the jobs (--build-trace).
//
// Every entry point is called only when its option was given, so a run
// without them pays one test of a flag or pointer at each hook.
#pragma once

#include <string>
#include <string_view>

#include "make.h"

// The option settings (null or 0 when not given; the last value counts).
extern int trace_flag;
extern stringlist *compile_commands_files;
extern stringlist *graph_formats;
extern stringlist *build_trace_files;

// ==== module: trace
// Where F's recipe was defined: "FILE:LINE", "<builtin>" for a built-in
// rule, empty when F has none.
std::string recipe_position(const file *f);
// Whether F does not exist, as the update found. A member of an archive
// that did not exist when it was looked at keeps no time: it is missing.
bool is_missing(const file *f);
// Prints the --trace line naming why F's recipe is about to run.
void trace_recipe_reason(const file *f);
// Called between the switches of MAKEFLAGS and those of the command line,
// to tell which options this invocation was given itself.
void note_inherited_trace_options();
// Makes the output paths absolute, against the directory the run started
// in, so that they mean the same in sub-makes run elsewhere; the run that
// owns the build trace starts it.
void settle_trace_options();
// Writes what the run collected; FINAL is false before a restart.
void finish_trace_outputs(bool final);

// Helpers of the exports: S with its JSON string quoting appended to OUT;
// TEXT written to PATH through a temporary file renamed over it (false and
// reported on failure).
void append_json_string(std::string &out, std::string_view s);
bool replace_file(const std::string &path, const std::string &text);
// Everything that can be read from FD; waiting for an exclusive lock on it.
std::string read_all(int fd);
void lock_exclusively(int fd);
// Holds an exclusive lock on the directory of a path while alive, so that
// concurrent invocations take turns rewriting a file there.
class directory_lock {
 public:
  explicit directory_lock(const std::string &path);
  ~directory_lock();
  directory_lock(const directory_lock &) = delete;
  directory_lock &operator=(const directory_lock &) = delete;

 private:
  int fd_;
};

// ==== module: compdb
// Notes the compiler commands in the command text CMD, about to be run (or
// shown under -n) for F.
void record_compile_commands(file *f, const char *cmd);
// Merges the commands noted into the database file.
void write_compile_commands(const char *path);

// ==== module: graph
// Stops the run when the --graph format is not one of dot and json.
void check_graph_format();
// Prints the graph of GOALS after the implicit search, running nothing;
// returns the exit status.
int print_graph(dep *goals);

// ==== module: timeline
// The run that owns the build trace at PATH begins it (a restarted run
// continues the one it had begun).
void start_build_trace(const char *path, bool restarted);
// The span of a job: from the moment it has its job slot to the moment it
// gives the slot back. Every invocation adds its jobs to the file.
void note_job_start(const child *c);
void note_job_end(const child *c);
// The owner turns what all invocations added into the trace-event file.
void finish_build_trace(const char *path);
