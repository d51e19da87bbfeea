// The update engine.
#include "make.h"
