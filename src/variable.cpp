// Variable store, definition and export.
#include "make.h"
