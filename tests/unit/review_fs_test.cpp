// Cross-checks of the file-system lookup helpers at their edges.
#include <gtest/gtest.h>

#include "make.h"
#include "dep.h"
#include "filedef.h"

// Only unquoted wildcards or a complete bracket expression make a member
// name a pattern; anything else is left to the plain existence test.
TEST(ReviewFsArGlob, QuotedOrIncompleteWildcardsAreNoPattern) {
  const char *not_patterns[] = {"foo.o", "\\*.o", "a\\?", "[abc", "x]y", "\\[a]"};
  for (const char *p : not_patterns)
    EXPECT_EQ(ar_glob("/nonexistent/lib.a", p, sizeof(nameseq)), nullptr) << p;
}

// The largest real time is accepted as is; one second more is clamped.
TEST(ReviewFsTimestamp, UpperLimitOfTheSecondsField) {
  const time_t top = static_cast<time_t>((int64_t(1) << 34) - 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(file_timestamp_cons("f", top, 999999999), mtime_ordinary_max);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(file_timestamp_cons("f", top + 1, 0), mtime_ordinary_max);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("f: Timestamp out of range; substituting "),
            std::string::npos);
  EXPECT_EQ(file_timestamp_cons(nullptr, 2, 0), file_timestamp(2) << 30 | 3);
}
