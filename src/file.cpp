// File records, prerequisites, special targets, timestamps.
#include "make.h"
