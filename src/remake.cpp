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

unsigned int commands_started{};
int update_goal_chain(dep *goals) { return {}; }
void notice_finished_file(file *f) {}
file_timestamp f_mtime(file *f, int search) { return {}; }
