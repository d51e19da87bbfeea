// Variables: records, sets and scope chains, definition, export and the
// expansion engine's entry points.
#pragma once

#include "hash.h"
#include "make.h"

// Order is the precedence of redefinitions.
enum variable_origin {
  o_default = 0, o_env, o_file, o_env_override, o_command, o_override, o_automatic, o_invalid
};
// f_shell is "!=", f_expand ":::=" (expanded once, kept recursive with its
// "$" doubled); "::=" is f_simple.
enum variable_flavor { f_bogus = 0, f_simple, f_recursive, f_append, f_conditional, f_shell, f_expand };
enum variable_export { v_export = 0, v_noexport, v_ifset, v_default };

struct variable {
  char *name;
  int length;
  // strlen(value) + 1 while the value sits in a buffer of
  // round_up_2(strlen(value)) bytes that "+=" grows in place; 0 when the
  // size of the buffer is not known. Every store of another value resets it.
  unsigned int grown_length;
  char *value;
  floc fileinfo;
  unsigned int recursive : 1;
  unsigned int append : 1;
  unsigned int conditional : 1;
  unsigned int per_target : 1;
  unsigned int special : 1;
  unsigned int exportable : 1;
  unsigned int expanding : 1;
  unsigned int private_var : 1;
  unsigned int exp_count : 15;
  variable_flavor flavor;
  variable_origin origin;
  variable_export export_;  // "export" is a keyword
};

struct variable_set {
  hash_table table;
  unsigned int names;       // records other than the automatic $@ $< $* $% $+ $^ $? $|
  unsigned int file_scope;  // a target's or a pattern's own set, inside a chain of scopes
};

struct variable_set_list {
  variable_set_list *next;
  variable_set *set;
  int next_is_parent;
  // For a target's scope: the value of the scope generation when its chain
  // was last linked in full (0: never), so that linking again is skipped
  // while nothing it depends on changed.
  unsigned int linked_generation;
  // The next scope of the chain whose set may hold a name other than an
  // automatic one, and whether a parent's scope begins on the way there;
  // valid while skip_generation is the current generation.
  variable_set_list *skip;
  unsigned int skip_generation;
  int skip_is_parent;
};

struct pattern_var {
  pattern_var *next;
  const char *suffix;
  const char *target;
  unsigned int len;
  struct variable variable;
};

// One command-line variable assignment (most recent first).
struct command_variable {
  command_variable *next;
  struct variable *variable;
};

extern variable_set_list *current_variable_set_list;
extern variable_set global_variable_set;
extern variable_set_list global_setlist;
extern command_variable *command_variables;
extern char *variable_buffer;
extern int export_all_variables;

#define define_variable(n, l, v, o, r) \
  define_variable_in_set((n), (l), (v), (o), (r), current_variable_set_list->set, NILF)
#define define_variable_cname(n, v, o, r) \
  define_variable_in_set((n), (sizeof(n) - 1), (v), (o), (r), current_variable_set_list->set, NILF)
#define define_variable_loc(n, l, v, o, r, f) \
  define_variable_in_set((n), (l), (v), (o), (r), current_variable_set_list->set, (f))
#define define_variable_global(n, l, v, o, r, f) \
  define_variable_in_set((n), (l), (v), (o), (r), nullptr, (f))
#define define_variable_for_file(n, l, v, o, r, f) \
  define_variable_in_set((n), (l), (v), (o), (r), (f)->variables->set, NILF)
#define undefine_variable_global(n, l, o) undefine_variable_in_set((n), (l), (o), nullptr)
#define allocated_variable_expand(line) allocated_variable_expand_for_file((line), nullptr)
#define recursively_expand(v) recursively_expand_for_file((v), nullptr)

// ==== module: variable
void init_hash_global_variable_set();
variable *define_variable_in_set(const char *name, unsigned int length, const char *value, variable_origin origin, int recursive, variable_set *set, const floc *flocp);
void undefine_variable_in_set(const char *name, unsigned int length, variable_origin origin, variable_set *set);
variable *lookup_variable(const char *name, unsigned int length);
variable *lookup_variable_in_set(const char *name, unsigned int length, const variable_set *set);
void initialize_file_variables(file *f, int reading);
// Scopes were relinked or freed, or a file's parent changed: every saved
// shortcut through the chains of scopes is forgotten.
void variable_scopes_changed();
void set_file_parent(file *f, file *parent);
variable_set_list *create_new_variable_set();
variable_set_list *push_new_variable_scope();
void pop_variable_scope();
void free_variable_set(variable_set_list *list);
void merge_variable_set_lists(variable_set_list **to_list, variable_set_list *from_list);
pattern_var *create_pattern_var(const char *target, const char *suffix);
pattern_var *lookup_pattern_var(pattern_var *start, const char *target);
void print_variable_data_base();
void print_variable_set(variable_set *set, const char *prefix);
void print_file_variables(const file *f);
char *parse_variable_definition(const char *line, variable_flavor *flavor, char **opstart = nullptr);
// What "!=" (f_shell) or ":::=" (f_expand) stores for `value`, newly allocated.
char *immediate_value(variable_flavor flavor, const char *value);
variable *assign_variable_definition(variable *v, char *line);
variable *try_variable_definition(const floc *flocp, char *line, variable_origin origin, int target_var);
variable *do_variable_definition(const floc *flocp, const char *name, const char *value, variable_origin origin, variable_flavor flavor, int target_var);
variable *set_special_var(variable *var);
void define_automatic_variables();
void define_shell_variable();
char **target_environment(file *f);
void warn_undefined(const char *name, unsigned int length);

// ==== module: expand
extern const floc **expanding_var;  // where expansion errors are reported
char *initialize_variable_output();
// Frees the shared expansion buffer when long expansions made it large;
// only where no expansion is under way.
void release_large_variable_buffer();
char *variable_buffer_output(char *ptr, const char *string, unsigned int length);
char *variable_expand_string(char *line, const char *string, long length);
char *variable_expand(const char *line);
char *variable_expand_for_file(const char *line, file *f);
char *allocated_variable_expand_for_file(const char *line, file *f);
char *expand_argument(const char *str, const char *end);

// A private copy of text under expansion. While it lives, a nested piece of
// it is ended in place for its own expansion (the byte put back afterwards)
// instead of being copied again, which keeps memory linear in the nesting.
class scratch_copy {
public:
  scratch_copy(const char *begin, const char *end, char *buffer = nullptr);
  ~scratch_copy();
  scratch_copy(const scratch_copy &) = delete;
  scratch_copy &operator=(const scratch_copy &) = delete;
  char *text() const { return text_; }

private:
  char *text_;
  bool owned_;
  const char *outer_begin_, *outer_end_;
};
bool within_scratch(const char *begin, const char *end);
char *recursively_expand_for_file(variable *v, file *f);
char *reference_variable(char *o, const char *name, unsigned int length);
char *variable_append(const char *name, unsigned int length, const variable_set_list *set);
char *allocated_variable_append(const variable *v);
void install_variable_buffer(char **bufp, unsigned int *lenp);
void restore_variable_buffer(char *buf, unsigned int len);
