// Build-time settings: the release number and the host the program was
// built for.
#include "make.h"

const char *version_string = MAKE_VERSION;
const char *make_host = MAKE_HOST;
