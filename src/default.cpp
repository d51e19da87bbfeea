// Built-in suffixes, rules and variables.
#include "make.h"
