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

void convert_to_pattern() {}
void count_implicit_rule_limits() {}
void print_rule_data_base() {}
file *suffix_file{};
rule *pattern_rules{};
rule *last_pattern_rule{};
unsigned int num_pattern_rules{};
unsigned int max_pattern_targets{};
unsigned int max_pattern_deps{};
unsigned int max_pattern_dep_length{};
void create_pattern_rule(const char **targets, const char **target_percents, unsigned int n, int terminal, dep *deps, commands *cmds, int override) {}
void install_pattern_rule(pspec *p, int terminal) {}
int new_pattern_rule(rule *r, int override) { return {}; }
void freerule(rule *r, rule *lastrule) {}
