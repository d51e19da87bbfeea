// Reading makefiles.
#include "make.h"
