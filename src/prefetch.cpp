// Modification times read ahead of the update walk (see prefetch.h).
#include "prefetch.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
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

struct prefetch_state {
  mapped_vector<const char *> names;  // in the walk's order
  mapped_vector<uint64_t> answers;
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

  // The index of NAME, entering it when ENTER; -1 when absent (or when
  // entered anew, if ENTER).
  long find(const char *name, bool enter) {
    for (size_t s = slot_of(name);; s = (s + 1) & mask) {
      uint32_t i = table[s];
      if (i == 0) {
        if (enter) {
          names.push_back(name);
          table[s] = uint32_t(names.size());
          if (5 * names.size() > 4 * table.size()) grow();
        }
        return -1;
      }
      if (names[i - 1] == name) return long(i - 1);
    }
  }
};

prefetch_state *state;

uint64_t read_answer(const prefetch_state &s, const char *name) {
  struct stat st;
  if (stat(name, &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? answer_absent : answer_unknown;
  for (unsigned int k = 0; k < s.noutputs; ++k)
    if (st.st_ino == s.outputs[k].ino && st.st_dev == s.outputs[k].dev) return answer_unknown;
  if (st.st_mtim.tv_sec < 0 || st.st_mtim.tv_sec >= max_seconds) return answer_unknown;
  return uint64_t(st.st_mtim.tv_sec) << 30 | uint64_t(st.st_mtim.tv_nsec);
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
  std::vector<const char *> guessed;
  auto visit = [&](file *f) {
    check_renamed(f);
    if (s.find(f->name, true) >= 0) return;
    // The walk's implicit search will most likely pick the first
    // candidate, and then ask for its prerequisites' times.
    if (f->cmds == nullptr && !f->phony && !f->tried_implicit && f->double_colon == nullptr) {
      guessed.clear();
      guess_implicit_prerequisites(f->name, guessed);
      for (const char *name : guessed) s.find(name, true);
    }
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
  s->names.reserve(2 * count);  // a record and a guessed prerequisite
  collect_names(*s, goals);
  if (s->names.size() < min_names) {
    delete s;
    return;
  }
  s->answers.resize(s->names.size());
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
  long i = s->find(name, false);
  if (i < 0) return -1;
  if (size_t(i) >= s->cursor) s->cursor = size_t(i) + 1;
  // The walk has got to the last names: what the answers hold is given
  // back before the targets at the top (whose recipes may well run) take
  // memory of their own.
  if (s->cursor + chunk >= s->names.size()) {
    prefetch_stop();
    return -1;
  }
  const chunk_progress &c = s->chunks[size_t(i) / chunk];
  if (s->reading && c.gen.load(std::memory_order_acquire) == s->gen.load(std::memory_order_relaxed) &&
      c.done.load(std::memory_order_acquire) > size_t(i) % chunk) {
    const uint64_t a = s->answers[i];
    if (a == answer_absent) return ENOENT;
    if (a != answer_unknown) {
      when->tv_sec = time_t(a >> 30);
      when->tv_nsec = long(a & 0x3fffffff);
      return 0;
    }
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
  s->chunks.reset();
}
