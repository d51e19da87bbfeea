// Built-in functions.
#include "make.h"
