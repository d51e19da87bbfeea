// The pattern rule store.
#include "make.h"
