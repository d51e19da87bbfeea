// Directory search.
#include "make.h"
