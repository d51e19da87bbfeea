// Reading archive files.
#include "make.h"
