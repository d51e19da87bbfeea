/*
 * Checks an open-addressing hash table, its string hashes and an index of tagged pointers against
 * results worked out by hand. The table tests share a fixture that owns a zeroed table and the
 * values its slots point at: a test sets the table up, inserts addresses, then reads the table's
 * counters directly. As the value hash is the value itself, a test can name the slot an item lands
 * in and so force collisions, deletion markers or growth. The pointer index gets a deliberately
 * poor hash and thousands of items instead, looked up again after inserts and erases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hash.h"
#include "make.h"

namespace {

// Items are unsigned values whose primary hash is the value itself and whose
// probe step is 1, so that slot positions are predictable.
unsigned long value_hash_1(const void *key) { return *static_cast<const unsigned *>(key); }
unsigned long value_hash_2(const void *) { return 0; }
int value_cmp(const void *x, const void *y) {
  return *static_cast<const unsigned *>(x) == *static_cast<const unsigned *>(y) ? 0 : 1;
}

unsigned long string_hash_1(const void *key) { return str_hash_1(static_cast<const char *>(key)); }
unsigned long string_hash_2(const void *key) { return str_hash_2(static_cast<const char *>(key)); }
int string_cmp(const void *x, const void *y) {
  return strcmp(static_cast<const char *>(x), static_cast<const char *>(y));
}

class HashTable : public testing::Test {
 protected:
  void Init(unsigned long size) { hash_init(&ht_, size, value_hash_1, value_hash_2, value_cmp); }
  void TearDown() override {
    // hash_free leaves ht_vec null, so nothing is freed twice when a test has already freed the
    // table. The 0 keeps the items from being freed, as they mostly point into values_ or at
    // literals.
    if (ht_.ht_vec != nullptr)
      hash_free(&ht_, 0);
  }
  hash_table ht_{};
  unsigned values_[64];
};

TEST(HashRound, RoundUp2IsStrictlyGreater) {
  struct {
    unsigned in, out;
  } cases[] = {{0, 1}, {1, 2}, {2, 4}, {7, 8}, {8, 16}, {15, 16}, {523, 1024}, {8000, 8192}};
  for (auto c : cases)
    EXPECT_EQ(round_up_2(c.in), c.out) << c.in;
}

TEST_F(HashTable, Sizing) {
  struct {
    // Capacity is size minus size / 16 in whole numbers: 16 - 1 = 15 and 1024 - 64 = 960. Below 16
    // slots nothing is subtracted, so capacity equals size.
    unsigned long request, size, capacity;
  } cases[] = {{1, 2, 2}, {8, 16, 15}, {0, 1, 1}, {523, 1024, 960}};
  for (auto c : cases) {
    Init(c.request);
    EXPECT_EQ(ht_.ht_size, c.size);
    EXPECT_EQ(ht_.ht_capacity, c.capacity);
    EXPECT_EQ(ht_.ht_empty_slots, c.size);
    EXPECT_EQ(ht_.ht_fill, 0u);
    hash_free(&ht_, 0);
  }
}

TEST_F(HashTable, GrowsOnSixteenthInsert) {
  Init(8);
  for (unsigned i = 0; i < 15; ++i) {
    values_[i] = i * 7 + 3;
    EXPECT_EQ(hash_insert(&ht_, &values_[i]), nullptr);
  }
  EXPECT_EQ(ht_.ht_size, 16u);
  EXPECT_EQ(ht_.ht_empty_slots, 1u);
  EXPECT_EQ(ht_.ht_rehashes, 0u);

  values_[15] = 1000;
  // 1000 starts at slot 8, already held by 24, and probes on to slot 12, the last empty one.
  // Filling it passes the capacity of 15, so the array doubles: capacity 32 - 2 = 30, with 32 - 16
  // = 16 empty slots. The slot found beforehand belongs to the old array, so callers must go on
  // with the returned one.
  void **slot = hash_insert_at(&ht_, &values_[15], hash_find_slot(&ht_, &values_[15]));
  EXPECT_EQ(ht_.ht_size, 32u);
  EXPECT_EQ(ht_.ht_capacity, 30u);
  EXPECT_EQ(ht_.ht_rehashes, 1u);
  EXPECT_EQ(ht_.ht_fill, 16u);
  EXPECT_EQ(ht_.ht_empty_slots, 16u);
  // The returned slot is in the new array.
  EXPECT_EQ(*slot, &values_[15]);
  EXPECT_GE(slot, ht_.ht_vec);
  EXPECT_LT(slot, ht_.ht_vec + ht_.ht_size);
  for (unsigned i = 0; i < 16; ++i)
    EXPECT_EQ(hash_find_item(&ht_, &values_[i]), &values_[i]);
}

TEST_F(HashTable, SmallTableNeverGrows) {
  Init(1);
  values_[0] = 5;
  hash_insert(&ht_, &values_[0]);
  EXPECT_EQ(ht_.ht_size, 2u);
  EXPECT_EQ(ht_.ht_rehashes, 0u);
  EXPECT_EQ(hash_find_item(&ht_, &values_[0]), &values_[0]);
}

TEST_F(HashTable, EqualKeyReplaces) {
  Init(8);
  values_[0] = 42;
  values_[1] = 42;
  EXPECT_EQ(hash_insert(&ht_, &values_[0]), nullptr);
  EXPECT_EQ(hash_insert(&ht_, &values_[1]), &values_[0]);
  EXPECT_EQ(ht_.ht_fill, 1u);
  EXPECT_EQ(hash_find_item(&ht_, &values_[0]), &values_[1]);
}

TEST_F(HashTable, DeleteAndSameSizeRebuild) {
  Init(8);
  for (unsigned i = 0; i < 15; ++i) {
    values_[i] = i;  // slots 0..14
    hash_insert(&ht_, &values_[i]);
  }
  for (unsigned i = 0; i < 14; ++i)
    EXPECT_EQ(hash_delete(&ht_, &values_[i]), &values_[i]);
  EXPECT_EQ(ht_.ht_fill, 1u);
  EXPECT_EQ(ht_.ht_empty_slots, 1u);  // deleted slots are not empty
  EXPECT_EQ(hash_delete(&ht_, &values_[0]), nullptr);
  // Starts at slot 3, walks over the markers and item 14, and ends at slot 15, the one null slot
  // left.
  EXPECT_EQ(hash_find_item(&ht_, &values_[3]), nullptr);

  // Value 15 lands on the last null slot: the markers get cleared, size kept.
  values_[15] = 15;
  // Taking slot 15 uses up the null slots, which forces a rebuild. With only two live items the
  // size stays 16, yet it still counts as a rehash, and 16 - 2 = 14 slots are null again.
  hash_insert(&ht_, &values_[15]);
  EXPECT_EQ(ht_.ht_rehashes, 1u);
  EXPECT_EQ(ht_.ht_size, 16u);
  EXPECT_EQ(ht_.ht_fill, 2u);
  EXPECT_EQ(ht_.ht_empty_slots, 14u);
  for (unsigned long i = 0; i < ht_.ht_size; ++i)
    EXPECT_NE(ht_.ht_vec[i], hash_deleted_item);
  EXPECT_EQ(hash_find_item(&ht_, &values_[14]), &values_[14]);
  EXPECT_EQ(hash_find_item(&ht_, &values_[15]), &values_[15]);
}

TEST_F(HashTable, FindSlotReusesFirstDeleted) {
  Init(8);
  values_[0] = 3;
  values_[1] = 19;  // same first slot as 3, probed next at 4
  values_[2] = 35;
  hash_insert(&ht_, &values_[0]);
  hash_insert(&ht_, &values_[1]);
  hash_delete(&ht_, &values_[0]);
  EXPECT_EQ(hash_find_item(&ht_, &values_[1]), &values_[1]);  // probes past the marker
  // 35 also starts at slot 3. The search must pass the marker there and 19 in slot 4, and reach
  // the null slot 5, before it knows that 35 is absent; only then does it offer the marker's slot
  // for reuse.
  EXPECT_EQ(hash_find_slot(&ht_, &values_[2]), &ht_.ht_vec[3]);
  EXPECT_EQ(hash_delete_at(&ht_, &ht_.ht_vec[3]), nullptr);
}

TEST_F(HashTable, MapAndDumpInSlotOrder) {
  Init(8);
  unsigned order[] = {9, 2, 13, 5};
  for (unsigned i = 0; i < 4; ++i) {
    values_[i] = order[i];
    hash_insert(&ht_, &values_[i]);
  }
  // Static so that the lambda can use it without a capture, since a capturing lambda does not
  // convert to a plain function pointer. The clear covers a repeated run in the same process.
  static std::vector<unsigned> seen;
  seen.clear();
  hash_map(&ht_, [](const void *item) { seen.push_back(*static_cast<const unsigned *>(item)); });
  EXPECT_EQ(seen, (std::vector<unsigned>{2, 5, 9, 13}));

  unsigned sum = 0;
  hash_map_arg(
      &ht_, [](const void *item, void *arg) { *static_cast<unsigned *>(arg) += *static_cast<const unsigned *>(item); },
      &sum);
  EXPECT_EQ(sum, 29u);

  hash_delete(&ht_, &values_[0]);  // 9
  void **dump = hash_dump(&ht_, nullptr, nullptr);
  EXPECT_EQ(*static_cast<unsigned *>(dump[0]), 2u);
  EXPECT_EQ(*static_cast<unsigned *>(dump[1]), 5u);
  EXPECT_EQ(*static_cast<unsigned *>(dump[2]), 13u);
  EXPECT_EQ(dump[3], nullptr);
  free(dump);
}

TEST_F(HashTable, DumpSorted) {
  hash_init(&ht_, 8, string_hash_1, string_hash_2, string_cmp);
  const char *words[] = {"pear", "apple", "fig", "kiwi"};
  for (const char *w : words)
    hash_insert(&ht_, w);
  // The comparator receives pointers to the vector's elements, as with qsort, hence the extra
  // dereference before strcmp.
  void **dump = hash_dump(&ht_, nullptr, [](const void *a, const void *b) {
    return strcmp(*static_cast<const char *const *>(a), *static_cast<const char *const *>(b));
  });
  EXPECT_STREQ(static_cast<char *>(dump[0]), "apple");
  EXPECT_STREQ(static_cast<char *>(dump[1]), "fig");
  EXPECT_STREQ(static_cast<char *>(dump[2]), "kiwi");
  EXPECT_STREQ(static_cast<char *>(dump[3]), "pear");
  EXPECT_EQ(dump[4], nullptr);
  free(dump);
}

TEST_F(HashTable, ClearingOperations) {
  Init(8);
  for (unsigned i = 0; i < 4; ++i) {
    auto *v = static_cast<unsigned *>(xmalloc(sizeof(unsigned)));
    *v = i;
    hash_insert(&ht_, v);
  }
  unsigned key = 0;
  free(hash_delete(&ht_, &key));
  hash_free_items(&ht_);
  EXPECT_EQ(ht_.ht_fill, 0u);
  EXPECT_EQ(ht_.ht_empty_slots, 16u);
  EXPECT_GT(ht_.ht_lookups, 0u);

  // A fixture value this time, since hash_delete_items empties the table without freeing. Unlike
  // hash_free_items it also resets the counters, which are checked before the next lookup raises
  // them.
  values_[1] = 1;
  hash_insert(&ht_, &values_[1]);
  hash_delete_items(&ht_);
  EXPECT_EQ(ht_.ht_fill, 0u);
  EXPECT_EQ(ht_.ht_lookups, 0u);
  EXPECT_EQ(ht_.ht_collisions, 0u);
  EXPECT_EQ(ht_.ht_rehashes, 0u);
  EXPECT_EQ(hash_find_item(&ht_, &values_[1]), nullptr);

  hash_free(&ht_, 0);
  EXPECT_EQ(ht_.ht_vec, nullptr);
  EXPECT_EQ(ht_.ht_capacity, 0u);
}

TEST_F(HashTable, LoadInsertsConsecutiveItems) {
  Init(8);
  struct Rec {
    unsigned key;
    char pad[12];
  } recs[3] = {{4, {}}, {8, {}}, {1, {}}};
  hash_load(&ht_, recs, 3, sizeof(Rec));
  EXPECT_EQ(ht_.ht_fill, 3u);
  unsigned k = 8;
  EXPECT_EQ(hash_find_item(&ht_, &k), &recs[1]);
}

TEST_F(HashTable, StatsText) {
  Init(8);
  values_[0] = 1;
  values_[1] = 17;  // collides with 1 once
  values_[2] = 4;
  for (int i = 0; i < 3; ++i)
    hash_insert(&ht_, &values_[i]);
  // This is the fourth lookup after three inserts, and 17 has now met 1 in slot 1 twice: 2/4 =
  // 50%. The load 3/16 is 18.75%, printed as 19%.
  hash_find_item(&ht_, &values_[1]);  // one more collision
  char *text = nullptr;
  size_t len = 0;
  FILE *out = open_memstream(&text, &len);
  hash_print_stats(&ht_, out);
  fclose(out);
  EXPECT_STREQ(text, "Load=3/16=19%, Rehash=0, Collisions=2/4=50%");
  free(text);

  hash_delete_items(&ht_);
  out = open_memstream(&text, &len);
  hash_print_stats(&ht_, out);
  fclose(out);
  EXPECT_STREQ(text, "Load=0/16=0%, Rehash=0, Collisions=0/0=0%");
  free(text);
}

TEST(HashStrings, KnownValues) {
  // Each byte is shifted left by the low four bits of the byte after it: 'z' is 122, low bits 10,
  // so 97 * 1024 + 122 = 99450. The second hash uses three bits: 97 * 4 + 122 = 510.
  EXPECT_EQ(str_hash_1("az"), 99450u);
  EXPECT_EQ(str_hash_2("az"), 510u);
  EXPECT_EQ(str_hash_1("a"), 97u);
  EXPECT_EQ(str_hash_2("a"), 97u);
  EXPECT_EQ(str_hash_1(""), 0u);
  EXPECT_EQ(str_hash_2(""), 0u);
  // Bytes count as unsigned.
  EXPECT_EQ(str_hash_1("\xff"), 255u);
  EXPECT_EQ(str_hash_1("\x01\xff"), (1u << 15) + 255u);
}

TEST(HashStrings, WrapsAt32Bits) {
  std::string s(600, '\xff');
  uint32_t expected = 0;
  // Each 0xff but the last is shifted by 15. The 599 terms add up to about 5.0e9, past 2^32, so
  // the sum must wrap even where unsigned long has 64 bits.
  for (int i = 0; i < 599; ++i)
    expected += 255u << 15;
  expected += 255u;
  EXPECT_EQ(str_hash_1(s.c_str()), expected);
  EXPECT_LE(str_hash_1(s.c_str()), 0xffffffffu);
}

TEST(HashStrings, BoundedFormsMatchPlain) {
  const char *words[] = {"az", "a", "hello", "CFLAGS", "x.y.z"};
  for (const char *w : words) {
    std::string longer = std::string(w) + "TRAILING";
    EXPECT_EQ(str_hash_n_1(longer.c_str(), strlen(w)), str_hash_1(w)) << w;
    EXPECT_EQ(str_hash_n_2(longer.c_str(), strlen(w)), str_hash_2(w)) << w;
  }
  // Zero length still adds the first byte, unshifted.
  EXPECT_EQ(str_hash_n_1("az", 0), 97u);
  EXPECT_EQ(str_hash_n_2("az", 0), 97u);
}

// Few distinct hashes, the top bits of some set: runs of many items that
// wrap around the end of the array, and tags that match without the items
// being equal.
uint64_t crowded_hash(const void *item) {
  const unsigned v = *static_cast<const unsigned *>(item);
  // Multiples of 5 set the top 16 bits and multiples of 7 all the lower 48; other values put v % 3
  // there. So 10 gives 0xffff000000000001, and at most eight hashes exist.
  return (v % 5 == 0 ? ~uint64_t(0) << 48 : 0) | (v % 7 == 0 ? (uint64_t(1) << 48) - 1 : v % 3);
}

TEST(PointerIndex, FindsEveryItemThroughInsertsErasesAndGrowth) {
  pointer_index index;
  index.init(16, crowded_hash);
  std::vector<unsigned> values(3000);
  auto find = [&index](unsigned v) {
    unsigned long slot;
    return static_cast<unsigned *>(
        index.find(crowded_hash(&v), [v](const void *item) { return *static_cast<const unsigned *>(item) == v; },
                   &slot));
  };
  auto insert = [&](unsigned i) {
    unsigned long slot;
    // The predicate rejects each candidate, so the search can only end at a free slot, which is
    // used at once. It cannot notice duplicates: the caller must know that the item is not in the
    // index yet.
    ASSERT_EQ(index.find(crowded_hash(&values[i]), [](const void *) { return false; }, &slot), nullptr);
    index.insert_at(slot, crowded_hash(&values[i]), &values[i]);
  };
  for (unsigned i = 0; i < values.size(); ++i) {
    values[i] = i;
    insert(i);
  }
  for (unsigned i = 0; i < values.size(); i += 3)
    index.erase(&values[i], crowded_hash(&values[i]));
  EXPECT_EQ(index.fill(), values.size() - 1000);
  for (unsigned i = 0; i < values.size(); ++i)
    EXPECT_EQ(find(i), i % 3 == 0 ? nullptr : &values[i]) << i;
  for (unsigned i = 0; i < values.size(); i += 3)
    insert(i);
  for (unsigned i = 0; i < values.size(); ++i)
    EXPECT_EQ(find(i), &values[i]) << i;
  // At most 13/16 of the slots may be in use, so 3000 items need at least 3693 slots.
  EXPECT_GE(index.size() * 13 / 16, index.fill());
}

TEST(PointerIndex, StrongHashSeparatesLengthsAndBytes) {
  // These differ only by a counted zero byte, so the length has to enter the hash.
  EXPECT_NE(strong_hash("ab", 2), strong_hash("ab\0", 3));
  EXPECT_NE(strong_hash("t1", 2), strong_hash("t2", 2));
  EXPECT_NE(strong_hash("abcdefgh1", 9), strong_hash("abcdefgh2", 9));
  EXPECT_EQ(strong_hash("abcdefghij", 9), strong_hash("abcdefghi", 9));
}

}  // namespace
