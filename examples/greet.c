/*
 * Prints one greeting line for WHO to standard output.
 */
#include <stdio.h>

#include "greet.h"

void greet(const char *who) { printf("Hello, %s!\n", who); }
