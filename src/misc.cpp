// Diagnostics and small utilities shared by every module.
#include "make.h"
