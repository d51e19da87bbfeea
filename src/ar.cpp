// Archive member references.
#include "make.h"
