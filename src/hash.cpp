// The hash table: open addressing with double hashing over a power-of-two
// slot array.
#include "make.h"
#include "hash.h"

// Its own address can never be an item's.
void *hash_deleted_item = &hash_deleted_item;

namespace {

// Below the diagnostics: a table that cannot grow ends the run at once.
void **alloc_slots(unsigned long size) {
  void **vec = static_cast<void **>(calloc(size, sizeof(void *)));
  if (vec == nullptr) {
    fprintf(stderr, _("can't allocate %lu bytes for hash table: memory exhausted"),
            static_cast<unsigned long>(size * sizeof(void *)));
    fflush(stderr);
    exit(1);
  }
  return vec;
}

constexpr unsigned long capacity_of(unsigned long size) { return size - size / 16; }

// The bytes are summed, each shifted by the low bits of its successor; the
// terminator counts as a successor of 0.
template <unsigned Mask>
unsigned long shifted_sum(const unsigned char *s) {
  uint32_t h = 0;
  for (; *s != '\0'; ++s)
    h += static_cast<uint32_t>(s[0]) << (s[1] & Mask);
  return h;
}

template <unsigned Mask>
unsigned long shifted_sum_n(const unsigned char *s, unsigned int n) {
  if (n == 0)
    return s[0];
  uint32_t h = 0;
  for (unsigned int i = 0; i + 1 < n; ++i)
    h += static_cast<uint32_t>(s[i]) << (s[i + 1] & Mask);
  return h + s[n - 1];
}

}  // namespace

unsigned int round_up_2(unsigned int n) {
  n |= n >> 1;
  n |= n >> 2;
  n |= n >> 4;
  n |= n >> 8;
  n |= n >> 16;
  return n + 1;
}

void hash_init(hash_table *ht, unsigned long size, hash_func_t hash_1, hash_func_t hash_2,
               hash_cmp_func_t hash_cmp) {
  ht->ht_size = round_up_2(size);
  ht->ht_empty_slots = ht->ht_size;
  ht->ht_vec = alloc_slots(ht->ht_size);
  ht->ht_capacity = capacity_of(ht->ht_size);
  ht->ht_fill = 0;
  ht->ht_collisions = 0;
  ht->ht_lookups = 0;
  ht->ht_rehashes = 0;
  ht->ht_hash_1 = hash_1;
  ht->ht_hash_2 = hash_2;
  ht->ht_compare = hash_cmp;
}

void hash_load(hash_table *ht, void *item_table, unsigned long cardinality, unsigned long size) {
  char *items = static_cast<char *>(item_table);
  while (cardinality-- > 0) {
    hash_insert(ht, items);
    items += size;
  }
}

namespace {

// What a probe does at one slot of the sequence.
enum class probe_step { stop, collision, pass };

// Walks the probe sequence of KEY, slot by slot, until VISIT says stop; a
// collision is counted for each slot it says so of.
template <typename Visit>
void probe(hash_table *ht, const void *key, Visit visit) {
  unsigned long hash_2 = 0;
  unsigned long hash_1 = (*ht->ht_hash_1)(key);
  ht->ht_lookups++;
  for (;;) {
    hash_1 &= ht->ht_size - 1;
    const probe_step step = visit(&ht->ht_vec[hash_1]);
    if (step == probe_step::stop)
      return;
    if (step == probe_step::collision)
      ht->ht_collisions++;
    if (!hash_2)
      hash_2 = (*ht->ht_hash_2)(key) | 1;
    hash_1 += hash_2;
  }
}

}  // namespace

void **hash_find_slot(hash_table *ht, const void *key) {
  void **deleted_slot = nullptr;
  void **found = nullptr;
  probe(ht, key, [&](void **slot) {
    if (*slot == nullptr) {
      found = deleted_slot ? deleted_slot : slot;
      return probe_step::stop;
    }
    if (*slot == hash_deleted_item) {
      if (deleted_slot == nullptr)
        deleted_slot = slot;
      return probe_step::pass;
    }
    if (key == *slot || (*ht->ht_compare)(key, *slot) == 0) {
      found = slot;
      return probe_step::stop;
    }
    return probe_step::collision;
  });
  return found;
}

// Where hash_find_slot would put a key known to be absent: the first
// deleted or empty slot of its probe sequence. No item is compared.
void **hash_find_vacant_slot(hash_table *ht, const void *key) {
  void **found = nullptr;
  probe(ht, key, [&](void **slot) {
    if (!HASH_VACANT(*slot))
      return probe_step::collision;
    found = slot;
    return probe_step::stop;
  });
  return found;
}

// The slot holding this very item, or null: items are told apart by address.
void **hash_find_item_slot(hash_table *ht, const void *item) {
  void **found = nullptr;
  probe(ht, item, [&](void **slot) {
    if (*slot != item && *slot != nullptr)
      return probe_step::collision;
    found = *slot == item ? slot : nullptr;
    return probe_step::stop;
  });
  return found;
}

void *hash_find_item(hash_table *ht, const void *key) {
  void *slot = *hash_find_slot(ht, key);
  return HASH_VACANT(slot) ? nullptr : slot;
}

void *hash_insert(hash_table *ht, const void *item) {
  void **slot = hash_find_slot(ht, item);
  void *old_item = *slot;
  hash_insert_at(ht, item, slot);
  return HASH_VACANT(old_item) ? nullptr : old_item;
}

void **hash_insert_at(hash_table *ht, const void *item, const void *slot) {
  void **s = static_cast<void **>(const_cast<void *>(slot));
  void *old_item = *s;
  if (HASH_VACANT(old_item)) {
    ht->ht_fill++;
    if (old_item == nullptr)
      ht->ht_empty_slots--;
  }
  *s = const_cast<void *>(item);
  if (ht->ht_empty_slots < ht->ht_size - ht->ht_capacity) {
    hash_rehash(ht);
    return hash_find_item_slot(ht, item);
  }
  return s;
}

void *hash_delete(hash_table *ht, const void *item) {
  return hash_delete_at(ht, hash_find_slot(ht, item));
}

void *hash_delete_at(hash_table *ht, const void *slot) {
  void **s = static_cast<void **>(const_cast<void *>(slot));
  void *item = *s;
  if (HASH_VACANT(item))
    return nullptr;
  *s = hash_deleted_item;
  ht->ht_fill--;
  return item;
}

void hash_free_items(hash_table *ht) {
  for (unsigned long i = 0; i < ht->ht_size; ++i) {
    if (!HASH_VACANT(ht->ht_vec[i]))
      free(ht->ht_vec[i]);
    ht->ht_vec[i] = nullptr;
  }
  ht->ht_fill = 0;
  ht->ht_empty_slots = ht->ht_size;
}

void hash_delete_items(hash_table *ht) {
  for (unsigned long i = 0; i < ht->ht_size; ++i)
    ht->ht_vec[i] = nullptr;
  ht->ht_fill = 0;
  ht->ht_collisions = 0;
  ht->ht_lookups = 0;
  ht->ht_rehashes = 0;
  ht->ht_empty_slots = ht->ht_size;
}

void hash_free(hash_table *ht, int free_items) {
  if (free_items) {
    hash_free_items(ht);
  } else {
    ht->ht_fill = 0;
    ht->ht_empty_slots = ht->ht_size;
  }
  free(ht->ht_vec);
  ht->ht_vec = nullptr;
  ht->ht_capacity = 0;
}

void hash_map(hash_table *ht, hash_map_func_t map) {
  for (unsigned long i = 0; i < ht->ht_size; ++i)
    if (!HASH_VACANT(ht->ht_vec[i]))
      (*map)(ht->ht_vec[i]);
}

void hash_map_arg(hash_table *ht, hash_map_arg_func_t map, void *arg) {
  for (unsigned long i = 0; i < ht->ht_size; ++i)
    if (!HASH_VACANT(ht->ht_vec[i]))
      (*map)(ht->ht_vec[i], arg);
}

void hash_rehash(hash_table *ht) {
  const unsigned long old_size = ht->ht_size;
  void **old_vec = ht->ht_vec;

  // When deleted markers, not items, used up the null slots, rebuilding at
  // the same size is enough to clear them.
  if (ht->ht_fill >= ht->ht_capacity) {
    ht->ht_size *= 2;
    ht->ht_capacity = capacity_of(ht->ht_size);
  }
  ht->ht_rehashes++;
  ht->ht_vec = alloc_slots(ht->ht_size);

  // The items are distinct, so each takes the first empty slot of its
  // probe sequence, as a search for it would find.
  for (unsigned long i = 0; i < old_size; ++i) {
    void *item = old_vec[i];
    if (!HASH_VACANT(item))
      *hash_find_vacant_slot(ht, item) = item;
  }
  ht->ht_empty_slots = ht->ht_size - ht->ht_fill;
  free(old_vec);
}

void hash_print_stats(hash_table *ht, FILE *out_FILE) {
  fprintf(out_FILE, _("Load=%ld/%ld=%.0f%%, "), static_cast<long>(ht->ht_fill), static_cast<long>(ht->ht_size),
          100.0 * static_cast<double>(ht->ht_fill) / static_cast<double>(ht->ht_size));
  fprintf(out_FILE, _("Rehash=%d, "), static_cast<int>(ht->ht_rehashes));
  fprintf(out_FILE, _("Collisions=%ld/%ld=%.0f%%"), static_cast<long>(ht->ht_collisions),
          static_cast<long>(ht->ht_lookups),
          ht->ht_lookups ? 100.0 * static_cast<double>(ht->ht_collisions) / static_cast<double>(ht->ht_lookups)
                         : 0.0);
}

void **hash_dump(hash_table *ht, void **vector_0, int (*compare)(const void *, const void *)) {
  if (vector_0 == nullptr)
    vector_0 = static_cast<void **>(xmalloc(sizeof(void *) * (ht->ht_fill + 1)));
  void **vector = vector_0;
  for (unsigned long i = 0; i < ht->ht_size; ++i)
    if (!HASH_VACANT(ht->ht_vec[i]))
      *vector++ = ht->ht_vec[i];
  *vector = nullptr;
  if (compare)
    qsort(vector_0, ht->ht_fill, sizeof(void *), compare);
  return vector_0;
}

unsigned long str_hash_1(const char *key) {
  return shifted_sum<15>(reinterpret_cast<const unsigned char *>(key));
}

unsigned long str_hash_2(const char *key) {
  return shifted_sum<7>(reinterpret_cast<const unsigned char *>(key));
}

unsigned long str_hash_n_1(const char *key, unsigned int n) {
  return shifted_sum_n<15>(reinterpret_cast<const unsigned char *>(key), n);
}

unsigned long str_hash_n_2(const char *key, unsigned int n) {
  return shifted_sum_n<7>(reinterpret_cast<const unsigned char *>(key), n);
}

namespace {

// Every input bit reaches every output bit, the low ones that pick the
// slot included.
uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

uint64_t load_8(const char *s) {
  uint64_t w;
  memcpy(&w, s, 8);
  return w;
}

uint64_t load_4(const char *s) {
  uint32_t w;
  memcpy(&w, s, 4);
  return w;
}

}  // namespace

// Eight bytes at a time; the last word is the last eight bytes (or, for
// shorter texts, overlapping pieces that cover every byte), so no load has
// a variable size. The length seeds the hash, so the overlap cannot make
// two lengths collide.
uint64_t strong_hash(const char *s, size_t n) {
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
  uint64_t w = 0;
  if (n >= 8) {
    const char *last = s + n - 8;
    for (; s < last; s += 8) {
      h = (h ^ load_8(s)) * 0xbf58476d1ce4e5b9ULL;
      h ^= h >> 31;
    }
    w = load_8(last);
  } else if (n >= 4) {
    w = load_4(s) | load_4(s + n - 4) << 32;
  } else if (n > 0) {
    const auto *u = reinterpret_cast<const unsigned char *>(s);
    w = u[0] | uint64_t(u[n / 2]) << 8 | uint64_t(u[n - 1]) << 16;
  }
  return mix(h ^ w);
}

void pointer_index::init(unsigned long size, rehash_fn rehash) {
  size_ = round_up_2(static_cast<unsigned int>(size - 1));
  slots_ = static_cast<uint64_t *>(xcalloc(size_ * sizeof(uint64_t)));
  rehash_ = rehash;
}

void pointer_index::release() {
  free(slots_);
  slots_ = nullptr;
  size_ = fill_ = 0;
}

void pointer_index::insert_at(unsigned long slot, uint64_t hash, const void *item) {
  const auto address = reinterpret_cast<uintptr_t>(item);
  if ((address & ~address_mask) != 0)
    fatal(NILF, _("address %p does not fit a hash index"), item);
  slots_[slot] = (hash & ~address_mask) | address;
  if (++fill_ > size_ / 16 * 13)
    grow();
}

void pointer_index::grow() {
  const unsigned long old_size = size_;
  uint64_t *old = slots_;
  size_ *= 2;
  slots_ = static_cast<uint64_t *>(xcalloc(size_ * sizeof(uint64_t)));
  ++rehashes_;
  for (unsigned long i = 0; i < old_size; ++i) {
    if (old[i] == 0)
      continue;
    unsigned long at = rehash_(reinterpret_cast<void *>(old[i] & address_mask)) & (size_ - 1);
    while (slots_[at] != 0)
      at = (at + 1) & (size_ - 1);
    slots_[at] = old[i];
  }
  free(old);
}

// Later items of the probe run move back into the hole, so that no search
// stops short of an item at the hole.
void pointer_index::erase(const void *item, uint64_t hash) {
  const unsigned long mask = size_ - 1;
  unsigned long hole = hash & mask;
  while ((slots_[hole] & address_mask) != reinterpret_cast<uintptr_t>(item)) {
    if (slots_[hole] == 0)
      return;
    hole = (hole + 1) & mask;
  }
  slots_[hole] = 0;
  --fill_;
  for (unsigned long at = (hole + 1) & mask; slots_[at] != 0; at = (at + 1) & mask) {
    const unsigned long home = rehash_(reinterpret_cast<void *>(slots_[at] & address_mask)) & mask;
    // The item may fill the hole when its home is not cyclically in (hole, at].
    const bool stays = hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
    if (!stays) {
      slots_[hole] = slots_[at];
      slots_[at] = 0;
      hole = at;
    }
  }
}
