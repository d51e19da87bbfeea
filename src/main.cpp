// The main sequence, command-line switches and shutdown.
#include "make.h"

#ifndef MAKE_UNIT_TEST
int main(int, char **, char **) { return 0; }
#endif
