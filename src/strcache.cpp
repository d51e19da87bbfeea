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

// Buffers of the usual sizes are cut from slabs, blocks aligned to their
// size, one after another: the membership test finds a pointer's slab
// from its address, and its buffer by division.
constexpr uintptr_t slab_size = uintptr_t(1) << 20;
struct slab {
  const char *base;
  size_t stride;  // bytes from one buffer record to the next
  size_t count;   // buffers cut so far
};
std::vector<slab> slabs;  // by address

// Buffers too large for a slab, by the address of their text area; the
// addresses sit in the vector itself, so the search reads no buffer.
struct buffer_start {
  const char *text;
  const strcache_buf *sp;
};
std::vector<buffer_start> by_address;

// Room for a buffer record and SIZE bytes of text.
strcache_buf *allocate_buffer(int size) {
  const size_t stride = (sizeof(strcache_buf) + size + 15) / 16 * 16;
  if (stride > slab_size / 16) {
    auto *sp = static_cast<strcache_buf *>(xmalloc(sizeof(strcache_buf) + size));
    sp->buffer = reinterpret_cast<char *>(sp + 1);
    auto at = std::upper_bound(by_address.begin(), by_address.end(), sp->buffer,
                               [](const char *text, const buffer_start &b) { return text < b.text; });
    by_address.insert(at, buffer_start{sp->buffer, sp});
    return sp;
  }
  // The slab being cut, found again by its address: slabs are few.
  static const char *current = nullptr;
  auto by_base = [](const slab &sl, const char *b) { return sl.base < b; };
  auto in = std::lower_bound(slabs.begin(), slabs.end(), current, by_base);
  if (current == nullptr || in->stride != stride || (in->count + 1) * stride > slab_size) {
    void *block = aligned_alloc(slab_size, slab_size);
    if (block == nullptr)
      fatal(NILF, _("virtual memory exhausted"));
    current = static_cast<const char *>(block);
    in = slabs.insert(std::lower_bound(slabs.begin(), slabs.end(), current, by_base), slab{current, stride, 0});
  }
  auto *sp = reinterpret_cast<strcache_buf *>(const_cast<char *>(in->base) + in->count++ * stride);
  sp->buffer = reinterpret_cast<char *>(sp + 1);
  return sp;
}

// The set of cached texts. Nothing observable depends on its order.
pointer_index strings;

uint64_t rehash_string(const void *item) {
  const char *s = static_cast<const char *>(item);
  return strong_hash(s, strlen(s));
}

strcache_buf *new_cache() {
  strcache_buf *sp = allocate_buffer(bufsize);
  sp->end = sp->buffer;
  sp->count = 0;
  sp->bytesfree = bufsize;
  sp->next = strcache;
  strcache = sp;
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
const char *add_hash(const char *str, unsigned int len, uint64_t *hash_out = nullptr) {
  ++total_adds;
  const uint64_t hash = strong_hash(str, len);
  if (hash_out != nullptr)
    *hash_out = hash;
  unsigned long slot;
  void *found = strings.find(
      hash,
      [str, len](const void *item) {
        const char *s = static_cast<const char *>(item);
        return strncmp(s, str, len) == 0 && s[len] == '\0';
      },
      &slot);
  if (found != nullptr)
    return static_cast<const char *>(found);
  const char *copy = add_string(str, len);
  strings.insert_at(slot, hash, copy);
  return copy;
}

}  // namespace

void strcache_init() {
  // Idempotent, so that no caller can lose the strings already interned.
  if (!strings.ready())
    strings.init(8192, rehash_string);
}

int strcache_iscached(const char *str) {
  // Strings asked about one after another were mostly added one after
  // another too (the names of a run of records, say): try the buffer of
  // the last answer first.
  static const strcache_buf *last = nullptr;
  if (last != nullptr && str >= last->buffer && str < last->end)
    return 1;
  const char *base = reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(str) & ~(slab_size - 1));
  auto in = std::lower_bound(slabs.begin(), slabs.end(), base,
                             [](const slab &sl, const char *b) { return sl.base < b; });
  if (in != slabs.end() && in->base == base) {
    const size_t i = static_cast<size_t>(str - base) / in->stride;
    if (i >= in->count)
      return 0;
    const auto *sp = reinterpret_cast<const strcache_buf *>(base + i * in->stride);
    if (str < sp->buffer || str >= sp->end)
      return 0;
    last = sp;
    return 1;
  }
  // The last large buffer whose text area starts at or below str.
  auto at = std::upper_bound(by_address.begin(), by_address.end(), str,
                             [](const char *s, const buffer_start &b) { return s < b.text; });
  if (at == by_address.begin())
    return 0;
  --at;
  if (str >= at->sp->end)
    return 0;
  last = at->sp;
  return 1;
}

const char *strcache_add(const char *str) {
  return add_hash(str, strlen(str));
}

const char *strcache_add_len(const char *str, unsigned int len) {
  // A terminator inside the key ends it, as when the key is copied out.
  return add_hash(str, strnlen(str, len));
}

const char *strcache_add_len_hash(const char *str, unsigned int len, uint64_t *hash) {
  return add_hash(str, strnlen(str, len), hash);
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
  figures.ht_size = strings.size();
  figures.ht_fill = strings.fill();
  figures.ht_collisions = strings.collisions();
  figures.ht_lookups = strings.lookups();
  figures.ht_rehashes = strings.rehashes();
  hash_print_stats(&figures, stdout);
}
