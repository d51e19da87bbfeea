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

variable_set_list *current_variable_set_list{};
variable_set global_variable_set{};
variable_set_list global_setlist{};
command_variable *command_variables{};
int export_all_variables{};
void init_hash_global_variable_set() {}
variable *define_variable_in_set(const char *name, unsigned int length, const char *value, variable_origin origin, int recursive, variable_set *set, const floc *flocp) { return nullptr; }
void undefine_variable_in_set(const char *name, unsigned int length, variable_origin origin, variable_set *set) {}
variable *lookup_variable(const char *name, unsigned int length) { return nullptr; }
variable *lookup_variable_in_set(const char *name, unsigned int length, const variable_set *set) { return nullptr; }
void initialize_file_variables(file *f, int reading) {}
variable_set_list *create_new_variable_set() { return nullptr; }
variable_set_list *push_new_variable_scope() { return nullptr; }
void pop_variable_scope() {}
void free_variable_set(variable_set_list *list) {}
void merge_variable_set_lists(variable_set_list **to_list, variable_set_list *from_list) {}
pattern_var *create_pattern_var(const char *target, const char *suffix) { return nullptr; }
pattern_var *lookup_pattern_var(pattern_var *start, const char *target) { return nullptr; }
void print_variable_data_base() {}
void print_variable_set(variable_set *set, const char *prefix) {}
void print_file_variables(const file *f) {}
char *parse_variable_definition(const char *line, variable_flavor *flavor) { return nullptr; }
variable *assign_variable_definition(variable *v, char *line) { return nullptr; }
variable *try_variable_definition(const floc *flocp, char *line, variable_origin origin, int target_var) { return nullptr; }
variable *do_variable_definition(const floc *flocp, const char *name, const char *value, variable_origin origin, variable_flavor flavor, int target_var) { return nullptr; }
variable *set_special_var(variable *var) { return nullptr; }
void define_automatic_variables() {}
char **target_environment(file *f) { return nullptr; }
void warn_undefined(const char *name, unsigned int length) {}
