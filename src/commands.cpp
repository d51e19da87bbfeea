// Recipe records, automatic variables, target deletion.
#include "make.h"
