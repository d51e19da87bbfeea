/*
 * Counts runs of non-space characters; only a space separates words.
 */
#include "count.h"

int count_words(const char *text) {
  int n = 0, in_word = 0;
  for (; *text; ++text) {
    int blank = *text == ' ';
    if (!blank && !in_word) ++n;
    in_word = !blank;
  }
  return n;
}
