// The string cache: interned, never-freed strings. Equal texts share one
// pointer, so callers may compare cached names by address.
#include <algorithm>
#include <vector>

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
int total_adds = 0;

// Every buffer by the address of its text area, for the membership test.
std::vector<strcache_buf *> by_address;

// The set of cached texts: open addressing with linear probing over a
// power-of-two array, kept at most three quarters full. Nothing observable
// depends on its order, so the hash is free to be a strong one. A slot holds
// the string's address in its low 48 bits (all a user-space address has on
// the machines this runs on) and the top 16 bits of its hash above them, so a
// probe rarely has to read a string that is not the one looked for.
struct string_table {
  uint64_t *slots = nullptr;
  unsigned long size = 0;
  unsigned long fill = 0;
  unsigned long collisions = 0;
  unsigned long lookups = 0;
  unsigned int rehashes = 0;
};
string_table strings;

constexpr uint64_t address_mask = (uint64_t(1) << 48) - 1;

uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

// Eight bytes at a time; the length seeds the hash, so trailing zero bytes
// of the last word cannot make two lengths collide.
uint64_t hash_text(const char *s, size_t n) {
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
  for (; n >= 8; s += 8, n -= 8) {
    uint64_t w;
    memcpy(&w, s, 8);
    h = (h ^ w) * 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 31;
  }
  uint64_t w = 0;
  memcpy(&w, s, n);
  return mix(h ^ w);
}

uint64_t tag_of(uint64_t hash) { return hash & ~address_mask; }
const char *string_of(uint64_t slot) { return reinterpret_cast<const char *>(slot & address_mask); }

uint64_t *alloc_slots(unsigned long size) {
  return static_cast<uint64_t *>(xcalloc(size * sizeof(uint64_t)));
}

void grow_table() {
  const unsigned long old_size = strings.size;
  uint64_t *old = strings.slots;
  strings.size *= 2;
  strings.slots = alloc_slots(strings.size);
  ++strings.rehashes;
  const unsigned long mask = strings.size - 1;
  for (unsigned long i = 0; i < old_size; ++i) {
    if (old[i] == 0)
      continue;
    const char *s = string_of(old[i]);
    unsigned long at = hash_text(s, strlen(s)) & mask;
    while (strings.slots[at] != 0)
      at = (at + 1) & mask;
    strings.slots[at] = old[i];
  }
  free(old);
}

strcache_buf *new_cache() {
  auto *sp = static_cast<strcache_buf *>(xmalloc(sizeof(strcache_buf) + bufsize));
  sp->buffer = reinterpret_cast<char *>(sp + 1);
  sp->end = sp->buffer;
  sp->count = 0;
  sp->bytesfree = bufsize;
  sp->next = strcache;
  strcache = sp;
  auto at = std::upper_bound(by_address.begin(), by_address.end(), sp,
                             [](const strcache_buf *a, const strcache_buf *b) { return a->buffer < b->buffer; });
  by_address.insert(at, sp);
  return sp;
}

// Strings go into the newest buffer; a string that does not fit there
// starts a new one, and the rest of the old one stays unused.
const char *add_string(const char *str, int len) {
  // A new buffer must always have room for the text and its terminator.
  if (len >= bufsize)
    bufsize = len * 2;

  strcache_buf *sp = strcache;
  if (sp == nullptr || sp->bytesfree <= len)
    sp = new_cache();

  char *res = sp->end;
  memcpy(res, str, len);
  res[len] = '\0';
  sp->end += len + 1;
  sp->bytesfree -= len + 1;
  sp->count++;
  return res;
}

// The key is the len bytes at str, terminated or not.
const char *add_hash(const char *str, unsigned int len) {
  ++total_adds;
  ++strings.lookups;
  const uint64_t hash = hash_text(str, len);
  const uint64_t tag = tag_of(hash);
  const unsigned long mask = strings.size - 1;
  unsigned long at = hash & mask;
  for (uint64_t slot; (slot = strings.slots[at]) != 0; at = (at + 1) & mask) {
    if (tag_of(slot) == tag) {
      const char *s = string_of(slot);
      if (strncmp(s, str, len) == 0 && s[len] == '\0')
        return s;
    }
    ++strings.collisions;
  }
  const char *copy = add_string(str, len);
  const auto address = reinterpret_cast<uintptr_t>(copy);
  if ((address & ~address_mask) != 0)
    fatal(NILF, _("string cache: address %p does not fit its table"), static_cast<const void *>(copy));
  strings.slots[at] = tag | address;
  if (++strings.fill > strings.size / 4 * 3)
    grow_table();
  return copy;
}

}  // namespace

void strcache_init() {
  // Idempotent, so that no caller can lose the strings already interned.
  if (strings.slots == nullptr) {
    static_assert(sizeof(uintptr_t) <= sizeof(uint64_t));
    strings.size = 8192;
    strings.slots = alloc_slots(strings.size);
  }
}

int strcache_iscached(const char *str) {
  // The last buffer whose text area starts at or below str.
  auto at = std::upper_bound(by_address.begin(), by_address.end(), str,
                             [](const char *s, const strcache_buf *b) { return s < b->buffer; });
  if (at == by_address.begin())
    return 0;
  const strcache_buf *sp = *--at;
  return str < sp->end;
}

const char *strcache_add(const char *str) {
  return add_hash(str, strlen(str));
}

const char *strcache_add_len(const char *str, unsigned int len) {
  // A terminator inside the key ends it, as when the key is copied out.
  return add_hash(str, strnlen(str, len));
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
  // The figures in the same words as every other table's.
  hash_table figures{};
  figures.ht_size = strings.size;
  figures.ht_fill = strings.fill;
  figures.ht_collisions = strings.collisions;
  figures.ht_lookups = strings.lookups;
  figures.ht_rehashes = strings.rehashes;
  hash_print_stats(&figures, stdout);
}
