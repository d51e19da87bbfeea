// STUB: placeholder definitions until this module is written.
#include "make.h"
#include "hash.h"
#include "filedef.h"
#include "dep.h"
#include "variable.h"
#include "commands.h"
#include "job.h"
#include "rule.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"

void set_default_suffixes() {}
void install_default_suffix_rules() {}
void install_default_implicit_rules() {}
void define_default_variables() {}
