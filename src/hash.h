// The one open-addressing hash table (double hashing) behind every table of
// the system. Slot order is observable (database dump, .VARIABLES, child
// environments), so sizing, hashing and probing are fixed.
#pragma once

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
