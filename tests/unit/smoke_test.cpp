/*
 * Passes as soon as the test program compiles, links and runs.
 */
#include <gtest/gtest.h>

#include "hash.h"

TEST(Smoke, Builds) { SUCCEED(); }
