// The pattern-rule store: adding and replacing rules, converting suffix
// rules, the limits the implicit search sizes its arrays from, the dump.
#include <string>

#include "make.h"
#include "commands.h"
#include "dep.h"
#include "filedef.h"
#include "rule.h"

// Keeps the pattern rules in one singly linked list, in the order they were accepted. Built-in
// texts, converted suffix rules and ready-made target arrays all pass through new_pattern_rule,
// which drops or replaces a duplicate before append_rule links the record at the tail. freerule
// both unlinks and releases, and moves the head and tail pointers to match. The limits do not
// follow the list as it changes: count_implicit_rule_limits must run after the last addition.
rule *pattern_rules = nullptr;
rule *last_pattern_rule = nullptr;
unsigned int num_pattern_rules = 0;
// Also moves when new_pattern_rule discards a duplicate, because freerule bumps it even for a rule
// that never joined the list.
unsigned long pattern_rules_generation = 0;
unsigned int max_pattern_targets = 0;
unsigned int max_pattern_deps = 0;
unsigned int max_pattern_dep_length = 0;

namespace {

// Length of the longest known suffix, as of the last conversion.
unsigned int maxsuffix = 0;

// Relies on r->next being null already, which new_pattern_rule sees to; a stale link would leave
// the list running past its recorded tail.
void append_rule(rule *r) {
  ++pattern_rules_generation;
  if (pattern_rules == nullptr)
    pattern_rules = r;
  else
    last_pattern_rule->next = r;
  last_pattern_rule = r;
}

bool same_prereqs(const dep *a, const dep *b) {
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next)
    if (!streq(dep_name(a), dep_name(b)))
      return false;
  // Both must run out together: a list that is only a prefix of the other differs, while two empty
  // lists are equal.
  return a == nullptr && b == nullptr;
}

// Two rules are the same when every target of `old` equals one target of
// `r` and their prerequisite lists are equal.
bool same_rule(const rule *r, const rule *old) {
  for (unsigned int i = 0; i < r->num; ++i) {
    unsigned int j = 0;
    while (j < old->num && streq(r->targets[i], old->targets[j]))
      ++j;
    if (j == old->num && same_prereqs(r->deps, old->deps))
      return true;
  }
  return false;
}

const char *with_percent(const char *suffix) {
  std::string s = "%";
  s += suffix;
  return strcache_add(s.c_str());
}

void convert_suffix_rule(const char *target, const char *source, commands *cmds) {
  // Both arrays come from the heap because the rule takes them over and freerule later frees them.
  auto **names = static_cast<const char **>(xmalloc(sizeof(const char *)));
  auto **percents = static_cast<const char **>(xmalloc(sizeof(const char *)));
  if (target == nullptr) {
    // A rule to an archive member: (%.o).
    names[0] = strcache_add("(%.o)");
    // In "(%.o)" the % is at index 1, after the parenthesis.
    percents[0] = names[0] + 1;
  } else {
    names[0] = with_percent(target);
    percents[0] = names[0];
  }

  dep *deps = nullptr;
  if (source != nullptr) {
    deps = alloc_dep();
    deps->name = with_percent(source);
  }
  create_pattern_rule(names, percents, 1, 0, deps, cmds, 0);
}

file *suffix_record(const dep *d) {
  return d->file != nullptr ? d->file : lookup_file(d->name);
}

void print_rule(const rule *r) {
  for (unsigned int i = 0; i < r->num; ++i) {
    fputs(r->targets[i], stdout);
    // Two targets print as "%.c %.h:", and a terminal rule gets a second colon.
    putchar(i + 1 == r->num ? ':' : ' ');
  }
  if (r->terminal)
    putchar(':');
  print_prereqs(r->deps);
  if (r->cmds != nullptr)
    print_commands(r->cmds);
}

}  // namespace

// Takes ownership of both arrays and of deps. If the rule is refused they are already freed on
// return, so the caller must not touch them again.
void create_pattern_rule(const char **targets, const char **target_percents, unsigned int n, int terminal,
                         dep *deps, commands *cmds, int override) {
  rule *r = static_cast<rule *>(xcalloc(sizeof(rule)));
  r->num = n;
  r->targets = targets;
  r->suffixes = target_percents;
  r->deps = deps;
  r->cmds = cmds;
  r->lens = static_cast<unsigned int *>(xmalloc(n * sizeof(unsigned int)));
  for (unsigned int i = 0; i < n; ++i) {
    r->lens[i] = strlen(targets[i]);
    if (r->suffixes[i] == nullptr)
      abort();  // every pattern target has a %
    // Moves from the % to the text after it: for "%.o" the entry ends up at ".o".
    ++r->suffixes[i];
  }
  // The flag is set only now because new_pattern_rule clears it, and only on success because a
  // refused r has been freed.
  if (new_pattern_rule(r, override))
    r->terminal = terminal;
}

int new_pattern_rule(rule *r, int override) {
  r->in_use = 0;
  r->terminal = 0;
  r->next = nullptr;

  rule *lastrule = nullptr;
  for (rule *old = pattern_rules; old != nullptr; lastrule = old, old = old->next) {
    if (!same_rule(r, old))
      continue;
    if (!override) {
      // The rule already given (by a makefile, say) stays where it is.
      freerule(r, nullptr);
      return 0;
    }
    // Unlinking comes first so that the tail is right when r is appended. The replacement goes to
    // the end of the list, not into the old place.
    freerule(old, lastrule);
    append_rule(r);
    return 1;
  }
  append_rule(r);
  return 1;
}

void install_pattern_rule(pspec *p, int terminal) {
  rule *r = static_cast<rule *>(xcalloc(sizeof(rule)));
  r->num = 1;
  r->targets = static_cast<const char **>(xmalloc(sizeof(const char *)));
  r->suffixes = static_cast<const char **>(xmalloc(sizeof(const char *)));
  r->lens = static_cast<unsigned int *>(xmalloc(sizeof(unsigned int)));

  r->targets[0] = strcache_add(p->target);
  // Passes the address of the target pointer, so the callee can change the pointer itself; the
  // length is therefore measured afterwards.
  r->suffixes[0] = find_percent_cached(&r->targets[0]);
  if (r->suffixes[0] == nullptr)
    abort();  // the built-in table always has a %
  ++r->suffixes[0];
  r->lens[0] = strlen(r->targets[0]);

  // Name parsing may edit the text, and the table is not ours to edit.
  std::string text = p->dep;
  char *ptr = text.data();
  r->deps = PARSE_FILE_SEQ(&ptr, dep, '\0', nullptr, 0);

  // The recipe is allocated only for an accepted rule, since freerule would not release it.
  if (new_pattern_rule(r, 0)) {
    r->terminal = terminal;
    r->cmds = static_cast<commands *>(xcalloc(sizeof(commands)));
    r->cmds->fileinfo.filenm = nullptr;
    r->cmds->fileinfo.lineno = 0;
    r->cmds->commands = xstrdup(p->commands);
    r->cmds->command_lines = nullptr;
  }
}

void freerule(rule *r, rule *lastrule) {
  ++pattern_rules_generation;
  // Read before r is freed. For a rule on the list, lastrule must be its predecessor, or null at
  // the head; a rule not on the list is passed with null.
  rule *next = r->next;
  free_dep_chain(r->deps);
  free(r->targets);
  free(r->suffixes);
  free(r->lens);
  // The recipe may be shared with a file record; it is left alone.

  if (pattern_rules == r) {
    if (lastrule != nullptr)
      abort();
    pattern_rules = next;
  } else if (lastrule != nullptr) {
    lastrule->next = next;
  }
  if (last_pattern_rule == r)
    last_pattern_rule = lastrule;
  free(r);
}

void convert_to_pattern() {
  if (suffix_file == nullptr)
    return;

  maxsuffix = 0;
  for (const dep *d = suffix_file->deps; d != nullptr; d = d->next) {
    unsigned int len = strlen(dep_name(d));
    if (len > maxsuffix)
      maxsuffix = len;
  }

  std::string name;
  for (const dep *d = suffix_file->deps; d != nullptr; d = d->next) {
    const char *s = dep_name(d);
    // %S with nothing else: it marks names with a known suffix as matched
    // by a specific rule.
    convert_suffix_rule(s, nullptr, nullptr);

    // A recipe on the suffix alone makes a rule with an empty target suffix: ".c" gives "%" from
    // "%.c".
    file *f = suffix_record(d);
    if (f != nullptr && f->cmds != nullptr)
      convert_suffix_rule("", s, f->cmds);

    for (const dep *d2 = suffix_file->deps; d2 != nullptr; d2 = d2->next) {
      const char *t = dep_name(d2);
      if (streq(s, t))
        continue;
      // Source suffix first: ".c" and ".o" look up ".c.o", which becomes "%.o" from "%.c".
      name.assign(s).append(t);
      f = lookup_file(name.c_str());
      if (f == nullptr || f->cmds == nullptr)
        continue;
      // Only the exact suffix ".a" adds the archive-member rule, and it goes in ahead of the
      // ordinary "%.a" rule made next.
      if (t[0] == '.' && t[1] == 'a' && t[2] == '\0')
        convert_suffix_rule(nullptr, s, f->cmds);
      convert_suffix_rule(t, s, f->cmds);
    }
  }
}

void count_implicit_rule_limits() {
  // Starting from zero lets the count be repeated. A sole rule "%.o: %.c foo.h" gives 1 rule, 1
  // target, 2 prerequisites and length 5, terminators not counted.
  num_pattern_rules = max_pattern_targets = max_pattern_deps = max_pattern_dep_length = 0;
  for (const rule *r = pattern_rules; r != nullptr; r = r->next) {
    ++num_pattern_rules;
    if (r->num > max_pattern_targets)
      max_pattern_targets = r->num;
    unsigned int ndeps = 0;
    for (const dep *d = r->deps; d != nullptr; d = d->next) {
      unsigned int len = strlen(dep_name(d));
      if (len > max_pattern_dep_length)
        max_pattern_dep_length = len;
      ++ndeps;
    }
    if (ndeps > max_pattern_deps)
      max_pattern_deps = ndeps;
  }
}

void print_rule_data_base() {
  puts(_("\n# Implicit Rules"));
  unsigned int rules = 0, terminal = 0;
  for (const rule *r = pattern_rules; r != nullptr; r = r->next) {
    ++rules;
    putchar('\n');
    print_rule(r);
    if (r->terminal)
      ++terminal;
  }

  if (rules == 0) {
    puts(_("\n# No implicit rules."));
  } else {
    // Reached only with at least one rule, so the division below is defined; 1 terminal rule of 4
    // prints 25.0%.
    printf(_("\n# %u implicit rules, %u"), rules, terminal);
    printf(" (%.1f%%)", double(terminal) / double(rules) * 100.0);
    puts(_(" terminal."));
  }

  // A zero total is let through, since the limits may not have been counted yet.
  if (num_pattern_rules != 0 && rules != num_pattern_rules)
    fatal(NILF, _("BUG: num_pattern_rules is wrong!  %u != %u"), num_pattern_rules, rules);
}
