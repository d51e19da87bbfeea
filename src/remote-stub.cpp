// Remote execution hooks; nothing runs remotely.
#include "make.h"
