/*
 * Interns texts and checks that equal ones share a pointer, that stored bytes stay intact and that
 * buffers grow when a text does not fit. Counters are reached through the printed report:
 * ReadStats captures it and parses the numbers, and tests compare two such readings. Buffer growth
 * lasts for the rest of the process, so tests ask for the current size instead of assuming one.
 * Exact report texts are checked in a child process, whose exit code tells which stage failed.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "make.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The cache is process-wide and shared with other suites, so every test
// uses texts of its own and compares statistics before and after.
class Strcache : public testing::Test {
 protected:
  void SetUp() override { strcache_init(); }
};

struct Stats {
  int strings = 0;
  unsigned long lookups = 0, hits = 0;
  int buffers = 0, per_buffer = 0, total_bytes = 0;
  std::string text;
};

Stats ReadStats() {
  CaptureStdout();
  strcache_print_stats("#");
  fflush(stdout);
  Stats s;
  s.text = GetCapturedStdout();
  // The six groups fill the numeric fields of Stats in order. The used, free and hash-table
  // figures are checked for shape only, and \d+ rejects a negative number there.
  static const std::regex shape(
      "\n# # of strings in strcache: (\\d+) / lookups = (\\d+) / hits = (\\d+)\n"
      "# # of strcache buffers: (\\d+) \\(\\* (\\d+) B/buffer = (\\d+) B\\)\n"
      "# strcache used: total = \\d+ \\(\\d+\\) / max = \\d+ / min = \\d+ / avg = \\d+\n"
      "# strcache free: total = \\d+ \\(\\d+\\) / max = \\d+ / min = \\d+ / avg = \\d+\n"
      "\n# strcache hash-table stats:\n# "
      "Load=\\d+/\\d+=\\d+%, Rehash=\\d+, Collisions=\\d+/\\d+=\\d+%");
  std::smatch m;
  if (std::regex_match(s.text, m, shape)) {
    s.strings = std::stoi(m[1]);
    s.lookups = std::stoul(m[2]);
    s.hits = std::stoul(m[3]);
    s.buffers = std::stoi(m[4]);
    s.per_buffer = std::stoi(m[5]);
    s.total_bytes = std::stoi(m[6]);
  } else {
    // Does not stop the test: the caller goes on with zeros in the numeric fields.
    ADD_FAILURE() << "unexpected statistics text:\n" << s.text;
  }
  return s;
}

TEST_F(Strcache, EqualTextsShareOnePointer) {
  // Two arrays guarantee two addresses, which equal string literals would not, so a shared result
  // must come from the text.
  char a[] = "strcache-test/identity";
  char b[] = "strcache-test/identity";
  const char *pa = strcache_add(a);
  const char *pb = strcache_add(b);
  EXPECT_EQ(pa, pb);
  EXPECT_NE(pa, a);
  EXPECT_STREQ(pa, a);
  EXPECT_NE(strcache_add("strcache-test/other"), pa);
}

TEST_F(Strcache, AddLenCachesThePrefix) {
  const char *text = "strcache-test/prefix-and-more";
  // The first 19 characters end at "prefi" and the next one is 'x', not a terminator, so the cache
  // has to store its own terminated copy.
  const char *p = strcache_add_len(text, 19);
  EXPECT_STREQ(p, "strcache-test/prefi");
  EXPECT_EQ(strcache_add("strcache-test/prefi"), p);
  // A text already terminated at len is used directly as the key.
  EXPECT_EQ(strcache_add_len("strcache-test/prefi", 19), p);
  EXPECT_STREQ(text, "strcache-test/prefix-and-more");
}

TEST_F(Strcache, IsCachedIsAnAddressTest) {
  const char *p = strcache_add("strcache-test/interior");
  EXPECT_TRUE(strcache_iscached(p));
  EXPECT_TRUE(strcache_iscached(p + 5));
  EXPECT_TRUE(strcache_iscached(p + strlen(p)));  // its terminator is stored too
  char elsewhere[] = "strcache-test/interior";
  EXPECT_FALSE(strcache_iscached(elsewhere));
}

TEST_F(Strcache, StatisticsCountHitsAndStrings) {
  static int round = 0;  // a text never cached before, even on repeats
  const std::string text = "strcache-test/stats-" + std::to_string(++round);
  Stats before = ReadStats();
  const char *p = strcache_add(text.c_str());
  EXPECT_EQ(strcache_add(text.c_str()), p);
  Stats after = ReadStats();
  EXPECT_EQ(after.strings, before.strings + 1);
  EXPECT_EQ(after.lookups, before.lookups + 2);
  EXPECT_EQ(after.hits, before.hits + 1);
  EXPECT_EQ(after.total_bytes, after.buffers * after.per_buffer);
}

TEST_F(Strcache, BigTextDoublesBufferSize) {
  // The setter ignores values below the current size, so passing 0 just reads it. A text of size
  // characters needs one byte more for its terminator and cannot fit; from 8176 the size goes to
  // 16352.
  const int size = strcache_setbufsize(0);
  EXPECT_GE(size, 8176);
  std::string big(size, 'B');
  big[0] = 'S';  // unique to this test
  Stats before = ReadStats();
  const char *p = strcache_add(big.c_str());
  EXPECT_EQ(std::string(p), big);
  EXPECT_TRUE(strcache_iscached(p + size - 1));
  EXPECT_EQ(strcache_setbufsize(0), 2 * size);
  Stats after = ReadStats();
  EXPECT_EQ(after.per_buffer, 2 * size);
  EXPECT_EQ(after.buffers, before.buffers + 1);

  // Later buffers take the larger size; the setter only raises it.
  EXPECT_EQ(strcache_setbufsize(100), 2 * size);
  EXPECT_EQ(strcache_setbufsize(2 * size + 8), 2 * size + 8);
}

TEST_F(Strcache, StringsNeverStraddleBuffers) {
  const int size = strcache_setbufsize(0);
  // Fill past any buffer: each string must stay contiguous and intact.
  std::string base(size / 5, 'f');
  const char *ptrs[12];
  for (int i = 0; i < 12; ++i) {
    std::string t = base + "strcache-test/fill" + std::to_string(i);
    ptrs[i] = strcache_add(t.c_str());
  }
  // Checked after all the adds, so a later text that overwrote or moved an earlier one would show.
  for (int i = 0; i < 12; ++i) {
    std::string t = base + "strcache-test/fill" + std::to_string(i);
    EXPECT_EQ(std::string(ptrs[i]), t);
    EXPECT_EQ(strcache_add(t.c_str()), ptrs[i]);
    EXPECT_TRUE(strcache_iscached(ptrs[i] + t.size()));
  }
}

}  // namespace

namespace {

// Exact statistics need a cache nobody has used yet: run in a fresh process.
int CheckFreshStatistics() {
  strcache_init();
  // The steps run in order on one cache and build on each other. "abc" takes 4 bytes with its
  // terminator, leaving 8172 of 8176; adding it again raises lookups and hits but uses no space.
  // The figures in parentheses are those of the current buffer.
  struct Step {
    const char *add;  // null: no add before printing
    const char *expected;
  } steps[] = {
      {nullptr,
       "\n# # of strings in strcache: 0 / lookups = 0 / hits = 0\n"
       "# # of strcache buffers: 1 (* 8176 B/buffer = 8176 B)\n"
       "# strcache used: total = 0 (0) / max = 0 / min = 8176 / avg = 0\n"
       "# strcache free: total = 0 (0) / max = 0 / min = 8176 / avg = 0\n"
       "\n# strcache hash-table stats:\n# Load=0/8192=0%, Rehash=0, Collisions=0/0=0%"},
      {"abc",
       "\n# # of strings in strcache: 1 / lookups = 1 / hits = 0\n"
       "# # of strcache buffers: 1 (* 8176 B/buffer = 8176 B)\n"
       "# strcache used: total = 0 (4) / max = 0 / min = 8176 / avg = 0\n"
       "# strcache free: total = 0 (8172) / max = 0 / min = 8176 / avg = 0\n"
       "\n# strcache hash-table stats:\n# Load=1/8192=0%, Rehash=0, Collisions=0/1=0%"},
      {"abc",
       "\n# # of strings in strcache: 1 / lookups = 2 / hits = 1\n"
       "# # of strcache buffers: 1 (* 8176 B/buffer = 8176 B)\n"
       "# strcache used: total = 0 (4) / max = 0 / min = 8176 / avg = 0\n"
       "# strcache free: total = 0 (8172) / max = 0 / min = 8176 / avg = 0\n"
       "\n# strcache hash-table stats:\n# Load=1/8192=0%, Rehash=0, Collisions=0/2=0%"},
  };
  for (const Step &s : steps) {
    if (s.add != nullptr)
      strcache_add(s.add);
    CaptureStdout();
    strcache_print_stats("#");
    fflush(stdout);
    std::string got = GetCapturedStdout();
    if (got != s.expected) {
      fprintf(stderr, "got:\n%s\nexpected:\n%s\n", got.c_str(), s.expected);
      return 1;
    }
  }

  // A text as long as a buffer doubles the size for it and later buffers.
  std::string big(8176, 'x');
  const char *p = strcache_add(big.c_str());
  if (strcache_setbufsize(0) != 2 * 8176 || !strcache_iscached(p))
    return 2;
  CaptureStdout();
  strcache_print_stats("#");
  fflush(stdout);
  std::string got = GetCapturedStdout();
  // The first buffer still holds its 4 bytes, and the big text takes 8177 of the new 16352,
  // leaving 8175. The byte total is the buffer count times the current size, 2 * 16352 = 32704.
  // The hash-table lines after this are not compared.
  const std::string expected_head =
      "\n# # of strings in strcache: 2 / lookups = 3 / hits = 1\n"
      "# # of strcache buffers: 2 (* 16352 B/buffer = 32704 B)\n"
      "# strcache used: total = 4 (8177) / max = 4 / min = 4 / avg = 4\n"
      "# strcache free: total = 8172 (8175) / max = 8172 / min = 8172 / avg = 8172\n";
  if (got.compare(0, expected_head.size(), expected_head) != 0) {
    fprintf(stderr, "got:\n%s\n", got.c_str());
    return 3;
  }
  return 0;
}

TEST(StrcacheDeathTest, ExactStatisticsFromAFreshCache) {
  // This style starts the test program anew for the child, where a plain fork would inherit a
  // cache already used by other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(CheckFreshStatistics()), testing::ExitedWithCode(0), "");
}

}  // namespace
