// Pattern rules.
#pragma once

#include "make.h"

struct rule {
  rule *next;
  const char **targets;   // target patterns, each with one %
  unsigned int *lens;
  const char **suffixes;  // just past each target's %
  dep *deps;
  commands *cmds;
  unsigned short num;
  char terminal;
  char in_use;
};

// A built-in pattern rule as three texts.
struct pspec {
  const char *target;
  const char *dep;
  const char *commands;
};

extern rule *pattern_rules;
extern rule *last_pattern_rule;
extern unsigned int num_pattern_rules;
// Changes whenever a rule joins or leaves the list, so that indexes built
// over it know when to start again.
extern unsigned long pattern_rules_generation;
extern unsigned int max_pattern_targets;
extern unsigned int max_pattern_deps;
extern unsigned int max_pattern_dep_length;
extern file *suffix_file;

// ==== module: rule
void create_pattern_rule(const char **targets, const char **target_percents, unsigned int n, int terminal, dep *deps, commands *cmds, int override);
void install_pattern_rule(pspec *p, int terminal);
int new_pattern_rule(rule *r, int override);
void freerule(rule *r, rule *lastrule);
