// Implicit rule search.
#include "make.h"
