// The expansion engine.
#include "make.h"
