// Modification times read ahead of the update walk (see prefetch.h).
#include "prefetch.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "dep.h"
#include "filedef.h"
#include "job.h"
#include "make.h"

namespace {

// Below this many names the threads cost more than they save.
constexpr size_t min_names = 512;
constexpr unsigned int max_threads = 4;
// Names a thread takes at a time from the shared list.
constexpr size_t chunk = 32;
// After the answers were dropped, the walk asks this many times with no
// child running before the threads start again: a stretch of up-to-date
// files, not a target between two recipes.
constexpr unsigned int quiet_before_restart = 64;
constexpr size_t thread_stack_size = size_t(128) << 10;

// The tables are mapped apart from the heap, so that giving them back at
// the end of the walk lowers the peak for what is allocated then.
template <typename T>
struct mapped_allocator {
  using value_type = T;
  mapped_allocator() = default;
  template <typename U>
  mapped_allocator(const mapped_allocator<U> &) {}
  T *allocate(size_t n) {
    void *p = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T *>(p);
  }
  void deallocate(T *p, size_t n) { munmap(p, n * sizeof(T)); }
  bool operator==(const mapped_allocator &) const { return true; }
};
template <typename T>
using mapped_vector = std::vector<T, mapped_allocator<T>>;

// A name's answer, packed: seconds << 30 | nanoseconds, or one of these
// (never a nanosecond count).
constexpr uint64_t answer_absent = 0x3fffffff;
constexpr uint64_t answer_unknown = 0x3ffffffe;  // the walk's own stat tells
constexpr int64_t max_seconds = int64_t(1) << 34;

// The threads take the names a chunk at a time; a chunk's answers are
// those of generation `gen', the first `done' of them (stored after each).
struct chunk_progress {
  std::atomic<unsigned int> gen{0};
  std::atomic<unsigned int> done{0};
};

constexpr uint16_t no_guess = 0;
constexpr uint16_t to_guess = 0xffff;

struct prefetch_state {
  mapped_vector<const char *> names;  // in the walk's order
  mapped_vector<uint64_t> answers;
  // For each name: to_guess (from the walk: a record that may get its
  // recipe from an implicit search), then (from a thread) 1 + the index in
  // `targets' of the first candidate, or no_guess; and that guess's answer.
  mapped_vector<uint16_t> guess_of;
  mapped_vector<uint64_t> guess_answers;
  std::vector<guess_target> targets;
  std::unique_ptr<chunk_progress[]> chunks;
  // Open addressing on the names' addresses: index + 1, 0 for empty.
  mapped_vector<uint32_t> table;
  size_t mask = 0;
  unsigned int threads = 0;
  // What standard output and error go to (a file, a named pipe, a
  // terminal): this program writes them (a message, a command under -n)
  // with no child started, so that their times are the walk's own to read.
  struct output_file {
    dev_t dev;
    ino_t ino;
  } outputs[2] = {};
  unsigned int noutputs = 0;

  // Shared with the threads.
  std::atomic<unsigned int> gen{1};  // answers of other generations are dropped
  std::atomic<size_t> next{0};       // the next name to take
  std::atomic<unsigned int> running{0};

  // The walk's own.
  size_t cursor = 0;  // one past the furthest name asked for
  long last_asked = -1;  // the record whose guess the next question may be
  bool reading = false;  // threads of the current generation were started
  unsigned int quiet = 0;
  bool stopped = false;

  size_t slot_of(const char *name) const {
    return ((reinterpret_cast<uintptr_t>(name) >> 3) * 0x9E3779B97F4A7C15ull >> 20) & mask;
  }

  void size_table(size_t size) {
    table.assign(size, 0);
    mask = size - 1;
  }

  void grow() {
    size_table(2 * table.size());
    for (size_t i = 0; i < names.size(); ++i) {
      size_t s = slot_of(names[i]);
      while (table[s] != 0) s = (s + 1) & mask;
      table[s] = uint32_t(i + 1);
    }
  }

  // The index of NAME, or -1.
  long find(const char *name) const {
    for (size_t s = slot_of(name);; s = (s + 1) & mask) {
      const uint32_t i = table[s];
      if (i == 0) return -1;
      if (names[i - 1] == name) return long(i - 1);
    }
  }

  // Enters NAME unless it is there; whether it was new.
  bool enter(const char *name) {
    size_t s = slot_of(name);
    for (; table[s] != 0; s = (s + 1) & mask)
      if (names[table[s] - 1] == name) return false;
    names.push_back(name);
    table[s] = uint32_t(names.size());
    if (5 * names.size() > 4 * table.size()) grow();
    return true;
  }
};

prefetch_state *state;

// Where a target matches a name: the stem's offset and length, and
// whether the name's directory part was set aside for the match.
struct target_match {
  size_t at = 0, len = 0;
  bool lastslash = false;
};

size_t directory_length(const char *name) {
  const char *slash = strrchr(name, '/');
  return slash == nullptr || slash[1] == '\0' ? 0 : size_t(slash - name + 1);
}

bool match_target(const guess_target &t, const char *name, size_t namelen, size_t dirlen, target_match *m) {
  const size_t fixed = t.prefix.size() + t.suffix.size();
  if (fixed >= namelen || (!t.suffix.empty() && t.suffix.back() != name[namelen - 1])) return false;
  size_t at = t.prefix.size(), len = namelen - fixed;
  const bool lastslash = dirlen > 0 && !t.has_slash;
  if (lastslash) {
    if (dirlen > len) return false;
    at += dirlen;
    len -= dirlen;
  }
  if (memcmp(t.prefix.data(), name + at - t.prefix.size(), t.prefix.size()) != 0 ||
      memcmp(t.suffix.data(), name + at + len, t.suffix.size()) != 0)
    return false;
  *m = {at, len, lastslash};
  return true;
}

// The implicit search's first candidate for NAME: the shortest stem, then
// the first in the order of the rules. Returns its index, or -1.
long first_candidate(const std::vector<guess_target> &targets, const char *name, target_match *best) {
  const size_t namelen = strlen(name), dirlen = directory_length(name);
  long found = -1;
  size_t best_stem = 0;
  for (size_t k = 0; k < targets.size(); ++k) {
    target_match m;
    if (!match_target(targets[k], name, namelen, dirlen, &m)) continue;
    const size_t stem = m.len + (m.lastslash ? dirlen : 0);
    if (found >= 0 && stem >= best_stem) continue;
    found = long(k);
    best_stem = stem;
    *best = m;
  }
  return found;
}

// Writes into BUF the name of T's first prerequisite for NAME (matched as
// M); false when it does not fit.
bool compose_guess(const guess_target &t, const char *name, const target_match &m, char *buf, size_t size) {
  const size_t dirlen = m.lastslash ? directory_length(name) : 0;
  if (dirlen + t.dep_prefix.size() + m.len + t.dep_suffix.size() >= size) return false;
  char *p = buf;
  p = static_cast<char *>(mempcpy(p, name, dirlen));
  p = static_cast<char *>(mempcpy(p, t.dep_prefix.data(), t.dep_prefix.size()));
  p = static_cast<char *>(mempcpy(p, name + m.at, m.len));
  p = static_cast<char *>(mempcpy(p, t.dep_suffix.data(), t.dep_suffix.size()));
  *p = '\0';
  return true;
}

uint64_t read_answer(const prefetch_state &s, const char *name) {
  struct stat st;
  if (stat(name, &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? answer_absent : answer_unknown;
  for (unsigned int k = 0; k < s.noutputs; ++k)
    if (st.st_ino == s.outputs[k].ino && st.st_dev == s.outputs[k].dev) return answer_unknown;
  if (st.st_mtim.tv_sec < 0 || st.st_mtim.tv_sec >= max_seconds) return answer_unknown;
  return uint64_t(st.st_mtim.tv_sec) << 30 | uint64_t(st.st_mtim.tv_nsec);
}

void guess(prefetch_state &s, size_t i) {
  char buf[PATH_MAX];
  target_match m;
  const long k = first_candidate(s.targets, s.names[i], &m);
  if (k < 0 || !s.targets[k].has_guess || !compose_guess(s.targets[k], s.names[i], m, buf, sizeof buf)) {
    s.guess_of[i] = no_guess;
    return;
  }
  s.guess_answers[i] = read_answer(s, buf);
  s.guess_of[i] = uint16_t(k + 1);
}

// ARG: the generation the thread answers for.
void *read_times(void *arg) {
  prefetch_state &s = *state;
  const auto gen = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(arg));
  const size_t n = s.names.size();
  for (;;) {
    const size_t first = s.next.fetch_add(chunk, std::memory_order_relaxed);
    if (first >= n) break;
    chunk_progress &c = s.chunks[first / chunk];
    c.done.store(0, std::memory_order_relaxed);
    c.gen.store(gen, std::memory_order_release);
    const size_t last = first + chunk < n ? first + chunk : n;
    for (size_t i = first; i < last; ++i) {
      if (s.gen.load(std::memory_order_relaxed) != gen) goto done;
      s.answers[i] = read_answer(s, s.names[i]);
      if (s.guess_of[i] != no_guess) guess(s, i);
      c.done.store(unsigned(i - first + 1), std::memory_order_release);
    }
  }
done:
  s.running.fetch_sub(1, std::memory_order_release);
  return nullptr;
}

unsigned int usable_processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return unsigned(CPU_COUNT(&set));
}

// Threads count as processes against the user's limit: under a tight
// one they could make a recipe's start fail.
bool room_for_threads() {
  struct rlimit limit;
  return getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 4096;
}

// Starts the threads of the current generation at the walk's cursor.
void start_reading(prefetch_state &s) {
  s.next.store(s.cursor / chunk * chunk, std::memory_order_relaxed);
  s.reading = true;
  s.quiet = 0;
  // The threads take no signal: the handlers belong to the walk.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, thread_stack_size);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  for (unsigned int t = 0; t < s.threads; ++t) {
    s.running.fetch_add(1, std::memory_order_relaxed);
    pthread_t thread;
    void *gen = reinterpret_cast<void *>(uintptr_t(s.gen.load(std::memory_order_relaxed)));
    if (pthread_create(&thread, &attr, read_times, gen) != 0) {
      s.running.fetch_sub(1, std::memory_order_relaxed);
      break;
    }
  }
  pthread_attr_destroy(&attr);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// The names of the files reachable from GOALS, depth first, each once.
void collect_names(prefetch_state &s, const dep *goals) {
  std::vector<const dep *> stack;
  // Every record's name is entered, phony ones too, so that each is
  // visited once; the walk never asks for those.
  auto visit = [&](file *f) {
    check_renamed(f);
    if (!s.enter(f->name)) return;
    const bool searched = f->cmds == nullptr && !f->phony && !f->tried_implicit && f->double_colon == nullptr &&
                          !ar_name(f->name);
    s.guess_of.push_back(searched ? to_guess : no_guess);
    for (file *g = f->double_colon ? f->double_colon : f; g != nullptr;
         g = g->double_colon != nullptr ? g->prev : nullptr)
      if (g->deps != nullptr) stack.push_back(g->deps);
  };
  for (const dep *d = goals; d != nullptr; d = d->next) {
    if (d->file == nullptr) continue;
    visit(d->file);
    while (!stack.empty()) {
      const dep *&top = stack.back();
      const dep *p = top;
      top = p->next;
      if (top == nullptr) stack.pop_back();
      if (p->file != nullptr) visit(p->file);
    }
  }
}

// Whether the threads of the current generation answered for name I.
bool answered(const prefetch_state &s, size_t i) {
  const chunk_progress &c = s.chunks[i / chunk];
  return s.reading && c.gen.load(std::memory_order_acquire) == s.gen.load(std::memory_order_relaxed) &&
         c.done.load(std::memory_order_acquire) > i % chunk;
}

// 0 with *WHEN set, ENOENT, or -1 for an answer the walk's stat must give.
int decode(uint64_t a, struct timespec *when) {
  if (a == answer_absent) return ENOENT;
  if (a == answer_unknown) return -1;
  when->tv_sec = time_t(a >> 30);
  when->tv_nsec = long(a & 0x3fffffff);
  return 0;
}

// The answer for NAME when it is what the threads guessed record R would
// ask for next.
int guessed_mtime(const prefetch_state &s, size_t r, const char *name, struct timespec *when) {
  if (!answered(s, r)) return -1;
  const uint16_t k = s.guess_of[r];
  if (k == no_guess || k == to_guess) return -1;
  char buf[PATH_MAX];
  target_match m;
  if (!match_target(s.targets[k - 1], s.names[r], strlen(s.names[r]), directory_length(s.names[r]), &m) ||
      !compose_guess(s.targets[k - 1], s.names[r], m, buf, sizeof buf) || strcmp(buf, name) != 0)
    return -1;
  return decode(s.guess_answers[r], when);
}

}  // namespace

void prefetch_mtimes(const dep *goals) {
  if (state != nullptr) return;
  unsigned int processors = usable_processors();
  if (processors < 2 || !room_for_threads()) return;
  auto *s = new prefetch_state;
  const size_t count = file_record_names().size();
  if (count < min_names) {
    delete s;
    return;
  }
  size_t size = 1024;
  while (size < 2 * count) size <<= 1;
  s->size_table(size);
  s->names.reserve(count);
  s->guess_of.reserve(count);
  s->targets = implicit_guess_targets();
  if (s->targets.size() >= to_guess) s->targets.clear();
  collect_names(*s, goals);
  if (s->names.size() < min_names) {
    delete s;
    return;
  }
  s->answers.resize(s->names.size());
  s->guess_answers.resize(s->names.size());
  s->chunks = std::make_unique<chunk_progress[]>((s->names.size() + chunk - 1) / chunk);
  s->threads = processors - 1 < max_threads ? processors - 1 : max_threads;
  for (int fd = 1; fd <= 2; ++fd) {
    struct stat st;
    if (fstat(fd, &st) == 0) s->outputs[s->noutputs++] = {st.st_dev, st.st_ino};
  }
  state = s;  // never freed: a thread may still read it as the program ends
  start_reading(*s);
}

int prefetched_mtime(const char *name, struct timespec *when) {
  prefetch_state *s = state;
  if (s == nullptr || s->stopped) return -1;
  const long i = s->find(name);
  if (i < 0) {
    const long r = s->last_asked;
    s->last_asked = -1;
    return r >= 0 ? guessed_mtime(*s, size_t(r), name, when) : -1;
  }
  s->last_asked = i;
  if (size_t(i) >= s->cursor) s->cursor = size_t(i) + 1;
  // The walk has got to the last names: what the answers hold is given
  // back before the targets at the top (whose recipes may well run) take
  // memory of their own.
  if (s->cursor + chunk >= s->names.size()) {
    prefetch_stop();
    return -1;
  }
  if (answered(*s, size_t(i))) {
    const int e = decode(s->answers[i], when);
    if (e >= 0) return e;
  }
  // Start again after a stretch with no child, once the last generation's
  // threads have all gone.
  if (!s->reading && children == nullptr && ++s->quiet >= quiet_before_restart &&
      s->running.load(std::memory_order_acquire) == 0 && s->cursor < s->names.size())
    start_reading(*s);
  return -1;
}

void prefetch_forget() {
  prefetch_state *s = state;
  if (s == nullptr || !s->reading) return;
  s->gen.fetch_add(1, std::memory_order_relaxed);
  s->reading = false;
  s->quiet = 0;
}

void prefetch_stop() {
  prefetch_state *s = state;
  if (s == nullptr || s->stopped) return;
  prefetch_forget();
  s->stopped = true;
  // Each thread sees the change before its next name. (A run that ends
  // from inside the walk leaves them to the exit: they read only the
  // state and cached names, which are never freed.)
  while (s->running.load(std::memory_order_acquire) != 0) sched_yield();
  decltype(s->names)().swap(s->names);
  decltype(s->table)().swap(s->table);
  decltype(s->answers)().swap(s->answers);
  decltype(s->guess_answers)().swap(s->guess_answers);
  decltype(s->guess_of)().swap(s->guess_of);
  s->chunks.reset();
}
