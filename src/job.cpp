// Child processes, the jobserver, command splitting.
#include "make.h"
