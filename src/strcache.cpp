// The string cache: interned, never-freed strings.
#include "make.h"
