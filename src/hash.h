// The open-addressing hash table (double hashing) behind the tables of the
// system. Slot order is observable (database dump, .VARIABLES, child
// environments), so sizing, hashing and probing are fixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

using hash_func_t = unsigned long (*)(const void *key);
using hash_cmp_func_t = int (*)(const void *x, const void *y);
using hash_map_func_t = void (*)(const void *item);
using hash_map_arg_func_t = void (*)(const void *item, void *arg);

struct hash_table {
  void **ht_vec;
  unsigned long ht_size;
  unsigned long ht_capacity;
  unsigned long ht_fill;
  unsigned long ht_empty_slots;
  unsigned long ht_collisions;
  unsigned long ht_lookups;
  unsigned int ht_rehashes;
  hash_func_t ht_hash_1;
  hash_func_t ht_hash_2;
  hash_cmp_func_t ht_compare;
};

// The marker of a deleted slot; never an item's address.
extern void *hash_deleted_item;
#define HASH_VACANT(item) ((item) == nullptr || (void *)(item) == hash_deleted_item)

// ==== module: hash
void hash_init(hash_table *ht, unsigned long size, hash_func_t hash_1, hash_func_t hash_2, hash_cmp_func_t hash_cmp);
void hash_load(hash_table *ht, void *item_table, unsigned long cardinality, unsigned long size);
void **hash_find_slot(hash_table *ht, const void *key);
void **hash_find_vacant_slot(hash_table *ht, const void *key);
void **hash_find_item_slot(hash_table *ht, const void *item);
void *hash_find_item(hash_table *ht, const void *key);
void *hash_insert(hash_table *ht, const void *item);
void **hash_insert_at(hash_table *ht, const void *item, const void *slot);
void *hash_delete(hash_table *ht, const void *item);
void *hash_delete_at(hash_table *ht, const void *slot);
void hash_delete_items(hash_table *ht);
void hash_free_items(hash_table *ht);
void hash_free(hash_table *ht, int free_items);
void hash_map(hash_table *ht, hash_map_func_t map);
void hash_map_arg(hash_table *ht, hash_map_arg_func_t map, void *arg);
void hash_rehash(hash_table *ht);
void hash_print_stats(hash_table *ht, FILE *out_FILE);
void **hash_dump(hash_table *ht, void **vector_0, int (*compare)(const void *, const void *));
unsigned int round_up_2(unsigned int n);

// String hashes; the _n forms cover the first n bytes as if a terminator
// followed them.
unsigned long str_hash_1(const char *key);
unsigned long str_hash_2(const char *key);
unsigned long str_hash_n_1(const char *key, unsigned int n);
unsigned long str_hash_n_2(const char *key, unsigned int n);

// A strong 64-bit hash of the n bytes at s.
uint64_t strong_hash(const char *s, size_t n);

// A set of items found by a strong hash of their keys: linear probing over a
// power-of-two array kept at most 13/16 full. A slot holds the
// item's address in its low 48 bits (all a user-space address has on the
// machines this runs on) and the top 16 bits of the hash above them, so a
// probe seldom reads an item that is not the one looked for. Its order is
// arbitrary: tables whose order shows keep their own slot array beside it.
class pointer_index {
 public:
  using rehash_fn = uint64_t (*)(const void *item);
  void init(unsigned long size, rehash_fn rehash);
  bool ready() const { return slots_ != nullptr; }
  // Frees the slots; init makes the index usable again.
  void release();

  // The item whose key has this hash and satisfies same(item), or null;
  // *slot is left where such an item would go.
  template <typename Same>
  void *find(uint64_t hash, Same same, unsigned long *slot) {
    ++lookups_;
    const uint64_t tag = hash & ~address_mask;
    unsigned long at = hash & (size_ - 1);
    for (uint64_t s; (s = slots_[at]) != 0; at = (at + 1) & (size_ - 1)) {
      if ((s & ~address_mask) == tag) {
        void *item = reinterpret_cast<void *>(s & address_mask);
        if (same(item)) {
          *slot = at;
          return item;
        }
      }
      ++collisions_;
    }
    *slot = at;
    return nullptr;
  }
  // Calls fn(item) for every item, in no particular order.
  template <typename Fn>
  void for_each(Fn fn) const {
    for (unsigned long i = 0; i < size_; ++i)
      if (slots_[i] != 0)
        fn(reinterpret_cast<void *>(slots_[i] & address_mask));
  }
  // Stores an item not yet present at the slot find() left.
  void insert_at(unsigned long slot, uint64_t hash, const void *item);
  void erase(const void *item, uint64_t hash);

  // The figures of the statistics lines.
  unsigned long size() const { return size_; }
  unsigned long fill() const { return fill_; }
  unsigned long collisions() const { return collisions_; }
  unsigned long lookups() const { return lookups_; }
  unsigned int rehashes() const { return rehashes_; }

 private:
  static constexpr uint64_t address_mask = (uint64_t(1) << 48) - 1;
  void grow();
  uint64_t *slots_ = nullptr;
  unsigned long size_ = 0;
  unsigned long fill_ = 0;
  unsigned long collisions_ = 0;
  unsigned long lookups_ = 0;
  unsigned int rehashes_ = 0;
  rehash_fn rehash_ = nullptr;
};
