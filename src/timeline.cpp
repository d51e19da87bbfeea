// The timeline of --build-trace. While the run goes on, the file is a
// journal: a first line with the owner's start time, then one line per
// job, appended under a lock by whichever invocation ran it. At its end
// the owner (the top-level run) replaces it with the trace-event JSON that
// trace viewers open, every job a complete event on a lane of its own
// while it held a job slot.
#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "filedef.h"
#include "job.h"
#include "prefetch.h"
#include "trace.h"

namespace {

constexpr char header_tag[] = "build-trace-journal";

// Microseconds of the system-wide monotonic clock, which every invocation
// on the machine reads alike.
long long now_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

std::unordered_map<const child *, long long> job_starts;

struct job_span {
  long long start, end;
  std::string line;  // the rest of the journal line: level, pid, name, directory
  unsigned int lane = 0;
};

// Appends LINE to the journal at PATH under its lock; one write, so that
// even without the lock lines would not mix.
void append_line(const char *path, const std::string &line) {
  // A job that ran no child (-n, a null command) writes here too.
  prefetch_forget();
  int fd = open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;  // the owner has already finished, or never began
  lock_exclusively(fd);
  if (write(fd, line.data(), line.size()) < 0) {
    // A trace that cannot be written must not fail the build.
  }
  close(fd);
}

// Splits a journal line "start end level pid name directory" (tab-separated,
// the strings already in JSON quoting).
bool parse_span(const std::string &line, job_span &span) {
  char *end = nullptr;
  span.start = strtoll(line.c_str(), &end, 10);
  if (*end != '\t') return false;
  span.end = strtoll(end + 1, &end, 10);
  if (*end != '\t') return false;
  span.line = end + 1;
  return std::count(span.line.begin(), span.line.end(), '\t') == 3;
}

// Each job goes on the lowest lane free when it starts, so the number of
// lanes is the most jobs that held slots at once.
unsigned int assign_lanes(std::vector<job_span> &spans) {
  std::sort(spans.begin(), spans.end(),
            [](const job_span &a, const job_span &b) { return a.start != b.start ? a.start < b.start : a.end < b.end; });
  std::vector<long long> lane_free_at;
  for (job_span &s : spans) {
    unsigned int k = 0;
    while (k < lane_free_at.size() && lane_free_at[k] > s.start) ++k;
    if (k == lane_free_at.size()) lane_free_at.push_back(0);
    lane_free_at[k] = s.end;
    s.lane = unsigned(k) + 1;
  }
  return unsigned(lane_free_at.size());
}

std::string field(const std::string &line, int n) {
  size_t b = 0;
  for (int k = 0; k < n; ++k) b = line.find('\t', b) + 1;
  size_t e = line.find('\t', b);
  return line.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

std::string event_text(const job_span &s, long long t0) {
  // Fields: level, pid, name, directory.
  std::string e = "  {\"name\": " + field(s.line, 2) + ", \"cat\": \"recipe\", \"ph\": \"X\", \"ts\": " +
                  std::to_string(s.start - t0) + ", \"dur\": " + std::to_string(s.end - s.start) +
                  ", \"pid\": 1, \"tid\": " + std::to_string(s.lane) + ", \"args\": {\"level\": " + field(s.line, 0) +
                  ", \"directory\": " + field(s.line, 3) + ", \"process\": " + field(s.line, 1) + "}}";
  return e;
}

std::string trace_text(std::vector<job_span> &spans, long long t0) {
  unsigned int lanes = assign_lanes(spans);
  std::string s = "{\"traceEvents\": [\n";
  s += "  {\"name\": \"process_name\", \"ph\": \"M\", \"pid\": 1, \"args\": {\"name\": \"make\"}}";
  for (unsigned int k = 1; k <= lanes; ++k)
    s += ",\n  {\"name\": \"thread_name\", \"ph\": \"M\", \"pid\": 1, \"tid\": " + std::to_string(k) +
         ", \"args\": {\"name\": \"slot " + std::to_string(k) + "\"}}";
  for (const job_span &span : spans) s += ",\n" + event_text(span, t0);
  return s + "\n], \"displayTimeUnit\": \"ms\"}\n";
}

}  // namespace

void start_build_trace(const char *path, bool restarted) {
  if (restarted && access(path, F_OK) == 0) return;
  std::string header = std::string(header_tag) + '\t' + std::to_string(now_us()) + '\n';
  if (!replace_file(path, header)) build_trace_files = nullptr;
}

void note_job_start(const child *c) { job_starts[c] = now_us(); }

void note_job_end(const child *c) {
  auto it = job_starts.find(c);
  if (it == job_starts.end()) return;
  long long start = it->second;
  job_starts.erase(it);
  std::string line = std::to_string(start) + '\t' + std::to_string(now_us()) + '\t' + std::to_string(makelevel) +
                     '\t' + std::to_string(long(getpid())) + '\t';
  append_json_string(line, c->file->name);
  line += '\t';
  append_json_string(line, starting_directory != nullptr ? starting_directory : "");
  line += '\n';
  append_line(build_trace_files->list[build_trace_files->idx - 1], line);
}

void finish_build_trace(const char *path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  lock_exclusively(fd);
  std::string text = read_all(fd);

  std::vector<job_span> spans;
  long long t0 = -1;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) break;  // a line still being written
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (t0 < 0) {
      if (line.compare(0, sizeof header_tag - 1, header_tag) != 0) break;
      t0 = strtoll(line.c_str() + sizeof header_tag, nullptr, 10);
      continue;
    }
    job_span span{};
    if (parse_span(line, span)) spans.push_back(std::move(span));
  }
  if (t0 < 0)
    error(NILF, _("%s: not a build trace in progress; left as it is"), path);
  else
    replace_file(path, trace_text(spans, t0));
  close(fd);  // the lock goes once the new file is in place
}
