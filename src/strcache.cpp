// The string cache: interned, never-freed strings. Equal texts share one
// pointer, so callers may compare cached names by address.
#include "make.h"
#include "hash.h"

namespace {

// One storage buffer; its text area follows the record in the same block.
struct strcache_buf {
  strcache_buf *next;  // the buffer created before this one
  char *end;           // first free byte
  int count;           // strings stored here
  int bytesfree;       // free bytes after end
  char *buffer;        // start of the text area
};

strcache_buf *strcache = nullptr;  // newest buffer first
int bufsize = 8176;
hash_table strings;
int total_adds = 0;

unsigned long str_hash_1_item(const void *key) { return str_hash_1(static_cast<const char *>(key)); }
unsigned long str_hash_2_item(const void *key) { return str_hash_2(static_cast<const char *>(key)); }

int str_hash_cmp(const void *x, const void *y) {
  const char *a = static_cast<const char *>(x);
  const char *b = static_cast<const char *>(y);
  return a == b ? 0 : strcmp(a, b);
}

strcache_buf *new_cache() {
  auto *sp = static_cast<strcache_buf *>(xmalloc(sizeof(strcache_buf) + bufsize));
  sp->buffer = reinterpret_cast<char *>(sp + 1);
  sp->end = sp->buffer;
  sp->count = 0;
  sp->bytesfree = bufsize;
  sp->next = strcache;
  strcache = sp;
  return sp;
}

const char *add_string(const char *str, int len) {
  // A new buffer must always have room for the text and its terminator.
  if (len >= bufsize)
    bufsize = len * 2;

  // Best fit keeps the buffers densely filled; the newest wins a tie.
  strcache_buf *best = nullptr;
  for (strcache_buf *sp = strcache; sp != nullptr; sp = sp->next)
    if (sp->bytesfree > len && (best == nullptr || sp->bytesfree < best->bytesfree))
      best = sp;
  if (best == nullptr)
    best = new_cache();

  char *res = best->end;
  memcpy(res, str, len);
  res[len] = '\0';
  best->end += len + 1;
  best->bytesfree -= len + 1;
  best->count++;
  return res;
}

// The key must be terminated at len: it is hashed and compared as a string.
const char *add_hash(const char *str, int len) {
  void **slot = hash_find_slot(&strings, str);
  ++total_adds;
  if (!HASH_VACANT(*slot))
    return static_cast<const char *>(*slot);
  const char *copy = add_string(str, len);
  hash_insert_at(&strings, copy, slot);
  return copy;
}

}  // namespace

void strcache_init() {
  // Idempotent, so that no caller can lose the strings already interned.
  if (strings.ht_vec == nullptr)
    hash_init(&strings, 8000, str_hash_1_item, str_hash_2_item, str_hash_cmp);
}

int strcache_iscached(const char *str) {
  for (const strcache_buf *sp = strcache; sp != nullptr; sp = sp->next)
    if (str >= sp->buffer && str < sp->end)
      return 1;
  return 0;
}

const char *strcache_add(const char *str) {
  return add_hash(str, strlen(str));
}

const char *strcache_add_len(const char *str, unsigned int len) {
  if (str[len] == '\0')
    return add_hash(str, len);
  char *key = xstrndup(str, len);
  const char *res = add_hash(key, len);
  free(key);
  return res;
}

int strcache_setbufsize(unsigned int size) {
  if (size > static_cast<unsigned int>(bufsize))
    bufsize = size;
  return bufsize;
}

void strcache_print_stats(const char *prefix) {
  int numbuffs = 0, numstrs = 0;
  int totsize = 0, avgsize = 0, maxsize = 0, minsize = bufsize;
  int totfree = 0, avgfree = 0, maxfree = 0, minfree = bufsize;
  int lastused = 0, lastfree = 0;

  if (strcache != nullptr) {
    // The newest buffer is still being filled: report it on its own.
    lastused = strcache->end - strcache->buffer;
    lastfree = strcache->bytesfree;
    numstrs = strcache->count;
    for (const strcache_buf *sp = strcache->next; sp != nullptr; sp = sp->next) {
      const int bf = sp->bytesfree;
      const int sz = sp->end - sp->buffer;
      ++numbuffs;
      numstrs += sp->count;
      totsize += sz;
      maxsize = sz > maxsize ? sz : maxsize;
      minsize = sz < minsize ? sz : minsize;
      totfree += bf;
      maxfree = bf > maxfree ? bf : maxfree;
      minfree = bf < minfree ? bf : minfree;
    }
  }
  if (numbuffs) {
    avgsize = totsize / numbuffs;
    avgfree = totfree / numbuffs;
  }

  printf(_("\n%s # of strings in strcache: %d / lookups = %lu / hits = %lu\n"), prefix, numstrs,
         static_cast<unsigned long>(total_adds), static_cast<unsigned long>(total_adds - numstrs));
  printf(_("%s # of strcache buffers: %d (* %d B/buffer = %d B)\n"), prefix, numbuffs + 1, bufsize,
         (numbuffs + 1) * bufsize);
  printf(_("%s strcache used: total = %d (%d) / max = %d / min = %d / avg = %d\n"), prefix, totsize, lastused,
         maxsize, minsize, avgsize);
  printf(_("%s strcache free: total = %d (%d) / max = %d / min = %d / avg = %d\n"), prefix, totfree, lastfree,
         maxfree, minfree, avgfree);
  fputs(_("\n# strcache hash-table stats:\n# "), stdout);
  hash_print_stats(&strings, stdout);
}
