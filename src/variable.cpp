// Variable store, definition and export.
#include "variable.h"

#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "dep.h"
#include "filedef.h"

variable_set global_variable_set;
variable_set_list global_setlist = {nullptr, &global_variable_set, 0, 0, nullptr, 0, 0};
variable_set_list *current_variable_set_list = &global_setlist;
int export_all_variables = 0;

namespace {

pattern_var *pattern_vars = nullptr;
// The last record of each length, so that insertion need not walk the list.
pattern_var *last_pattern_vars[256];

// Entry count of the global table when .VARIABLES was last built.
unsigned long last_var_count = 0;

constexpr unsigned long global_set_size = 523;
constexpr unsigned long per_target_set_size = 23;
constexpr unsigned long small_set_size = 13;

}  // namespace

// Keys are (name, length) so that a name inside a longer text can be looked
// up without copying it.
static unsigned long variable_hash_1(const void *keyv) {
  const auto *key = static_cast<const variable *>(keyv);
  return str_hash_n_1(key->name, key->length);
}

static unsigned long variable_hash_2(const void *keyv) {
  const auto *key = static_cast<const variable *>(keyv);
  return str_hash_n_2(key->name, key->length);
}

static int variable_hash_cmp(const void *xv, const void *yv) {
  const auto *x = static_cast<const variable *>(xv);
  const auto *y = static_cast<const variable *>(yv);
  int result = x->length - y->length;
  if (result)
    return result;
  if (x->name == y->name)
    return 0;
  return strncmp(x->name, y->name, x->length);
}

static void init_set_table(variable_set *set, unsigned long size) {
  hash_init(&set->table, size, variable_hash_1, variable_hash_2, variable_hash_cmp);
  set->names = 0;
  set->file_scope = 0;
}

// Bumped by every change that can make a saved shortcut through the chains
// of scopes wrong; 0 is never current.
static unsigned int scope_generation = 1;

void variable_scopes_changed() {
  if (++scope_generation == 0)
    scope_generation = 1;
}

void set_file_parent(file *f, file *parent) {
  if (f->parent == parent)
    return;
  f->parent = parent;
  // Only a file with a scope of its own has a chain that can be out of date.
  if (f->variables != nullptr)
    variable_scopes_changed();
}

// The names set_file_variables gives every target; only they may sit in a
// set that a lookup of another name passes by.
static bool automatic_name(const char *name, unsigned int length) {
  return length == 1 && name[0] != '\0' && strchr("<*@%+^?|", name[0]) != nullptr;
}

static void count_name(variable_set *set, const variable *v, int delta) {
  if (automatic_name(v->name, v->length))
    return;
  set->names += delta;
  if (delta > 0 && set->names == 1 && set->file_scope)
    variable_scopes_changed();
}

// A key record for table searches: only name and length are read.
static variable make_key(const char *name, unsigned int length) {
  variable key{};
  key.name = const_cast<char *>(name);
  key.length = static_cast<int>(length);
  return key;
}

static void free_variable_name_and_value(const void *item) {
  auto *v = const_cast<variable *>(static_cast<const variable *>(item));
  free(v->name);
  free(v->value);
  free(v);
}

static void free_set_and_link(variable_set_list *list) {
  hash_map(&list->set->table, free_variable_name_and_value);
  hash_free(&list->set->table, 0);
  free(list->set);
  free(list);
}

void init_hash_global_variable_set() {
  init_set_table(&global_variable_set, global_set_size);
}

static constexpr bool is_exportable_name(std::string_view name) {
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (name.empty() || !alpha(name[0]))
    return false;
  for (char c : name.substr(1))
    if (!alpha(c) && !(c >= '0' && c <= '9'))
      return false;
  return true;
}

static void set_location(variable *v, const floc *flocp) {
  if (flocp)
    v->fileinfo = *flocp;
  else
    v->fileinfo.filenm = nullptr;
}

variable *define_variable_in_set(const char *name, unsigned int length, const char *value,
                                 variable_origin origin, int recursive, variable_set *set,
                                 const floc *flocp) {
  if (set == nullptr)
    set = &global_variable_set;

  variable key = make_key(name, length);
  auto **slot = reinterpret_cast<variable **>(hash_find_slot(&set->table, &key));

  if (env_overrides && origin == o_env)
    origin = o_env_override;

  if (!HASH_VACANT(*slot)) {
    variable *v = *slot;
    if (env_overrides && v->origin == o_env)
      v->origin = o_env_override;
    if (origin >= v->origin) {
      // The new value may be the old one's text; copy before freeing. An
      // append done in place hands over the record's own buffer.
      if (value != v->value) {
        char *copy = xstrdup(value);
        // An eval inside the variable's own expansion redefines it: the
        // old text is still being read, so it is left allocated.
        if (!v->expanding)
          free(v->value);
        v->value = copy;
        v->grown_length = 0;
      }
      set_location(v, flocp);
      v->origin = origin;
      v->recursive = recursive ? 1 : 0;
      v->flavor = f_bogus;  // no longer what a ":::=" made
    }
    return v;
  }

  auto *v = static_cast<variable *>(xcalloc(sizeof(variable)));
  v->name = xstrndup(name, length);
  v->length = static_cast<int>(length);
  hash_insert_at(&set->table, v, slot);
  count_name(set, v, 1);
  v->value = xstrdup(value);
  set_location(v, flocp);
  v->origin = origin;
  v->recursive = recursive ? 1 : 0;
  v->export_ = v_default;
  v->exportable = is_exportable_name(std::string_view(v->name, length)) ? 1 : 0;
  return v;
}

void undefine_variable_in_set(const char *name, unsigned int length, variable_origin origin,
                              variable_set *set) {
  if (set == nullptr)
    set = &global_variable_set;

  variable key = make_key(name, length);
  auto **slot = reinterpret_cast<variable **>(hash_find_slot(&set->table, &key));

  if (env_overrides && origin == o_env)
    origin = o_env_override;

  if (HASH_VACANT(*slot))
    return;
  variable *v = *slot;
  if (env_overrides && v->origin == o_env)
    v->origin = o_env_override;
  if (origin >= v->origin) {
    hash_delete_at(&set->table, slot);
    count_name(set, v, -1);
    free_variable_name_and_value(v);
  }
}

// Rebuild the list of global variable names when the global table changed.
static variable *refresh_special_variable(variable *var) {
  if (strcmp(var->name, ".VARIABLES") != 0 || global_variable_set.table.ht_fill == last_var_count)
    return var;

  auto grow = [](unsigned long n) { return (n / 500 + 1) * 500; };
  unsigned long max = grow(strlen(var->value));
  var->value = static_cast<char *>(xrealloc(var->value, max));
  var->grown_length = 0;

  char *p = var->value;
  unsigned long len = 0;
  auto **vp = reinterpret_cast<variable **>(global_variable_set.table.ht_vec);
  auto **end = vp + global_variable_set.table.ht_size;
  for (; vp < end; ++vp) {
    if (HASH_VACANT(*vp))
      continue;
    const variable *v = *vp;
    unsigned long l = v->length;
    len += l + 1;
    if (len > max) {
      unsigned long off = p - var->value;
      max += grow(l + 1);
      var->value = static_cast<char *>(xrealloc(var->value, max));
      p = var->value + off;
    }
    memcpy(p, v->name, l);
    p += l;
    *p++ = ' ';
  }
  if (p == var->value)
    *p = '\0';
  else
    p[-1] = '\0';

  last_var_count = global_variable_set.table.ht_fill;
  return var;
}

// Whether a lookup of a name other than an automatic one may pass the scope
// by: a target's or pattern's set holding automatic variables at most.
static bool passable(const variable_set_list *l) {
  return l != &global_setlist && l->set->file_scope && l->set->names == 0;
}

// Saves, in L and in every passable scope after it, the next scope that is
// not passable, so that lookups from a deep target do not walk the chain of
// its ancestors' scopes each time.
static void find_skip(variable_set_list *l) {
  static std::vector<variable_set_list *> path;
  path.clear();
  path.push_back(l);
  variable_set_list *target = l->next;
  int tail_is_parent = 0;
  while (target != nullptr && passable(target)) {
    if (target->skip_generation == scope_generation) {
      tail_is_parent = target->skip_is_parent;
      target = target->skip;
      break;
    }
    path.push_back(target);
    target = target->next;
  }
  int is_parent = tail_is_parent;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    is_parent |= (*it)->next_is_parent;
    (*it)->skip = target;
    (*it)->skip_is_parent = is_parent;
    (*it)->skip_generation = scope_generation;
  }
}

variable *lookup_variable(const char *name, unsigned int length) {
  variable key = make_key(name, length);
  int is_parent = 0;
  const bool may_pass = !automatic_name(name, length);

  for (variable_set_list *setlist = current_variable_set_list; setlist != nullptr;) {
    if (setlist->set->table.ht_fill != 0) {
      auto *v = static_cast<variable *>(hash_find_item(&setlist->set->table, &key));
      if (v && (!is_parent || !v->private_var))
        return v->special ? refresh_special_variable(v) : v;
    }
    if (may_pass && setlist != &global_setlist && setlist->set->file_scope) {
      if (setlist->skip_generation != scope_generation)
        find_skip(setlist);
      is_parent |= setlist->skip_is_parent;
      setlist = setlist->skip;
    } else {
      is_parent |= setlist->next_is_parent;
      setlist = setlist->next;
    }
  }
  return nullptr;
}

variable *lookup_variable_in_set(const char *name, unsigned int length, const variable_set *set) {
  variable key = make_key(name, length);
  return static_cast<variable *>(
      hash_find_item(const_cast<hash_table *>(&set->table), &key));
}

variable_set_list *create_new_variable_set() {
  auto *set = static_cast<variable_set *>(xmalloc(sizeof(variable_set)));
  init_set_table(set, small_set_size);

  auto *setlist = static_cast<variable_set_list *>(xcalloc(sizeof(variable_set_list)));
  setlist->set = set;
  setlist->next = current_variable_set_list;
  setlist->next_is_parent = 0;
  return setlist;
}

// Apply every pattern-specific definition matching the file's name in a set
// of its own, which sits between the file's set and its parent's chain.
static void initialize_pattern_variables(file *f) {
  pattern_var *p = lookup_pattern_var(nullptr, f->name);
  if (p == nullptr)
    return;

  variable_set_list *save = current_variable_set_list;
  f->pat_variables = create_new_variable_set();
  current_variable_set_list = f->pat_variables;

  for (; p != nullptr; p = lookup_pattern_var(p, f->name)) {
    const variable *def = &p->variable;
    variable *v;
    if (def->flavor == f_simple || def->flavor == f_expand) {
      // Worked out when the definition was read.
      v = define_variable_in_set(def->name, strlen(def->name), def->value, def->origin,
                                 def->flavor == f_expand, current_variable_set_list->set,
                                 &def->fileinfo);
      v->flavor = def->flavor;
    } else {
      v = do_variable_definition(&def->fileinfo, def->name, def->value, def->origin,
                                 def->flavor, 1);
      // A "?=" that found the name further out returns that outer record:
      // marking it would make a global variable private or change its
      // export for every target.
      if (v != lookup_variable_in_set(v->name, v->length, current_variable_set_list->set))
        continue;
    }
    v->per_target = def->per_target;
    v->export_ = def->export_;
    v->private_var = def->private_var;
  }

  current_variable_set_list = save;
}

// A scope that existed before may be passed by saved shortcuts, which must
// be forgotten when its links change.
struct scope_links {
  variable_set_list *l;
  variable_set_list *next;
  int next_is_parent;
  explicit scope_links(variable_set_list *list)
      : l(list), next(list ? list->next : nullptr), next_is_parent(list ? list->next_is_parent : 0) {}
  bool changed() const { return l != nullptr && (l->next != next || l->next_is_parent != next_is_parent); }
};

static void link_file_variables(file *f, int reading) {
  variable_set_list *l = f->variables;
  // Nothing links to a new scope yet: setting its links changes no chain.
  const scope_links before(l);
  const scope_links pat_before(f->pat_variables);
  if (l == nullptr) {
    l = static_cast<variable_set_list *>(xcalloc(sizeof(variable_set_list)));
    l->set = static_cast<variable_set *>(xmalloc(sizeof(variable_set)));
    init_set_table(l->set, per_target_set_size);
    l->set->file_scope = 1;
    f->variables = l;
  }

  // Later entries of a double-colon chain share the first entry's scope.
  if (f->double_colon && f->double_colon != f) {
    initialize_file_variables(f->double_colon, reading);
    l->next = f->double_colon->variables;
    l->next_is_parent = 0;
  } else {
    if (f->parent == nullptr) {
      l->next = &global_setlist;
    } else {
      initialize_file_variables(f->parent, reading);
      l->next = f->parent->variables;
    }
    l->next_is_parent = 1;

    if (!reading && !f->pat_searched) {
      initialize_pattern_variables(f);
      f->pat_searched = 1;
    }

    if (f->pat_variables != nullptr) {
      f->pat_variables->set->file_scope = 1;
      f->pat_variables->next = l->next;
      f->pat_variables->next_is_parent = l->next_is_parent;
      l->next = f->pat_variables;
      l->next_is_parent = 0;
    }
  }
  if (before.changed() || pat_before.changed())
    variable_scopes_changed();
}

// Linking a deep target's scope links those of all its ancestors; done once
// for all while no parent, link or scope changes, the cost of a chain of
// targets stays linear in its length.
void initialize_file_variables(file *f, int reading) {
  if (!reading && f->variables != nullptr && f->variables->linked_generation == scope_generation)
    return;
  link_file_variables(f, reading);
  if (!reading)
    f->variables->linked_generation = scope_generation;
}

variable_set_list *push_new_variable_scope() {
  current_variable_set_list = create_new_variable_set();
  if (current_variable_set_list->next == &global_setlist) {
    // Pushed at top level: the new set takes the place of the global set at
    // the address every file chain ends in, so the scope is seen from all.
    variable_set *set = current_variable_set_list->set;
    current_variable_set_list->set = global_setlist.set;
    global_setlist.set = set;
    current_variable_set_list->next = global_setlist.next;
    global_setlist.next = current_variable_set_list;
    current_variable_set_list = &global_setlist;
  }
  return current_variable_set_list;
}

void pop_variable_scope() {
  // Checked in every build: going on would unlink the global set.
  if (current_variable_set_list->next == NULL) {
    fprintf(stderr, "%s: %s:%d: %s: Assertion `%s' failed.\n", program, __FILE__, __LINE__,
            __func__, "current_variable_set_list->next != NULL");
    abort();
  }

  variable_set_list *setlist;
  variable_set *set;
  if (current_variable_set_list != &global_setlist) {
    setlist = current_variable_set_list;
    set = setlist->set;
    current_variable_set_list = setlist->next;
  } else {
    setlist = global_setlist.next;
    set = global_setlist.set;
    global_setlist.set = setlist->set;
    global_setlist.next = setlist->next;
    global_setlist.next_is_parent = setlist->next_is_parent;
  }
  setlist->set = set;
  free_set_and_link(setlist);
}

void free_variable_set(variable_set_list *list) {
  free_set_and_link(list);
  variable_scopes_changed();
}

static void merge_variable_sets(variable_set *to_set, variable_set *from_set) {
  auto **slot = reinterpret_cast<variable **>(from_set->table.ht_vec);
  auto **end = slot + from_set->table.ht_size;
  for (; slot < end; ++slot) {
    if (HASH_VACANT(*slot))
      continue;
    variable *from_var = *slot;
    void **to_slot = hash_find_slot(&to_set->table, from_var);
    if (HASH_VACANT(*to_slot)) {
      hash_insert_at(&to_set->table, from_var, to_slot);
      count_name(to_set, from_var, 1);
    } else {
      free_variable_name_and_value(from_var);
    }
  }
  // The records now belong to the other set or are gone; leave no
  // dangling pointers behind for a later free of this set.
  hash_delete_items(&from_set->table);
  from_set->names = 0;
}

void merge_variable_set_lists(variable_set_list **to_list, variable_set_list *from_list) {
  variable_set_list *to = *to_list;
  variable_set_list *last0 = nullptr;
  variable_scopes_changed();

  if (from_list == nullptr)
    return;

  while (to != nullptr && from_list != &global_setlist && to != &global_setlist) {
    merge_variable_sets(to->set, from_list->set);
    last0 = to;
    from_list = from_list->next;
    to = to->next;
  }

  if (from_list != &global_setlist) {
    if (last0 == nullptr)
      *to_list = from_list;
    else
      last0->next = from_list;
  }
}

pattern_var *create_pattern_var(const char *target, const char *suffix) {
  unsigned int len = strlen(target);
  auto *p = static_cast<pattern_var *>(xcalloc(sizeof(pattern_var)));

  if (pattern_vars != nullptr) {
    if (len < 256 && last_pattern_vars[len] != nullptr) {
      p->next = last_pattern_vars[len]->next;
      last_pattern_vars[len]->next = p;
    } else {
      // Keep the list ordered by length, after all records of equal length.
      pattern_var **v = &pattern_vars;
      while (*v != nullptr && (*v)->len <= len)
        v = &(*v)->next;
      p->next = *v;
      *v = p;
    }
  } else {
    pattern_vars = p;
    p->next = nullptr;
  }

  p->target = target;
  p->len = len;
  p->suffix = suffix + 1;

  if (len < 256)
    last_pattern_vars[len] = p;
  return p;
}

pattern_var *lookup_pattern_var(pattern_var *start, const char *target) {
  size_t targlen = strlen(target);
  for (pattern_var *p = start ? start->next : pattern_vars; p != nullptr; p = p->next) {
    if (p->len > targlen)
      continue;  // the stem would be empty
    size_t stemlen = p->suffix - p->target - 1;
    size_t suffixlen = p->len - stemlen - 1;
    if (strncmp(p->target, target, stemlen) != 0)
      continue;
    if (memcmp(p->suffix, target + targlen - suffixlen, suffixlen) != 0)
      continue;
    return p;
  }
  return nullptr;
}

// ---------------------------------------------------------------- dumping

static const char *origin_word(variable_origin origin) {
  switch (origin) {
  case o_default: return _("default");
  case o_env: return _("environment");
  case o_file: return _("makefile");
  case o_env_override: return _("environment under -e");
  case o_command: return _("command line");
  case o_override: return _("`override' directive");
  case o_automatic: return _("automatic");
  case o_invalid: break;
  }
  abort();
}

static bool all_blanks(const char *s) {
  for (; *s; ++s)
    if (!ISBLANK(*s))
      return false;
  return true;
}

static void print_variable(const void *item, void *arg) {
  const auto *v = static_cast<const variable *>(item);
  const auto *prefix = static_cast<const char *>(arg);

  printf("# %s", origin_word(v->origin));
  if (v->private_var)
    fputs(" private", stdout);
  if (v->fileinfo.filenm)
    printf(_(" (from `%s', line %lu)"), v->fileinfo.filenm, v->fileinfo.lineno);
  putchar('\n');
  fputs(prefix, stdout);

  if (v->recursive && strchr(v->value, '\n') != nullptr) {
    printf("define %s\n%s\nendef\n", v->name, v->value);
    return;
  }

  printf("%s %s= ", v->name, v->recursive ? (v->append ? "+" : "") : ":");
  if (ISBLANK(v->value[0]) && all_blanks(v->value)) {
    printf("$(subst ,,%s)", v->value);
  } else if (v->recursive) {
    fputs(v->value, stdout);
  } else {
    for (const char *p = v->value; *p; ++p) {
      if (*p == '$')
        putchar('$');
      putchar(*p);
    }
  }
  putchar('\n');
}

void print_variable_set(variable_set *set, const char *prefix) {
  hash_map_arg(&set->table, print_variable, const_cast<char *>(prefix));
  fputs(_("# variable set hash-table stats:\n"), stdout);
  fputs("# ", stdout);
  hash_print_stats(&set->table, stdout);
  putchar('\n');
}

void print_variable_data_base() {
  puts(_("\n# Variables\n"));
  print_variable_set(&global_variable_set, "");

  puts(_("\n# Pattern-specific Variable Values"));
  unsigned int rules = 0;
  for (const pattern_var *p = pattern_vars; p != nullptr; p = p->next) {
    ++rules;
    printf("\n%s :\n", p->target);
    print_variable(&p->variable, const_cast<char *>("# "));
  }
  if (rules == 0)
    puts(_("\n# No pattern-specific variable values."));
  else
    printf(_("\n# %u pattern-specific variable values"), rules);
}

void print_file_variables(const file *f) {
  if (f->variables != nullptr)
    print_variable_set(f->variables->set, "# ");
}

// ------------------------------------------------------------ definition

// Which operator begins at `op`, and where it ends; null when none does.
// ":" starts one only as ":=", "::=" or ":::=", so a name never ends in ":".
static const char *assignment_operator(const char *op, variable_flavor *flavor) {
  switch (op[0]) {
  case '=': *flavor = f_recursive; return op + 1;
  case ':':
    if (op[1] == '=') { *flavor = f_simple; return op + 2; }
    if (op[1] == ':' && op[2] == '=') { *flavor = f_simple; return op + 3; }
    if (op[1] == ':' && op[2] == ':' && op[3] == '=') { *flavor = f_expand; return op + 4; }
    return nullptr;
  default:
    break;
  }
  if (op[1] != '=')
    return nullptr;
  switch (op[0]) {
  case '+': *flavor = f_append; return op + 2;
  case '?': *flavor = f_conditional; return op + 2;
  case '!': *flavor = f_shell; return op + 2;
  default: return nullptr;
  }
}

char *parse_variable_definition(const char *line, variable_flavor *flavor, char **opstart) {
  const char *p = next_token(line);
  bool wspace = false;

  for (;;) {
    if (*p == '\0' || *p == '#')
      return nullptr;

    if (*p == '$') {
      // A reference in the name: skip it whole, "=" and blanks included.
      int c = *++p;
      if (c == '\0')
        return nullptr;
      ++p;
      char closeparen;
      if (c == '(')
        closeparen = ')';
      else if (c == '{')
        closeparen = '}';
      else
        continue;
      for (int count = 0; *p != '\0'; ++p) {
        if (*p == c) {
          ++count;
        } else if (*p == closeparen && --count < 0) {
          ++p;
          break;
        }
      }
      continue;
    }

    if (ISBLANK(*p)) {
      wspace = true;
      while (ISBLANK(*p))
        ++p;
      if (*p == '\0')
        return nullptr;
    }

    if (const char *end = assignment_operator(p, flavor)) {
      if (opstart != nullptr)
        *opstart = const_cast<char *>(p);
      return const_cast<char *>(end);
    }

    // Anything else after a blank, or a ":" that starts no operator (a
    // rule), means the line is no assignment.
    if (*p == ':' || wspace)
      return nullptr;
    ++p;
  }
}

variable *assign_variable_definition(variable *v, char *line) {
  char *name = next_token(line);
  char *end;
  char *e = parse_variable_definition(name, &v->flavor, &end);
  if (e == nullptr)
    return nullptr;

  while (end > name && ISBLANK(end[-1]))
    --end;
  v->value = next_token(e);

  char *raw = xstrndup(name, end - name);
  v->name = allocated_variable_expand(raw);
  free(raw);
  if (v->name[0] == '\0')
    fatal(&v->fileinfo, _("empty variable name"));
  return v;
}

variable *try_variable_definition(const floc *flocp, char *line, variable_origin origin,
                                  int target_var) {
  variable v{};
  set_location(&v, flocp);
  if (assign_variable_definition(&v, line) == nullptr)
    return nullptr;

  variable *vp = do_variable_definition(flocp, v.name, v.value, origin, v.flavor, target_var);
  free(v.name);
  return vp;
}

// The text with every "$" doubled: expanding it gives the text back.
static char *double_dollars(const char *text) {
  std::string doubled;
  for (const char *p = text; *p != '\0'; ++p) {
    if (*p == '$')
      doubled += '$';
    doubled += *p;
  }
  return xstrdup(doubled.c_str());
}

char *immediate_value(variable_flavor flavor, const char *value) {
  char *expanded = allocated_variable_expand(value);
  char *result = flavor == f_shell ? shell_assignment_value(expanded) : double_dollars(expanded);
  free(expanded);
  return result;
}

// Whether define_variable_in_set stored the value rather than keeping a
// record of higher precedence.
static bool took_effect(const variable *v, variable_origin origin) {
  if (env_overrides && origin == o_env)
    origin = o_env_override;
  return v->origin == origin;
}

// "old new": the blank is there even when the old value is empty.
static char *join_values(const char *old, const char *added) {
  size_t oldlen = strlen(old), addlen = strlen(added);
  auto *p = static_cast<char *>(xmalloc(oldlen + 1 + addlen + 1));
  memcpy(p, old, oldlen);
  p[oldlen] = ' ';
  memcpy(p + oldlen + 1, added, addlen + 1);
  return p;
}

namespace {

// The value an assignment stores, and how.
struct assigned_value {
  const char *text;
  char *owned = nullptr;  // freed after the definition
  variable_flavor flavor = f_recursive;
  int append = 0;
  int conditional = 0;
};

// "+=": in a target's own set, without a complete value of the target's own,
// the record only holds the added text and is joined with the enclosing
// scopes each time it is expanded.
// Whether define_variable_in_set, given this origin, would store a new
// value in the global record v.
bool global_store_takes_effect(const variable *v, variable_origin origin) {
  if (lookup_variable_in_set(v->name, v->length, &global_variable_set) != v)
    return false;
  if (env_overrides && origin == o_env)
    origin = o_env_override;
  variable_origin old = v->origin;
  if (env_overrides && old == o_env)
    old = o_env_override;
  return origin >= old;
}

// Appends " added" to the value in its own buffer, which grows by doubling,
// so that a variable extended over and over (MAKEFILE_LIST with every
// makefile read) costs the added text each time, not the whole value.
void append_in_place(variable *v, const char *added) {
  const size_t oldlen = v->grown_length != 0 ? v->grown_length - 1 : strlen(v->value);
  const size_t addlen = strlen(added);
  const size_t newlen = oldlen + 1 + addlen;
  if (v->grown_length == 0 || round_up_2(static_cast<unsigned int>(oldlen)) <= newlen)
    v->value = static_cast<char *>(xrealloc(v->value, round_up_2(static_cast<unsigned int>(newlen))));
  v->value[oldlen] = ' ';
  memcpy(v->value + oldlen + 1, added, addlen + 1);
  v->grown_length = static_cast<unsigned int>(newlen + 1);
}

// The record's value followed by the added text: in the record's own buffer
// when the definition will store it there (handed over as r.text), else in a
// new one.
void join_into(assigned_value &r, variable *v, const char *added, bool in_place) {
  if (in_place && !v->expanding && strlen(added) < UINT_MAX / 4 &&
      (v->grown_length != 0 ? v->grown_length : strlen(v->value)) < UINT_MAX / 4) {
    append_in_place(v, added);
    r.text = v->value;
  } else {
    r.owned = join_values(v->value, added);
    r.text = r.owned;
  }
}

assigned_value append_value(const char *varname, const char *value, variable_origin origin, int target_var) {
  assigned_value r{value};
  variable *v;
  if (target_var) {
    r.append = 1;
    v = lookup_variable_in_set(varname, strlen(varname), current_variable_set_list->set);
    if (v != nullptr && !v->append)
      r.append = 0;
  } else {
    v = lookup_variable(varname, strlen(varname));
  }

  if (v == nullptr)
    return r;
  if (v->recursive && v->flavor == f_expand) {
    char *added = immediate_value(f_expand, value);
    join_into(r, v, added, !target_var && global_store_takes_effect(v, origin));
    free(added);
    r.flavor = f_expand;
  } else if (v->recursive) {
    join_into(r, v, value, !target_var && global_store_takes_effect(v, origin));
  } else {
    char *expanded = allocated_variable_expand(value);
    join_into(r, v, expanded, !target_var && global_store_takes_effect(v, origin));
    free(expanded);
    r.flavor = f_simple;
  }
  return r;
}

}  // namespace

variable *do_variable_definition(const floc *flocp, const char *varname, const char *value,
                                 variable_origin origin, variable_flavor flavor, int target_var) {
  assigned_value a{value};
  switch (flavor) {
  case f_simple:
    a.owned = allocated_variable_expand(value);
    a.text = a.owned;
    a.flavor = f_simple;
    break;
  case f_recursive:
    break;
  case f_conditional:
    if (variable *v = lookup_variable(varname, strlen(varname)); v != nullptr)
      return v->special ? set_special_var(v) : v;
    a.conditional = 1;
    break;
  case f_append:
    a = append_value(varname, value, origin, target_var);
    break;
  case f_shell:
  case f_expand:
    a.owned = immediate_value(flavor, value);
    a.text = a.owned;
    a.flavor = flavor == f_expand ? f_expand : f_recursive;
    break;
  case f_bogus:
  default:
    abort();
  }

  variable *v = define_variable_in_set(varname, strlen(varname), a.text, origin,
                                       a.flavor != f_simple,
                                       target_var ? current_variable_set_list->set : nullptr,
                                       flocp);
  // A later "+=" must know the value was expanded once already.
  if (a.flavor == f_expand && took_effect(v, origin))
    v->flavor = f_expand;
  v->append = a.append;
  v->conditional = a.conditional;
  free(a.owned);
  return v->special ? set_special_var(v) : v;
}

variable *set_special_var(variable *var) {
  if (strcmp(var->name, ".RECIPEPREFIX") == 0)
    cmd_prefix = var->value[0] == '\0' ? '\t' : var->value[0];
  return var;
}

// The environment never supplies the shell that runs recipes. This runs
// before the command line is read, so that an assignment there which runs
// the shell (`V!=cmd`, `V:=$(shell cmd)`) finds the default one.
void define_shell_variable() {
  const char *shell = default_shell ? default_shell : "/bin/sh";
  variable *v = define_variable_cname("SHELL", shell, o_default, 0);
  if (v->value[0] == '\0' || v->origin == o_env || v->origin == o_env_override) {
    free(v->value);
    v->value = xstrdup(shell);
    v->grown_length = 0;
    v->origin = o_file;
  }
}

void define_automatic_variables() {
  char buf[200];
  sprintf(buf, "%u", makelevel);
  define_variable_cname("MAKELEVEL", buf, o_env, 0);

  if (remote_description != nullptr && *remote_description != '\0') {
    const char *text = concat(3, version_string, "-", remote_description);
    define_variable_cname("MAKE_VERSION", text, o_default, 0);
  } else {
    define_variable_cname("MAKE_VERSION", version_string ? version_string : "", o_default, 0);
  }

  variable *v = define_variable_cname("MAKEFILES", "", o_default, 0);
  v->export_ = v_ifset;

  // Directory forms drop the slash `dir' leaves, so "." rather than "./".
  define_variable_cname("@D", "$(patsubst %/,%,$(dir $@))", o_automatic, 1);
  define_variable_cname("%D", "$(patsubst %/,%,$(dir $%))", o_automatic, 1);
  define_variable_cname("*D", "$(patsubst %/,%,$(dir $*))", o_automatic, 1);
  define_variable_cname("<D", "$(patsubst %/,%,$(dir $<))", o_automatic, 1);
  define_variable_cname("?D", "$(patsubst %/,%,$(dir $?))", o_automatic, 1);
  define_variable_cname("^D", "$(patsubst %/,%,$(dir $^))", o_automatic, 1);
  define_variable_cname("+D", "$(patsubst %/,%,$(dir $+))", o_automatic, 1);
  define_variable_cname("@F", "$(notdir $@)", o_automatic, 1);
  define_variable_cname("%F", "$(notdir $%)", o_automatic, 1);
  define_variable_cname("*F", "$(notdir $*)", o_automatic, 1);
  define_variable_cname("<F", "$(notdir $<)", o_automatic, 1);
  define_variable_cname("?F", "$(notdir $?)", o_automatic, 1);
  define_variable_cname("^F", "$(notdir $^)", o_automatic, 1);
  define_variable_cname("+F", "$(notdir $+)", o_automatic, 1);
}

// ---------------------------------------------------------------- export

static bool should_export(const variable *v) {
  switch (v->export_) {
  case v_export:
    return true;
  case v_noexport:
    return false;
  case v_ifset:
    return v->origin != o_default;
  case v_default:
    if (v->origin == o_default || v->origin == o_automatic || !v->exportable)
      return false;
    return export_all_variables || v->origin == o_command || v->origin == o_env ||
           v->origin == o_env_override;
  }
  return false;
}

static char *name_equals(const variable *v, const char *value) {
  const size_t value_len = strlen(value);
  char *entry = static_cast<char *>(xmalloc(v->length + 1 + value_len + 1));
  memcpy(entry, v->name, v->length);
  entry[v->length] = '=';
  memcpy(entry + v->length + 1, value, value_len + 1);
  return entry;
}

static char *env_entry(const variable *v, file *f) {
  if (v->recursive && v->origin != o_env && v->origin != o_env_override) {
    char *value = recursively_expand_for_file(const_cast<variable *>(v), f);
    char *entry = name_equals(v, value);
    free(value);
    return entry;
  }
  return name_equals(v, v->value);
}

// The records of a scope chain that a child's environment gets, keyed by
// name; inner definitions come first, so the innermost exported one wins.
static void collect_exports(hash_table *table, const variable_set_list *set_list) {
  for (const variable_set_list *s = set_list; s != nullptr; s = s->next) {
    auto **vp = reinterpret_cast<variable **>(s->set->table.ht_vec);
    auto **end = vp + s->set->table.ht_size;
    for (; vp < end; ++vp) {
      if (HASH_VACANT(*vp))
        continue;
      variable *v = *vp;

      if (v->per_target && v->export_ == v_default) {
        const variable *gv = lookup_variable_in_set(v->name, v->length, &global_variable_set);
        if (gv != nullptr)
          v->export_ = gv->export_;
      }

      if (v->export_ == v_noexport) {
        // Recipes get the shell of the invoking environment, not ours.
        if (strcmp(v->name, "SHELL") != 0 || shell_var.value == nullptr)
          continue;
        v = &shell_var;
      } else if (!should_export(v)) {
        continue;
      }

      void **slot = hash_find_slot(table, v);
      if (HASH_VACANT(*slot))
        hash_insert_at(table, v, slot);
    }
  }
}

// The table of a child's exports is the same size for every job, and the
// slots it fills give the order of the environment: one table serves job
// after job, emptied as it is read, unless it grew (a later job must see
// the order a table of the first size gives) or a nested call (an export
// whose value runs $(shell)) finds it in use.
namespace {
struct export_table {
  hash_table table{};
  bool ready = false;
  bool in_use = false;
};
export_table shared_exports;
}  // namespace

char **target_environment(file *f) {
  const variable_set_list *set_list =
      f != nullptr ? (f->variables ? f->variables : &global_setlist) : current_variable_set_list;

  hash_table own;
  const bool shared = !shared_exports.in_use;
  hash_table &table = shared ? shared_exports.table : own;
  if (!shared || !shared_exports.ready)
    hash_init(&table, global_set_size, variable_hash_1, variable_hash_2, variable_hash_cmp);
  const unsigned long first_size = table.ht_size;
  if (shared) {
    shared_exports.ready = true;
    shared_exports.in_use = true;
  }
  collect_exports(&table, set_list);

  // Children always see the next level, whatever the makefile says.
  variable makelevel_key = make_key("MAKELEVEL", 9);
  hash_delete(&table, &makelevel_key);

  auto **result = static_cast<char **>(xmalloc((table.ht_fill + 2) * sizeof(char *)));
  char **result_0 = result;
  auto **vp = reinterpret_cast<variable **>(table.ht_vec);
  auto **end = vp + table.ht_size;
  for (; vp < end; ++vp) {
    if (!HASH_VACANT(*vp))
      *result++ = env_entry(*vp, f);
    *vp = nullptr;
  }

  char buf[100];
  snprintf(buf, sizeof buf, "%s=%u", "MAKELEVEL", makelevel + 1);
  *result++ = xstrdup(buf);
  *result = nullptr;

  table.ht_fill = 0;
  table.ht_empty_slots = table.ht_size;
  if (!shared || table.ht_size != first_size) {
    hash_free(&table, 0);
    if (shared)
      shared_exports.ready = false;
  }
  if (shared)
    shared_exports.in_use = false;
  return result_0;
}

void warn_undefined(const char *name, unsigned int length) {
  if (warn_undefined_variables_flag)
    error(reading_file, _("warning: undefined variable `%.*s'"), static_cast<int>(length), name);
}
