// The hash table.
#include "make.h"
