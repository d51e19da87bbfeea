/*
 * Prints a greeting, then the word count of a fixed phrase.
 */
#include <stdio.h>

#include "greet.h"
#include "lib/count.h"

int main(void) {
  greet("world");
  printf("%d words counted\n", count_words("built by a make of our own"));
  return 0;
}
