// The directory cache.
#include "make.h"
