// STUB: placeholder definitions until this module is written.
#include "make.h"
#include "hash.h"
#include "filedef.h"
#include "dep.h"
#include "variable.h"
#include "commands.h"
#include "job.h"
#include "rule.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"

void *hash_deleted_item{};
void hash_init(hash_table *ht, unsigned long size, hash_func_t hash_1, hash_func_t hash_2, hash_cmp_func_t hash_cmp) {}
void hash_load(hash_table *ht, void *item_table, unsigned long cardinality, unsigned long size) {}
void **hash_find_slot(hash_table *ht, const void *key) { return nullptr; }
void *hash_find_item(hash_table *ht, const void *key) { return nullptr; }
void *hash_insert(hash_table *ht, const void *item) { return nullptr; }
void **hash_insert_at(hash_table *ht, const void *item, const void *slot) { return nullptr; }
void *hash_delete(hash_table *ht, const void *item) { return nullptr; }
void *hash_delete_at(hash_table *ht, const void *slot) { return nullptr; }
void hash_delete_items(hash_table *ht) {}
void hash_free_items(hash_table *ht) {}
void hash_free(hash_table *ht, int free_items) {}
void hash_map(hash_table *ht, hash_map_func_t map) {}
void hash_map_arg(hash_table *ht, hash_map_arg_func_t map, void *arg) {}
void hash_print_stats(hash_table *ht, FILE *out_FILE) {}
void **hash_dump(hash_table *ht, void **vector_0, int (*compare)(const void *, const void *)) { return nullptr; }
unsigned int round_up_2(unsigned int n) { return {}; }
unsigned long str_hash_1(const char *key) { return {}; }
unsigned long str_hash_2(const char *key) { return {}; }
unsigned long str_hash_n_1(const char *key, unsigned int n) { return {}; }
unsigned long str_hash_n_2(const char *key, unsigned int n) { return {}; }
