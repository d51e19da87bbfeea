// File records, prerequisites, special targets, timestamps.
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <sys/time.h>

#include "make.h"
#include "commands.h"
#include "dep.h"
#include "filedef.h"
#include "hash.h"
#include "prefetch.h"
#include "variable.h"

hash_table files;
int snapped_deps = 0;
int extra_prereqs_in_use = 0;
int target_extra_prereqs = 0;

namespace {

// Set by a .SECONDARY without prerequisites: no intermediate file is removed.
int all_secondary = 0;

// Set by a .NOTINTERMEDIATE without prerequisites: no file is intermediate.
int all_notintermediate = 0;

// The %-patterns among the prerequisites of .NOTINTERMEDIATE, each with
// its % found once.
std::vector<std::pair<const char *, const char *>> notintermediate_patterns;

// The names of the global .EXTRA_PREREQS, expanded once at snap time. They
// are entered only as targets take them, so that a name mentioned nowhere
// else cannot make a pattern rule match before then.
std::vector<const char *> global_extra_prereqs;

unsigned long file_hash_1(const void *key) {
  return str_hash_1(static_cast<const file *>(key)->hname);
}

unsigned long file_hash_2(const void *key) {
  return str_hash_2(static_cast<const file *>(key)->hname);
}

int file_hash_cmp(const void *x, const void *y) {
  const char *a = static_cast<const file *>(x)->hname;
  const char *b = static_cast<const file *>(y)->hname;
  return a == b ? 0 : strcmp(a, b);
}

// Every record of `files` by a strong hash of its name: lookups probe here.
// `files` itself keeps its slot order, which the database dump, the removal
// of intermediate files and secondary expansion walk in.
pointer_index file_index;

uint64_t name_hash(const char *name) { return strong_hash(name, strlen(name)); }

uint64_t rehash_file_index(const void *item) { return name_hash(static_cast<const file *>(item)->hname); }

file *find_indexed(const char *name, uint64_t hash, unsigned long *slot) {
  return static_cast<file *>(file_index.find(
      hash,
      [name](const void *item) {
        const char *hname = static_cast<const file *>(item)->hname;
        return hname == name || strcmp(hname, name) == 0;
      },
      slot));
}

// Every name entered in the table, in order, for file_record_names().
std::vector<const char *> entered_names;

// A key record for table probes; only `hname` is read.
file key_for(const char *hname) {
  file key{};
  key.hname = hname;
  return key;
}

// Records are placed in `files` only when something walks it in slot
// order (place_files): most runs never do. They go in in the order they
// were entered, the order of entered_names from `placed_names` on, as if
// each had gone in at once: the slots, the rebuilds and the statistics
// come out the same. Each of those names is the `hname` of a record in the
// index: nothing may change a record's `hname` or take it out of the
// index while records wait (rehash_file places them first, and its record
// at once).
size_t placed_names = 0;

void place_files() {
  for (; placed_names < entered_names.size(); ++placed_names) {
    const char *name = entered_names[placed_names];
    unsigned long slot;
    file *f = find_indexed(name, name_hash(name), &slot);
    file key = key_for(f->hname);
    hash_insert_at(&files, f, hash_find_vacant_slot(&files, &key));
  }
}

// Applies fn to every record of `files`, placed or not, in no particular
// order.
template <typename Fn>
void for_each_head_record(Fn fn) {
  file_index.for_each([&fn](void *item) { fn(static_cast<file *>(item)); });
}

// A record under a name neither table holds yet; slot is where
// find_indexed left it.
void add_record(file *f, uint64_t hash, unsigned long slot) {
  entered_names.push_back(f->hname);
  file_index.insert_at(slot, hash, f);
}

file *new_record(const char *name) {
  file *nf = static_cast<file *>(alloc_permanent(sizeof(file)));
  nf->name = nf->hname = name;
  nf->update_status = -1;
  return nf;
}

void append_deps(dep **to, dep *from) {
  while (*to != nullptr)
    to = &(*to)->next;
  *to = from;
}

void report_recipe_conflict(const file *from_file, const file *to_file, const char *to_hname) {
  const floc *loc = &from_file->cmds->fileinfo;
  const floc &to_loc = to_file->cmds->fileinfo;
  if (to_loc.filenm != nullptr)
    error(loc, _("Recipe was specified for file `%s' at %s:%lu,"), from_file->name, to_loc.filenm,
          to_loc.lineno);
  else
    error(loc, _("Recipe for file `%s' was found by implicit rule search,"), from_file->name);
  error(loc, _("but `%s' is now considered the same file as `%s'."), from_file->name, to_hname);
  error(loc, _("Recipe for `%s' will be ignored in favor of the one for `%s'."), to_hname, from_file->name);
}

// Fold a retired record into the one that already holds the new name.
void merge_file(file *from_file, file *to_file, const char *to_hname) {
  if (from_file->cmds != nullptr) {
    if (to_file->cmds == nullptr) {
      to_file->cmds = from_file->cmds;
    } else if (from_file->cmds != to_file->cmds) {
      report_recipe_conflict(from_file, to_file, to_hname);
      // The last line announces that the re-keyed record's recipe wins;
      // keep the record consistent with what we told the user.
      to_file->cmds = from_file->cmds;
    }
  }

  append_deps(&to_file->deps, from_file->deps);
  merge_variable_set_lists(&to_file->variables, from_file->variables);

  if (to_file->double_colon != nullptr && from_file->is_target && from_file->double_colon == nullptr)
    fatal(NILF, _("can't rename single-colon `%s' to double-colon `%s'"), from_file->name, to_hname);
  if (to_file->double_colon == nullptr && from_file->double_colon != nullptr) {
    if (to_file->is_target)
      fatal(NILF, _("can't rename double-colon `%s' to single-colon `%s'"), from_file->name, to_hname);
    to_file->double_colon = from_file->double_colon;
  }

  if (from_file->last_mtime > to_file->last_mtime)
    to_file->last_mtime = from_file->last_mtime;
  to_file->mtime_before_update = from_file->mtime_before_update;

#define MERGE(field) to_file->field |= from_file->field
  MERGE(precious);
  MERGE(tried_implicit);
  MERGE(updating);
  MERGE(updated);
  MERGE(is_target);
  MERGE(cmd_target);
  MERGE(phony);
  MERGE(ignore_vpath);
#undef MERGE

  from_file->renamed = to_file;
}

// ---- database dump ----

void print_time_line(file_timestamp t) {
  if (t == mtime_unknown) {
    puts(_("#  Modification time never checked."));
  } else if (t == mtime_nonexistent) {
    puts(_("#  File does not exist."));
  } else if (t == mtime_old) {
    puts(_("#  File is very old."));
  } else {
    char buf[file_timestamp_print_len_bound + 1];
    file_timestamp_sprintf(buf, t);
    printf(_("#  Last modified %s\n"), buf);
  }
}

NORETURN void dump_abort() {
  fflush(stdout);
  fflush(stderr);
  abort();
}

void print_update_state(const file *f) {
  switch (f->command_state) {
    case cs_running:
      puts(_("#  Recipe currently running (THIS IS A BUG)."));
      return;
    case cs_deps_running:
      puts(_("#  Dependencies recipe running (THIS IS A BUG)."));
      return;
    case cs_not_started:
    case cs_finished:
      switch (f->update_status) {
        case -1:
          return;
        case 0:
          puts(_("#  Successfully updated."));
          return;
        case 1:
          puts(_("#  Needs to be updated (-q is set)."));
          return;
        case 2:
          puts(_("#  Failed to be updated."));
          return;
        default:
          puts(_("#  Invalid value in `update_status' member!"));
          dump_abort();
      }
    default:
      puts(_("#  Invalid value in `command_state' member!"));
      dump_abort();
  }
}

void print_file(const void *item) {
  const file *f = static_cast<const file *>(item);

  putchar('\n');
  if (!f->is_target)
    puts(_("# Not a target:"));
  printf("%s:%s", f->name, f->double_colon != nullptr ? ":" : "");
  print_prereqs(f->deps);

  if (f->precious)
    puts(_("#  Precious file (prerequisite of .PRECIOUS)."));
  if (f->phony)
    puts(_("#  Phony target (prerequisite of .PHONY)."));
  if (f->cmd_target)
    puts(_("#  Command line target."));
  if (f->dontcare)
    puts(_("#  A default, MAKEFILES, or -include/sinclude makefile."));
  puts(f->tried_implicit ? _("#  Implicit rule search has been done.")
                         : _("#  Implicit rule search has not been done."));
  if (f->stem != nullptr)
    printf(_("#  Implicit/static pattern stem: `%s'\n"), f->stem);
  if (f->intermediate)
    puts(_("#  File is an intermediate prerequisite."));
  if (f->also_make != nullptr) {
    fputs(_("#  Also makes:"), stdout);
    for (const dep *d = f->also_make; d != nullptr; d = d->next)
      printf(" %s", dep_name(d));
    putchar('\n');
  }
  print_time_line(f->last_mtime);
  puts(f->updated ? _("#  File has been updated.") : _("#  File has not been updated."));
  print_update_state(f);

  if (f->variables != nullptr)
    print_file_variables(f);
  if (f->cmds != nullptr)
    print_commands(f->cmds);
  if (f->prev != nullptr)
    print_file(f->prev);
}

// ---- exit-time check ----

bool field_cached(const char *value) {
  return value == nullptr || value[0] == '\0' || strcache_iscached(value);
}

// Whether verify_file would report nothing; a field that is the same
// string as one already checked needs no second look.
bool file_fields_cached(const file *f) {
  if (!field_cached(f->name) || (f->hname != f->name && !field_cached(f->hname)) || !field_cached(f->vpath) ||
      !field_cached(f->stem))
    return false;
  for (const dep *d = f->deps; d != nullptr; d = d->next)
    if ((!d->need_2nd_expansion && !field_cached(d->name)) || !field_cached(d->stem))
      return false;
  return true;
}

void verify_field(const char *owner, const char *field, const char *value) {
  if (!field_cached(value))
    error(NILF, _("%s: Field '%s' not cached: %s\n"), owner, field, value);
}

void verify_file(const void *item) {
  const file *f = static_cast<const file *>(item);
  verify_field(f->name, "name", f->name);
  verify_field(f->name, "hname", f->hname);
  verify_field(f->name, "vpath", f->vpath);
  verify_field(f->name, "stem", f->stem);
  for (const dep *d = f->deps; d != nullptr; d = d->next) {
    if (!d->need_2nd_expansion)
      verify_field(dep_name(d), "name", d->name);
    verify_field(dep_name(d), "stem", d->stem);
  }
}

}  // namespace

void init_hash_files() {
  // Once only: a second call must not drop the records already entered.
  if (files.ht_vec == nullptr) {
    hash_init(&files, 1000, file_hash_1, file_hash_2, file_hash_cmp);
    file_index.init(1024, rehash_file_index);
  }
}

const std::vector<const char *> &file_record_names() { return entered_names; }

file *lookup_file(const char *name) {
  // "./foo", "././foo" and ".//foo" all name foo; "./" alone stays.
  while (name[0] == '.' && name[1] == '/' && name[2] != '\0') {
    name += 2;
    while (*name == '/')
      ++name;
  }
  if (*name == '\0')
    name = "./";

  unsigned long slot;
  return find_indexed(name, name_hash(name), &slot);
}

file *enter_file(const char *name) {
  const uint64_t hash = name_hash(name);
  unsigned long slot;
  file *f = find_indexed(name, hash, &slot);
  if (f != nullptr && f->double_colon == nullptr)
    return f;

  file *nf = new_record(name);
  if (f == nullptr) {
    nf->last = nf;
    add_record(nf, hash, slot);
  } else {
    // Another rule for a double-colon target: extend the chain.
    nf->double_colon = f;
    f->last->prev = nf;
    f->last = nf;
  }
  return nf;
}

file *lookup_or_enter_file(const char *name) {
  if (name[0] == '\0' || (name[0] == '.' && name[1] == '/')) {
    file *f = lookup_file(name);
    return f != nullptr ? f : enter_file(name);
  }
  // A name the lookup does not rewrite: one search serves both.
  const uint64_t hash = name_hash(name);
  unsigned long slot;
  if (file *f = find_indexed(name, hash, &slot))
    return f;
  file *nf = new_record(name);
  nf->last = nf;
  add_record(nf, hash, slot);
  return nf;
}

void rehash_file(file *from_file, const char *to_hname) {
  file key = key_for(to_hname);
  if (file_hash_cmp(from_file, &key) == 0)
    return;

  while (from_file->renamed != nullptr)
    from_file = from_file->renamed;
  place_files();
  void **old_slot = hash_find_item_slot(&files, from_file);
  if (old_slot == nullptr)
    abort();
  hash_delete_at(&files, old_slot);
  file_index.erase(from_file, name_hash(from_file->hname));

  to_hname = strcache_add(to_hname);
  const uint64_t hash = name_hash(to_hname);
  unsigned long slot;
  file *to_file = find_indexed(to_hname, hash, &slot);

  from_file->hname = to_hname;
  for (file *f = from_file->double_colon; f != nullptr; f = f->prev)
    f->hname = to_hname;

  if (to_file == nullptr) {
    add_record(from_file, hash, slot);
    place_files();
    return;
  }
  merge_file(from_file, to_file, to_hname);
}

void rename_file(file *from_file, const char *to_hname) {
  rehash_file(from_file, to_hname);
  for (; from_file != nullptr; from_file = from_file->prev)
    from_file->name = from_file->hname;
}

void set_command_state(file *f, cmd_state state) {
  f->command_state = state;
  for (dep *d = f->also_make; d != nullptr; d = d->next)
    d->file->command_state = state;
}

namespace {

void print_prereq(const dep *d) {
  // The dump reads like the rule: .EXTRA_PREREQS was not written there.
  if (!d->extra)
    printf(d->wait_here ? " .WAIT %s" : " %s", dep_name(d));
}

}  // namespace

void print_prereqs(const dep *deps) {
  // Normal prerequisites first, then the order-only ones after a bar.
  const dep *first_oo = nullptr;
  for (const dep *d = deps; d != nullptr; d = d->next) {
    if (!d->ignore_mtime)
      print_prereq(d);
    else if (first_oo == nullptr)
      first_oo = d;
  }
  if (first_oo != nullptr) {
    fputs(" |", stdout);
    for (const dep *d = first_oo; d != nullptr; d = d->next)
      if (d->ignore_mtime)
        print_prereq(d);
  }
  putchar('\n');
}

void print_file_data_base() {
  puts(_("\n# Files"));
  place_files();
  hash_map(&files, print_file);
  fputs(_("\n# files hash-table stats:\n# "), stdout);
  hash_print_stats(&files, stdout);
}

void verify_file_data_base() {
  // Reports come in slot order, so the table is needed in full only when
  // there is something to report, which a correct run never has.
  bool ok = true;
  for_each_head_record([&ok](const file *f) { ok = ok && file_fields_cached(f); });
  if (ok)
    return;
  place_files();
  hash_map(&files, verify_file);
}

// ---- prerequisite entry ----

namespace {

// .WAIT is no prerequisite: it marks the one after it, which is started
// only once those before it are finished. *PENDING carries a mark from the
// end of one list to the start of the next.
dep *take_wait_marks(dep *deps, bool *pending) {
  dep **dp = &deps;
  while (*dp != nullptr) {
    dep *d = *dp;
    if (strcmp(d->name, ".WAIT") == 0) {
      *pending = true;
      *dp = d->next;
      free_dep(d);
      continue;
    }
    if (*pending)
      d->wait_here = 1;
    *pending = false;
    dp = &d->next;
  }
  return deps;
}

}  // namespace

dep *split_prereqs(char *p) {
  bool pending = false;
  dep *normal = take_wait_marks(PARSE_FILE_SEQ(&p, dep, '|', nullptr, 0), &pending);
  if (*p == '\0')
    return normal;

  ++p;
  dep *order_only = take_wait_marks(PARSE_FILE_SEQ(&p, dep, '\0', nullptr, 0), &pending);
  for (dep *d = order_only; d != nullptr; d = d->next)
    d->ignore_mtime = 1;
  if (normal == nullptr)
    return order_only;
  append_deps(&normal, order_only);
  return normal;
}

namespace {

// Fill in a static-pattern stem; returns false when the name becomes empty.
bool substitute_stem(dep *d, const char *stem) {
  std::string nm(d->name);
  char *percent = find_percent(nm.data());
  // find_percent drops the backslashes that quote a % in place.
  size_t pos = percent != nullptr ? percent - nm.data() : std::string::npos;
  nm.resize(strlen(nm.c_str()));
  if (pos != std::string::npos) {
    nm.replace(pos, 1, stem);
    if (nm.empty())
      return false;
    d->name = strcache_add(nm.c_str());
  } else if (nm != d->name) {
    d->name = strcache_add(nm.c_str());  // only quoted, literal %s
  }
  d->stem = stem;
  d->staticpattern = 1;
  return true;
}

}  // namespace

dep *enter_prereqs(dep *deps, const char *stem) {
  if (deps == nullptr)
    return nullptr;

  if (stem != nullptr) {
    for (dep **dp = &deps; *dp != nullptr;) {
      dep *d = *dp;
      if (!substitute_stem(d, stem)) {
        *dp = d->next;
        free_dep(d);
        continue;
      }
      dp = &d->next;
    }
  }

  for (dep *d = deps; d != nullptr; d = d->next) {
    if (d->need_2nd_expansion)
      continue;
    d->file = lookup_or_enter_file(d->name);
    d->staticpattern = 0;
    d->name = nullptr;
  }
  return deps;
}

namespace {

// Every % of a static pattern's text stands for the stem, which $* names.
const char *percent_to_stem_var(const char *text) {
  std::string out;
  for (const char *p = text; *p != '\0'; ++p) {
    if (*p == '%')
      out += "$*";
    else
      out += *p;
  }
  return xstrdup(out.c_str());
}

}  // namespace

void expand_deps(file *f) {
  const char *file_stem = f->stem;
  bool initialized = false;
  f->updating = 0;

  for (dep **dp = &f->deps; *dp != nullptr;) {
    dep *d = *dp;
    if (d->name == nullptr || !d->need_2nd_expansion) {
      dp = &d->next;
      continue;
    }

    if (d->staticpattern) {
      d->name = percent_to_stem_var(d->name);
      d->staticpattern = 0;
    }
    if (!initialized) {
      initialize_file_variables(f, 0);
      initialized = true;
    }

    if (d->stem != nullptr)
      f->stem = d->stem;
    set_file_variables(f);
    // Copy out of the shared buffer: name parsing may expand again.
    std::string text(variable_expand_for_file(d->name, f));
    f->stem = file_stem;

    dep *added = enter_prereqs(split_prereqs(text.data()), d->stem);
    if (added == nullptr) {
      *dp = d->next;
    } else {
      *dp = added;
      dep *last = added;
      while (last->next != nullptr)
        last = last->next;
      last->next = d->next;
      dp = &last->next;
    }
    free_dep(d);
  }
}

void set_intermediate(const void *item) {
  file *f = const_cast<file *>(static_cast<const file *>(item));
  if (!notintermediate_p(f))
    f->intermediate = 1;
}

bool notintermediate_p(const file *f) {
  if (all_notintermediate || f->notintermediate)
    return true;
  for (const auto &[pattern, percent] : notintermediate_patterns)
    if (pattern_matches(pattern, percent, f->name))
      return true;
  return false;
}

// ---- extra prerequisites ----

namespace {

constexpr std::string_view extra_prereqs_var = ".EXTRA_PREREQS";

std::vector<const char *> parse_extra_prereqs(const char *text) {
  std::string copy(text);
  char *p = copy.data();
  std::vector<const char *> names;
  for (nameseq *ns = PARSE_FILE_SEQ(&p, nameseq, '\0', nullptr, 0); ns != nullptr;) {
    names.push_back(ns->name);
    nameseq *next = ns->next;
    free(ns);
    ns = next;
  }
  return names;
}

// Whether F, or a pattern it matches, defines .EXTRA_PREREQS itself: the
// scopes before the parent's or the global one.
bool has_own_extra_prereqs(file *f) {
  initialize_file_variables(f, 0);
  for (const variable_set_list *l = f->variables; l != nullptr; l = l->next) {
    if (lookup_variable_in_set(extra_prereqs_var.data(), extra_prereqs_var.size(), l->set) != nullptr)
      return true;
    if (l->next_is_parent)
      break;
  }
  return false;
}

bool names_file(const std::vector<const char *> &names, const file *f) {
  for (const char *name : names)
    if (streq(name, f->name) || streq(name, f->hname))
      return true;
  return false;
}

}  // namespace

// Looked at once per record, when it is first considered: by then an
// implicit rule has been chosen without seeing these prerequisites.
void add_extra_prereqs(file *f) {
  f->extra_prereqs_added = 1;
  std::vector<const char *> own;
  const std::vector<const char *> *names = &own;
  if (target_extra_prereqs && has_own_extra_prereqs(f))
    own = parse_extra_prereqs(variable_expand_for_file("$(.EXTRA_PREREQS)", f));
  else if (f->cmds != nullptr && !names_file(global_extra_prereqs, f))
    names = &global_extra_prereqs;

  dep *extra = nullptr;
  dep **tail = &extra;
  for (const char *name : *names) {
    // A target is no prerequisite of itself.
    if (streq(name, f->name) || streq(name, f->hname))
      continue;
    dep *d = alloc_dep();
    d->file = lookup_file(name);
    if (d->file == nullptr)
      d->file = enter_file(name);
    d->extra = 1;
    *tail = d;
    tail = &d->next;
  }
  append_deps(&f->deps, extra);
}

void reset_updating(const void *item) {
  for (file *f = const_cast<file *>(static_cast<const file *>(item)); f != nullptr; f = f->prev)
    f->updating = 0;
}

// ---- special targets ----

namespace {

// Apply `fn` to every record of every prerequisite of every record of the
// special target's chain.
template <typename Fn>
void for_each_prereq_record(const file *special, Fn fn) {
  for (const file *f = special; f != nullptr; f = f->prev)
    for (const dep *d = f->deps; d != nullptr; d = d->next)
      for (file *f2 = d->file; f2 != nullptr; f2 = f2->prev)
        fn(f2);
}

// Same for the prerequisites of the head record alone.
template <typename Fn>
void for_each_head_prereq_record(const file *special, Fn fn) {
  for (const dep *d = special->deps; d != nullptr; d = d->next)
    for (file *f2 = d->file; f2 != nullptr; f2 = f2->prev)
      fn(f2);
}

file *special_target(const char *name) {
  file *f = lookup_file(name);
  return f != nullptr && f->is_target ? f : nullptr;
}

void check_not_both(const file *f, const char *special) {
  if (notintermediate_p(f))
    fatal(NILF, _("`%s' cannot be both .NOTINTERMEDIATE and %s"), f->name, special);
}

void snap_notintermediate() {
  const file *special = special_target(".NOTINTERMEDIATE");
  if (special == nullptr)
    return;
  if (special->deps == nullptr)
    all_notintermediate = 1;
  for (const dep *d = special->deps; d != nullptr; d = d->next) {
    const char *name = d->file->name;
    if (const char *percent = find_percent_cached(&name))
      notintermediate_patterns.emplace_back(name, percent);
    else
      for (file *f = d->file; f != nullptr; f = f->prev)
        f->notintermediate = 1;
  }
}

void snap_extra_prereqs() {
  const variable *v = lookup_variable(extra_prereqs_var.data(), extra_prereqs_var.size());
  if (v != nullptr) {
    char *text = allocated_variable_expand("$(.EXTRA_PREREQS)");
    global_extra_prereqs = parse_extra_prereqs(text);
    free(text);
  }
  extra_prereqs_in_use = !global_extra_prereqs.empty() || target_extra_prereqs;
}

void expand_all_deps() {
  place_files();
  void **snapshot = hash_dump(&files, nullptr, nullptr);
  for (file *f = lookup_file(".SUFFIXES"); f != nullptr; f = f->prev)
    expand_deps(f);
  for (void **slot = snapshot; *slot != nullptr; ++slot)
    for (file *f = static_cast<file *>(*slot); f != nullptr; f = f->prev)
      if (strcmp(f->name, ".SUFFIXES") != 0)
        expand_deps(f);
  free(snapshot);
}

void snap_special_targets() {
  for_each_prereq_record(lookup_file(".PRECIOUS"), [](file *f) { f->precious = 1; });
  for_each_prereq_record(lookup_file(".LOW_RESOLUTION_TIME"), [](file *f) { f->low_resolution_time = 1; });
  for_each_prereq_record(lookup_file(".PHONY"), [](file *f) {
    f->phony = 1;
    f->is_target = 1;
    f->last_mtime = mtime_nonexistent;
    f->mtime_before_update = mtime_nonexistent;
  });
  snap_notintermediate();
  for_each_prereq_record(lookup_file(".INTERMEDIATE"), [](file *f) {
    check_not_both(f, ".INTERMEDIATE");
    f->intermediate = 1;
  });

  for (file *f = lookup_file(".SECONDARY"); f != nullptr; f = f->prev) {
    if (f->deps != nullptr) {
      for_each_head_prereq_record(f, [](file *f2) {
        check_not_both(f2, ".SECONDARY");
        f2->secondary = 1;
        f2->intermediate = 1;
      });
    } else {
      if (all_notintermediate)
        fatal(NILF, _(".NOTINTERMEDIATE and .SECONDARY without prerequisites contradict each other"));
      all_secondary = 1;
      for_each_head_record([](file *f) { set_intermediate(f); });
    }
  }

  if (special_target(".EXPORT_ALL_VARIABLES") != nullptr)
    export_all_variables = 1;

  if (file *f = special_target(".IGNORE")) {
    if (f->deps == nullptr)
      ignore_errors_flag = 1;
    else
      for_each_head_prereq_record(f, [](file *f2) { f2->command_flags |= line_noerror; });
  }
  if (file *f = special_target(".SILENT")) {
    if (f->deps == nullptr)
      silent_flag = 1;
    else
      for_each_head_prereq_record(f, [](file *f2) { f2->command_flags |= line_silent; });
  }
  if (file *f = special_target(".NOTPARALLEL")) {
    if (f->deps == nullptr)
      not_parallel = 1;
    else
      for_each_head_prereq_record(f, [](file *f2) { f2->notparallel = 1; });
  }
}

}  // namespace

void snap_deps() {
  snapped_deps = 1;
  forget_prereq_tails();
  if (second_expansion)
    expand_all_deps();
  else
    for_each_head_record([](file *f) { reset_updating(f); });
  snap_special_targets();
  snap_extra_prereqs();
}

// ---- intermediate files ----

void remove_intermediates(int sig) {
  if (question_flag || touch_flag || all_secondary)
    return;
  if (sig && just_print_flag)
    return;

  auto removable = [](const file *f) {
    // update_status -1: never got as far as a decision in this run
    return f->intermediate && !f->secondary && !f->cmd_target && !(f->precious && !f->dontcare) &&
           f->update_status != -1;
  };
  // Files go in slot order; most runs have none to remove.
  bool any = false;
  for_each_head_record([&](const file *f) { any = any || removable(f); });
  if (!any)
    return;
  place_files();

  bool announced = false;  // the debug line is printed once per call
  bool echoed = false;
  for (unsigned long i = 0; i < files.ht_size; ++i) {
    file *f = static_cast<file *>(files.ht_vec[i]);
    if (HASH_VACANT(f) || !removable(f))
      continue;

    int status = 0;
    if (!just_print_flag) {
      prefetch_forget();
      status = unlink(f->name);
      if (status < 0 && errno == ENOENT)
        continue;
    }
    int saved_errno = errno;

    if (!f->dontcare) {
      if (sig) {
        error(NILF, _("*** Deleting intermediate file `%s'"), f->name);
      } else {
        if (!announced) {
          DB(dbg_basic, (_("Removing intermediate files...\n")));
          announced = true;
        }
        if (!silent_flag) {
          fputs(echoed ? " " : "rm ", stdout);
          echoed = true;
          fputs(f->name, stdout);
          fflush(stdout);
        }
      }
      if (status < 0) {
        errno = saved_errno;
        perror_with_name("unlink: ", f->name);
      }
    }
  }

  if (echoed && !sig) {
    putchar('\n');
    fflush(stdout);
  }
}

// ---- timestamps ----

file_timestamp file_timestamp_cons(const char *fname, time_t s, long ns) {
  constexpr file_timestamp s_max = (file_timestamp(1) << 34) - 1;
  file_timestamp product = file_timestamp(int64_t(s)) << file_timestamp_hi_res_bits;
  file_timestamp ts = product + file_timestamp(ns + 3);

  if (!(file_timestamp(int64_t(s)) <= s_max && product <= ts && ts <= mtime_ordinary_max)) {
    ts = s <= 2 ? mtime_ordinary_min : mtime_ordinary_max;
    char buf[file_timestamp_print_len_bound + 1];
    file_timestamp_sprintf(buf, ts);
    error(NILF, _("%s: Timestamp out of range; substituting %s"), fname != nullptr ? fname : _("Current time"),
          buf);
  }
  return ts;
}

file_timestamp file_timestamp_now(int *resolution) {
  int r;
  time_t s;
  long ns;

  timespec now_ts;
  timeval now_tv;
  if (clock_gettime(CLOCK_REALTIME, &now_ts) == 0) {
    r = 1;
    s = now_ts.tv_sec;
    ns = now_ts.tv_nsec;
  } else if (gettimeofday(&now_tv, nullptr) == 0) {
    r = 1000;
    s = now_tv.tv_sec;
    ns = long(now_tv.tv_usec) * 1000;
  } else {
    r = 1000000000;
    s = time(nullptr);
    ns = 0;
  }
  *resolution = r;
  return file_timestamp_cons(nullptr, s, ns);
}

void file_timestamp_sprintf(char *p, file_timestamp ts) {
  time_t t = file_timestamp_s(ts);
  const tm *tm = localtime(&t);
  if (tm != nullptr)
    sprintf(p, "%04d-%02d-%02d %02d:%02d:%02d", tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour,
            tm->tm_min, tm->tm_sec);
  else if (t < 0)
    sprintf(p, "%ld", long(t));
  else
    sprintf(p, "%lu", static_cast<unsigned long>(t));

  p += strlen(p);
  sprintf(p, ".%09d", int(file_timestamp_ns(ts)));
  // Drop trailing zeros of the fraction, and the point when nothing is left.
  char *end = p + strlen(p) - 1;
  while (*end == '0')
    --end;
  if (*end != '.')
    ++end;
  *end = '\0';
}
