// Reading makefiles: logical lines, the statement evaluator, conditionals,
// define blocks, rule recording and the splitting of name lists.
#include "make.h"

#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <pwd.h>

#include <algorithm>
#include <cassert>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands.h"
#include "dep.h"
#include "filedef.h"
#include "rule.h"
#include "variable.h"

#ifndef INCLUDEDIR
#define INCLUDEDIR "/usr/local/include"
#endif

// Set by reading_scope to the position inside the ebuffer being evaluated, so its line number
// moves on as lines are read. That ebuffer lives on the stack of the reading function, so the old
// pointer has to be put back before the function returns.
const floc *reading_file = nullptr;
// A null-terminated array built by construct_include_path. It stays null until then, and
// eval_makefile tests for that before it searches the directories.
const char **include_directories_list = nullptr;

namespace {

// Makefiles being read, one including the next; each holds a descriptor.
unsigned int include_depth = 0;
// Tested in eval_makefile before the file is opened, so a makefile that includes itself ends with
// a message instead of using up descriptors or stack.
constexpr unsigned int max_include_depth = 200;

// Set when an include named a file that is there but could not be read:
// the run ends once all makefiles are read.
bool unreadable_include = false;

// The reading state of one makefile (fp set) or in-memory text (fp null).
struct ebuffer {
  char *buffer;    // start of the current logical line
  char *bufnext;   // in-memory text: where the next line starts
  // For a makefile this is heap memory that grow_line_buffer may move and read_stream frees. For
  // an in-memory text it is the caller's own buffer, which is edited but not freed here.
  char *bufstart;  // start of the whole buffer
  // For a makefile, the bytes allocated at bufstart. For an in-memory text, its length without the
  // terminating NUL.
  unsigned int size;
  FILE *fp;
  struct floc floc;  // makefile and first physical line of the current line
};

// The stack of open conditionals of one makefile or text.
struct conditionals {
  // The number of conditionals now open. Entries 0 to if_cmds - 1 of the two arrays are in use,
  // the innermost last.
  unsigned int if_cmds;
  unsigned int allocated;
  char *ignoring;   // 0 interpreting, 1 skipping (none taken yet), 2 skipping (one taken)
  char *seen_else;
};

struct conditionals toplevel_conditionals;
struct conditionals *conditionals = &toplevel_conditionals;

// Every makefile read or wanted, newest first.
dep *read_makefiles = nullptr;

// The modifiers found in front of an assignment.
struct vmodifiers {
  // Set for define and undefine lines too, so callers test it first and then tell the kinds apart
  // by define_v and undefine_v.
  unsigned int assign_v : 1;
  unsigned int define_v : 1;
  unsigned int undefine_v : 1;
  unsigned int export_v : 1;
  unsigned int override_v : 1;
  unsigned int private_v : 1;
};

// The values are indexes into the names table of conditional_line, so the order here and there
// must stay the same.
enum conditional_kind { c_ifdef = 0, c_ifndef, c_ifeq, c_ifneq, c_else, c_endif };

// P need not be terminated. The lengths must agree as well, so "else" does not match the start of
// a longer word.
bool word_is(const char *p, unsigned int len, const char *word) {
  return strlen(word) == len && strneq(p, word, len);
}

// Trims white space at both ends of [*begp, *endp) in place of pointers.
void trim_blanks(char **begp, char **endp) {
  while (*begp < *endp && ISSPACE(**begp))
    ++*begp;
  while (*endp > *begp && ISSPACE((*endp)[-1]))
    --*endp;
}

// ---------------------------------------------------------------------------
// Logical lines

void grow_line_buffer(ebuffer *ebuf, char **pp, char **startp, char **endp) {
  // The text may move, so the write position is kept as an offset and all three of the caller's
  // pointers are set again from the new start.
  unsigned long off = *pp - *startp;
  ebuf->size *= 2;
  ebuf->bufstart = static_cast<char *>(xrealloc(ebuf->bufstart, ebuf->size));
  ebuf->buffer = ebuf->bufstart;
  *startp = ebuf->bufstart;
  *pp = *startp + off;
  *endp = *startp + ebuf->size;
  **pp = '\0';
}

// One logical line of a makefile; the number of physical lines, or -1 at
// the end of the file.
long readline(ebuffer *ebuf) {
  // Every call writes over the same buffer, so a line and pointers into it are good only until the
  // next read.
  char *start = ebuf->bufstart;
  char *p = start;
  char *end = start + ebuf->size;
  long nlines = 0;
  ebuf->buffer = ebuf->bufnext = start;
  *p = '\0';

  for (;;) {
    char *got;
    for (;;) {
      // A signal can interrupt the read. Clearing errno first keeps an old EINTR from causing a
      // retry, and clearerr below keeps the interrupted try from being reported by the ferror test
      // after the loop.
      errno = 0;
      got = fgets(p, end - p, ebuf->fp);
      if (got != nullptr || errno != EINTR || feof(ebuf->fp))
        break;
      clearerr(ebuf->fp);
    }
    if (got == nullptr)
      break;

    unsigned long len = strlen(p);
    if (len == 0) {
      // fgets cannot tell us how much it read past a NUL; give up the line.
      error(&ebuf->floc, _("warning: NUL character seen; rest of line ignored"));
      p[0] = '\n';
      len = 1;
    }
    p += len;

    // Without a newline at its end the piece either filled the buffer or is the last of the file.
    // Both cases grow the buffer and read on; at the end of the file the next fgets returns null
    // and the text gathered so far remains.
    if (p[-1] != '\n') {
      grow_line_buffer(ebuf, &p, &start, &end);
      continue;
    }

    ++nlines;
    // Turns a CR LF ending into a plain newline. This has to come before the backslash count, or a
    // backslash in front of the CR would not continue the line.
    if (p - start >= 2 && p[-2] == '\r') {
      --p;
      p[-1] = '\n';
      *p = '\0';
    }

    // Counts the backslashes right before the newline. An odd number continues the line, an even
    // number is text and ends it: "a\" reads on, "a\\" stops. The backslash and newline of a
    // continued line stay in the buffer, because recipes keep them and other lines pass through
    // collapse_continuations later.
    char *bs = p - 1;
    while (bs > start && bs[-1] == '\\')
      --bs;
    if (((p - 1 - bs) & 1) == 0) {
      p[-1] = '\0';
      break;
    }
    // Leaves room for the next physical line. With a single byte left fgets would return an empty
    // string, which the test above takes for a NUL character.
    if (end - p < 80)
      grow_line_buffer(ebuf, &p, &start, &end);
  }

  if (ferror(ebuf->fp))
    pfatal_with_name(ebuf->floc.filenm);

  if (nlines != 0)
    return nlines;
  // No newline was counted: either the file ends in a line without one, which counts as one line,
  // or nothing was left to read.
  return p > start ? 1 : -1;
}

// One logical line of an in-memory text, split in place: 0, or -1 at the
// end. Such lines never advance the line number.
long readstring(ebuffer *ebuf) {
  // The position of the terminating NUL. A bufnext one past it marks the text as used up, so a
  // text that ends in a newline still yields one last empty line before -1.
  char *text_end = ebuf->bufstart + ebuf->size;
  if (ebuf->bufnext > text_end)
    return -1;

  char *beg = ebuf->bufnext;
  char *phys = beg;
  ebuf->buffer = beg;
  for (;;) {
    char *eol = static_cast<char *>(memchr(phys, '\n', text_end - phys));
    if (eol == nullptr) {
      // The last line has no newline and is already ended by the text's own NUL, so there is
      // nothing to cut.
      ebuf->bufnext = text_end + 1;
      return 0;
    }
    char *bs = eol;
    while (bs > phys && bs[-1] == '\\')
      --bs;
    if (((eol - bs) & 1) == 0) {
      *eol = '\0';
      ebuf->bufnext = eol + 1;
      return 0;
    }
    // An odd number of backslashes joins this physical line to the next. The search goes on behind
    // the newline, while the logical line still starts at beg.
    phys = eol + 1;
  }
}

long read_logical_line(ebuffer *ebuf) {
  return ebuf->fp != nullptr ? readline(ebuf) : readstring(ebuf);
}

void remove_comments(char *line) {
  // The search also edits the line: a "\#" loses its backslash and stays as text, and the first
  // "#" without one starts the comment.
  char *comment = find_char_unquote(line, '#', 0, 0, 0);
  if (comment != nullptr)
    *comment = '\0';
}

// Gives a nested read an empty stack, so an else or endif in it cannot touch the conditionals of
// the makefile around it. The zeroed allocated count makes conditional_line allocate the arrays on
// first use.
struct conditionals *install_conditionals(struct conditionals *new_conditionals) {
  struct conditionals *save = conditionals;
  memset(new_conditionals, 0, sizeof *new_conditionals);
  conditionals = new_conditionals;
  return save;
}

void restore_conditionals(struct conditionals *saved) {
  // Only the arrays are on the heap; the struct itself belongs to the conditionals_scope that
  // installed it.
  free(conditionals->ignoring);
  free(conditionals->seen_else);
  conditionals = saved;
}

// Restores what a nested read changed also when a fatal error unwinds it
// (the unit-test build turns fatal errors into exceptions).
struct conditionals_scope {
  struct conditionals own;
  struct conditionals *saved;
  conditionals_scope() : saved(install_conditionals(&own)) {}
  conditionals_scope(const conditionals_scope &) = delete;
  conditionals_scope &operator=(const conditionals_scope &) = delete;
  ~conditionals_scope() { restore_conditionals(saved); }
};

// Makes reading_file point at a new position for as long as the object lives. The saved pointer
// brings back the including makefile's position when the nested read ends.
struct reading_scope {
  const floc *saved;
  explicit reading_scope(const floc *now) : saved(reading_file) { reading_file = now; }
  reading_scope(const reading_scope &) = delete;
  reading_scope &operator=(const reading_scope &) = delete;
  ~reading_scope() { reading_file = saved; }
};

// ---------------------------------------------------------------------------
// Conditionals

int conditional_state() {
  // One skipped level anywhere on the stack is enough to skip a line, whatever the inner levels
  // say. Both 1 and 2 count as skipped.
  for (unsigned int i = 0; i < conditionals->if_cmds; ++i)
    if (conditionals->ignoring[i])
      return 1;
  return 0;
}

int conditional_line(char *line, unsigned int len, const floc *flocp);

// The else branch of conditional_line; `line` is the text after "else".
int else_line(char *line, const char *cmdname, const floc *flocp) {
  struct conditionals *c = conditionals;
  if (c->if_cmds == 0)
    fatal(flocp, _("extraneous `%s'"), cmdname);
  // The index of the innermost conditional, the one this else belongs to.
  unsigned int o = c->if_cmds - 1;
  if (c->seen_else[o])
    fatal(flocp, _("only one `else' per conditional"));

  // The branch being interpreted ends; a skipped one with no branch taken
  // yet starts being interpreted.
  c->ignoring[o] = c->ignoring[o] == 1 ? 0 : 2;

  if (*line == '\0') {
    c->seen_else[o] = 1;
    // Looks at the whole stack again. An else inside a skipped outer region sets its own entry to
    // 0, but the outer entry still makes the result 1.
    return conditional_state();
  }

  char *word_end = end_of_token(line);
  unsigned int wlen = word_end - line;
  bool chained = false;
  // "else ifeq ..." and the like. The words else and endif are left out, so that they are reported
  // as extra text and not carried out as directives of their own.
  if (!word_is(line, wlen, "else") && !word_is(line, wlen, "endif")) {
    // Pushes a level o + 1 for the chained test. If an earlier branch was taken, entry o is
    // already 2, so the new test falls in a skipped region and its arguments are not expanded.
    int r = conditional_line(line, wlen, flocp);
    // conditional_line may have grown the arrays.
    c = conditionals;
    if (r >= 0) {
      // Folds the nested test into this level and drops the extra one, so a single endif closes
      // the whole chain. When no branch was taken before, entry o becomes 0 if the test holds, or
      // 1 if it fails, which leaves a later else free to be taken.
      if (c->ignoring[o] < 2)
        c->ignoring[o] = c->ignoring[o + 1];
      --c->if_cmds;
      chained = true;
    } else {
      // Bad syntax leaves the new level pushed, while an unknown word pushes none. Setting the
      // count outright covers both.
      c->if_cmds = o + 1;
    }
  }
  if (!chained)
    error(flocp, _("Extraneous text after `%s' directive"), cmdname);
  return conditional_state();
}

// Splits the arguments of ifeq/ifneq in place; false on bad syntax.
bool split_ifeq_args(char *line, const char *cmdname, const floc *flocp, char **s1p, char **s2p) {
  // A comma stands for the form "(a,b)"; otherwise it is the quote that opened the first argument.
  char termin = *line == '(' ? ',' : *line;
  if (termin != ',' && termin != '"' && termin != '\'')
    return false;

  char *s1 = ++line;
  if (termin == ',') {
    // Commas within nested parentheses belong to the argument. In "($(subst a,b,c),x)" the count
    // is 1 at the first two commas, so the split comes at the third and the first argument is
    // "$(subst a,b,c)".
    int count = 0;
    for (; *line != '\0'; ++line) {
      if (*line == '(')
        ++count;
      else if (*line == ')')
        --count;
      else if (*line == ',' && count <= 0)
        break;
    }
  } else {
    while (*line != '\0' && *line != termin)
      ++line;
  }
  if (*line == '\0')
    return false;

  if (termin == ',') {
    // Blanks before the comma are dropped from the first argument, as next_token drops those in
    // front of the second.
    char *p = line;
    while (p > s1 && ISBLANK(p[-1]))
      --p;
    *p = '\0';
  } else {
    *line = '\0';
  }
  ++line;

  char *s2;
  if (termin == ',') {
    s2 = next_token(line);
    // The second argument ends at the first ")" that closes nothing opened within it, so a
    // reference such as "$(x)" is kept whole.
    int count = 0;
    for (line = s2; *line != '\0'; ++line) {
      if (*line == '(')
        ++count;
      else if (*line == ')') {
        if (count == 0)
          break;
        --count;
      }
    }
  } else {
    // The second argument brings its own quote character, which may differ from the first one's.
    line = next_token(line);
    termin = *line;
    if (termin != '"' && termin != '\'')
      return false;
    s2 = ++line;
    while (*line != '\0' && *line != termin)
      ++line;
  }
  if (*line == '\0')
    return false;
  *line++ = '\0';

  line = next_token(line);
  if (*line != '\0')
    error(flocp, _("Extraneous text after `%s' directive"), cmdname);
  *s1p = s1;
  *s2p = s2;
  return true;
}

// -2: not a conditional; -1: bad syntax; 0: interpret; 1: skip.
int conditional_line(char *line, unsigned int len, const floc *flocp) {
  // In the order of conditional_kind: the index found here is compared with its values below.
  static constexpr const char *names[] = {"ifdef", "ifndef", "ifeq", "ifneq", "else", "endif"};
  int kind = -1;
  for (int i = 0; i < 6; ++i)
    if (word_is(line, len, names[i]))
      kind = i;
  if (kind < 0)
    return -2;
  const char *cmdname = names[kind];
  line = next_token(line + len);

  if (kind == c_endif) {
    if (*line != '\0')
      error(flocp, _("Extraneous text after `%s' directive"), cmdname);
    if (conditionals->if_cmds == 0)
      fatal(flocp, _("extraneous `%s'"), cmdname);
    --conditionals->if_cmds;
    return conditional_state();
  }
  if (kind == c_else)
    return else_line(line, cmdname, flocp);

  struct conditionals *c = conditionals;
  if (c->allocated == 0) {
    c->allocated = 5;
    c->ignoring = static_cast<char *>(xmalloc(c->allocated));
    c->seen_else = static_cast<char *>(xmalloc(c->allocated));
  }
  // The level is pushed before the arguments are looked at. A return of -1 therefore leaves it on
  // the stack: run ends the program then, and else_line sets the count back itself.
  unsigned int o = c->if_cmds++;
  if (c->if_cmds > c->allocated) {
    c->allocated += 5;
    c->ignoring = static_cast<char *>(xrealloc(c->ignoring, c->allocated));
    c->seen_else = static_cast<char *>(xrealloc(c->seen_else, c->allocated));
  }
  c->seen_else[o] = 0;

  // Inside a skipped region the arguments are neither expanded nor checked.
  for (unsigned int i = 0; i < o; ++i)
    if (c->ignoring[i]) {
      // Marked as skipped with no branch taken, though an else may later turn this into 0. The
      // enclosing entry keeps the region skipped all the same.
      c->ignoring[o] = 1;
      return 1;
    }

  if (kind == c_ifdef || kind == c_ifndef) {
    // The name may itself come from variables. After expansion it must be exactly one word, or the
    // syntax is bad.
    char *var = allocated_variable_expand(line);
    char *w = next_token(var);
    char *wend = end_of_token(w);
    bool one_word = wend > w && *next_token(wend) == '\0';
    if (!one_word) {
      free(var);
      return -1;
    }
    variable *v = lookup_variable(w, wend - w);
    // The stored value is tested without expanding it, so a variable whose value is a reference to
    // an empty variable counts as defined.
    bool defined = v != nullptr && v->value != nullptr && *v->value != '\0';
    // True means skip. For ifdef with a defined variable this is true == false, which gives 0 and
    // interprets the branch; for ifndef it is true == true, which skips it.
    c->ignoring[o] = defined == (kind == c_ifndef);
    free(var);
  } else {
    char *s1, *s2;
    if (!split_ifeq_args(line, cmdname, flocp, &s1, &s2))
      return -1;
    // The first argument needs a copy of its own, because variable_expand returns the shared
    // expansion buffer, which expanding the second argument writes over.
    char *a = allocated_variable_expand(s1);
    const char *b = variable_expand(s2);
    // Equal texts under ifeq give true == false, so 0 and the branch is read; under ifneq they
    // give 1 and it is skipped.
    c->ignoring[o] = (strcmp(a, b) == 0) == (kind == c_ifneq);
    free(a);
  }
  return conditional_state();
}

// ---------------------------------------------------------------------------
// define / undefine

// The expanded and trimmed variable name of a define or undefine line.
char *directive_var_name(const char *text, const floc *flocp) {
  char *var = allocated_variable_expand(text);
  char *beg = var;
  char *end = var + strlen(var);
  trim_blanks(&beg, &end);
  if (beg == end)
    fatal(flocp, _("empty variable name"));
  *end = '\0';
  // Moves the trimmed name and its terminator to the start of the allocation, so that the caller
  // can free the pointer it gets.
  memmove(var, beg, end - beg + 1);
  return var;
}

// Whether the first word of `line` is `word`, followed by a blank or the end.
char *directive_word(char *line, const char *word) {
  // The result points just behind the word, so the caller can go on with the rest of the line; it
  // is null when the word is not there.
  char *p = next_token(line);
  unsigned int len = strlen(word);
  if (strneq(p, word, len) && (p[len] == '\0' || ISBLANK(p[len])))
    return p + len;
  return nullptr;
}

// `nlinesp` holds the physical line count of the line last read, so that
// the caller's line numbering carries on after the body.
variable *do_define(char *name, variable_origin origin, ebuffer *ebuf, long *nlinesp) {
  // A copy, because the position in ebuf moves on with each body line while errors and the
  // finished variable must refer to the define line.
  floc defstart = ebuf->floc;
  variable_flavor flavor = f_recursive;
  char *op;
  // The operator is optional: "define X :=" picks a flavor, and a name alone gives a recursive
  // variable. Where there is an operator, the text is cut at it so that only the name is left to
  // expand.
  char *after = parse_variable_definition(name, &flavor, &op);
  if (after == nullptr) {
    flavor = f_recursive;
  } else {
    if (*next_token(after) != '\0')
      error(&defstart, _("extraneous text after `define' directive"));
    *op = '\0';
  }
  char *var = directive_var_name(name, &defstart);

  unsigned int length = 100;
  unsigned int idx = 0;
  char *definition = static_cast<char *>(xmalloc(length));
  // Nested define lines are counted, so an inner endef stays part of the body and only the
  // matching one ends it.
  int nlevels = 1;
  for (;;) {
    // Steps over the lines read last before reading more, so the position is that of the body line
    // in hand. The first round steps over the define line itself.
    ebuf->floc.lineno += *nlinesp;
    *nlinesp = read_logical_line(ebuf);
    if (*nlinesp < 0)
      fatal(&defstart, _("missing `endef', unterminated `define'"));

    char *line = ebuf->buffer;
    collapse_continuations(line);
    // A line that starts with the recipe prefix is always body text. A define or endef written in
    // a recipe line does not change the level.
    if (line[0] != cmd_prefix) {
      if (directive_word(line, "define") != nullptr) {
        ++nlevels;
      } else if (char *rest = directive_word(line, "endef")) {
        rest = next_token(rest);
        if (*rest != '\0' && *rest != '#')
          error(&ebuf->floc, _("extraneous text after `endef' directive"));
        if (--nlevels == 0)
          break;
      }
    }

    unsigned int len = strlen(line);
    // Room for the line and its newline. The terminator needs no extra byte, since the last
    // newline is taken back before it is written.
    if (idx + len + 1 > length) {
      length = (idx + len + 1) * 2;
      definition = static_cast<char *>(xrealloc(definition, length));
    }
    memcpy(definition + idx, line, len);
    idx += len;
    definition[idx++] = '\n';
  }

  // The newline after the last body line is not part of the value: the lines "a" and "b" give
  // "a\nb". An empty body leaves idx at 0.
  if (idx > 0)
    --idx;
  definition[idx] = '\0';
  variable *v = do_variable_definition(&defstart, var, definition, origin, flavor, 0);
  free(definition);
  free(var);
  return v;
}

void do_undefine(char *name, variable_origin origin, ebuffer *ebuf) {
  char *var = directive_var_name(name, &ebuf->floc);
  undefine_variable_global(var, strlen(var), origin);
  free(var);
}

// The text of an assignment after its modifiers, with assign_v set, or the
// line's first non-blank with assign_v clear.
char *parse_var_assignment(const char *line, vmodifiers *vmod) {
  *vmod = vmodifiers{};
  const char *first = next_token(line);
  const char *p = first;
  if (*p == '\0')
    return const_cast<char *>(p);

  // Each round first asks whether the rest is a definition by itself. So "export = 1" defines a
  // variable called export, and a word is taken as a modifier only when that test fails.
  for (;;) {
    variable_flavor flavor;
    if (parse_variable_definition(p, &flavor) != nullptr)
      break;
    const char *wend = end_of_token(p);
    unsigned int wlen = wend - p;
    if (word_is(p, wlen, "export")) {
      vmod->export_v = 1;
    } else if (word_is(p, wlen, "override")) {
      vmod->override_v = 1;
    } else if (word_is(p, wlen, "private")) {
      vmod->private_v = 1;
    } else if (word_is(p, wlen, "define")) {
      // Nothing further is parsed here: the name, and for define the operator, are left to
      // do_undefine and do_define.
      vmod->define_v = 1;
      p = next_token(wend);
      break;
    } else if (word_is(p, wlen, "undefine")) {
      vmod->undefine_v = 1;
      p = next_token(wend);
      break;
    } else {
      *vmod = vmodifiers{};
      // An ordinary word before any definition, as in "export FOO" or a rule. The modifiers seen
      // so far are cleared and the line goes back whole, for run to try as another kind of
      // statement.
      return const_cast<char *>(first);
    }
    p = next_token(wend);
    if (*p == '\0') {
      *vmod = vmodifiers{};
      return const_cast<char *>(first);
    }
  }
  vmod->assign_v = 1;
  return const_cast<char *>(p);
}

// ---------------------------------------------------------------------------
// Rule recording

commands *make_commands(const floc *flocp, unsigned long cmds_started, const char *text, unsigned int len) {
  // Null means that the rule has no recipe at all. A rule written "all: ;" arrives with a single
  // newline, so its length is 1 and it does get a recipe, an empty one.
  if (len == 0)
    return nullptr;
  auto *cmds = static_cast<commands *>(xcalloc(sizeof(commands)));
  cmds->fileinfo.filenm = flocp->filenm;
  cmds->fileinfo.lineno = cmds_started;
  cmds->commands = xstrndup(text, len);
  return cmds;
}

// FIRST_PERCENT is the first target's "%", already found: searching again
// in its unquoted text would take a literal "%" for the pattern's.
void record_pattern_rule(nameseq *filenames, const char *first_percent, dep *deps, commands *cmds, int two_colon,
                         const floc *flocp) {
  unsigned int n = 0;
  for (nameseq *ns = filenames; ns != nullptr; ns = ns->next)
    ++n;
  // Both arrays go to create_pattern_rule and are not freed here, nor are the names; only the list
  // elements are.
  auto targets = static_cast<const char **>(xmalloc(n * sizeof(const char *)));
  auto percents = static_cast<const char **>(xmalloc(n * sizeof(const char *)));
  for (unsigned int i = 0; filenames != nullptr; ++i) {
    nameseq *next = filenames->next;
    // The call gets the address of the name, so the name is stored in targets only afterwards.
    const char *percent = i == 0 ? first_percent : find_percent_cached(&filenames->name);
    if (percent == nullptr)
      fatal(flocp, _("mixed implicit and normal rules"));
    targets[i] = filenames->name;
    percents[i] = percent;
    free(filenames);
    filenames = next;
  }
  create_pattern_rule(targets, percents, n, two_colon, deps, cmds, 1);
}

// Called for every target of an ordinary rule. record_files looks at second_expansion before it
// gets to the targets, so the setting acts on rules recorded after the one that names it.
void set_reader_flags(const char *name) {
  if (strcmp(name, ".POSIX") == 0) {
    posix_pedantic = 1;
    define_variable_cname(".SHELLFLAGS", "-ec", o_default, 0);
  } else if (strcmp(name, ".SECONDEXPANSION") == 0) {
    second_expansion = 1;
  } else if (strcmp(name, ".ONESHELL") == 0) {
    one_shell = 1;
  }
}

// Where each target's list of prerequisites ends, so that lines adding to a
// long list append in constant time; an entry holds only while the list
// still starts where it did when it was recorded. Needed while reading only.
struct prereq_tail {
  // The value of the file's deps when the entry was made. tail_of compares it with the present one
  // and walks the list when they differ.
  const dep *head;
  dep *tail;
};
std::unordered_map<const file *, prereq_tail> prereq_tails;

file *enter_single_colon(const char *name, commands *cmds, dep *this_dep, const floc *flocp) {
  file *f = enter_file(strcache_add(name));
  if (f->double_colon != nullptr)
    fatal(flocp, _("target file `%s' has both : and :: entries"), f->name);
  // The same recipe object is already on this file, so the name stood twice in one target list. A
  // different recipe on a target gives the two override warnings instead.
  if (cmds != nullptr && cmds == f->cmds) {
    error(flocp, _("target `%s' given more than once in the same rule."), f->name);
  } else if (cmds != nullptr && f->cmds != nullptr && f->is_target) {
    error(&cmds->fileinfo, _("warning: overriding recipe for target `%s'"), f->name);
    error(&f->cmds->fileinfo, _("warning: ignoring old recipe for target `%s'"), f->name);
  }
  // For this one file a line with neither prerequisites nor recipe takes the old recipe away. For
  // other targets such a line leaves the recipe as it is.
  if (f == default_file && this_dep == nullptr && cmds == nullptr)
    f->cmds = nullptr;
  if (cmds != nullptr)
    f->cmds = cmds;
  // Naming this file without prerequisites empties its list. The tail entry must go too: a later
  // dep could be allocated at the freed head's address, and the entry would then look valid while
  // its tail points to freed memory.
  if (f == suffix_file && this_dep == nullptr) {
    free_dep_chain(f->deps);
    f->deps = nullptr;
    prereq_tails.erase(f);
  }
  return f;
}

file *enter_double_colon(const char *name, commands *cmds, const floc *flocp) {
  file *f = lookup_file(name);
  // A file known only as a prerequisite may still become a double-colon target; the is_target test
  // lets it through. One that already has single-colon rules may not.
  if (f != nullptr && f->is_target && f->double_colon == nullptr)
    fatal(flocp, _("target file `%s' has both : and :: entries"), f->name);
  f = enter_file(strcache_add(name));
  // The first record points at itself. A non-null double_colon is what marks the kind, and
  // enter_single_colon tests it to refuse a mix.
  if (f->double_colon == nullptr)
    f->double_colon = f;
  f->cmds = cmds;
  return f;
}

// D must not be null. Callers check the list first.
dep *last_dep(dep *d) {
  while (d->next != nullptr)
    d = d->next;
  return d;
}

dep *tail_of(const file *f) {
  auto it = prereq_tails.find(f);
  return it != prereq_tails.end() && it->second.head == f->deps ? it->second.tail : last_dep(f->deps);
}

// Takes over this_dep and joins it to the file's list, in front when the rule has a recipe and
// behind otherwise, then notes the new head and tail for the next line that adds to the target.
void attach_deps(file *f, dep *this_dep, bool has_recipe) {
  if (this_dep == nullptr)
    return;
  dep *tail;
  if (f->deps == nullptr) {
    f->deps = this_dep;
    tail = last_dep(this_dep);
  } else if (has_recipe) {
    // The recipe's own prerequisites come first, so that $< is one of them.
    tail = tail_of(f);
    // With "a b" already listed, a rule with a recipe and the prerequisites "c d" gives "c d a b".
    // The tail was looked up before this, while f->deps was still the head the entry was made for,
    // and it remains the last element.
    last_dep(this_dep)->next = f->deps;
    f->deps = this_dep;
  } else {
    tail = tail_of(f);
    tail->next = this_dep;
    tail = last_dep(this_dep);
  }
  prereq_tails[f] = prereq_tail{f->deps, tail};
}

// One run of a grouped rule's recipe makes every member: each member lists
// the others as made along with it, as a pattern rule's targets do.
void link_group(const std::vector<file *> &group) {
  // Every member gets an entry for each of the others. In a group of a, b and c, a ends up with c
  // and b, as entries are put in front.
  for (file *f : group) {
    f->grouped = 1;
    for (file *other : group) {
      if (other == f)
        continue;
      dep *d = alloc_dep();
      d->file = other;
      d->next = f->also_make;
      f->also_make = d;
    }
  }
}

// Each double-colon rule makes a record of its own; a single-colon target
// has one, which only one group can make.
void check_group_member(const char *name, int two_colon, const floc *flocp) {
  // The grouped mark is set by link_group after all targets of a rule are entered, so a name
  // repeated within one grouped rule does not stop here.
  const file *f = two_colon ? nullptr : lookup_file(name);
  if (f != nullptr && f->grouped)
    fatal(flocp, _("target `%s' is already a member of another grouped rule"), f->name);
}

void check_grouped_rule(const char *pattern, const commands *cmds, const floc *flocp) {
  if (pattern != nullptr)
    fatal(flocp, _("grouped targets cannot be used in a static pattern rule"));
  if (cmds == nullptr)
    fatal(flocp, _("grouped targets must provide a recipe"));
}

// Takes over the target list, which must not be empty, and depstr, which may be null. The
// prerequisite text is turned into a list once; then a pattern rule is recorded as one unit, while
// other targets are entered one by one, each with its own copy of the list.
void record_files(nameseq *filenames, const char *pattern, const char *pattern_percent, char *depstr,
                  unsigned long cmds_started, const char *commands_text, unsigned int commands_idx,
                  int two_colon, bool grouped, const floc *flocp) {
  if (snapped_deps)
    fatal(flocp, _("prerequisites cannot be defined in recipes"));

  // The first target decides whether this is a pattern rule. The others must agree:
  // record_pattern_rule refuses one without a "%", and the loop below refuses one with it.
  const char *implicit_percent = find_percent_cached(&filenames->name);
  commands *cmds = make_commands(flocp, cmds_started, commands_text, commands_idx);
  // The targets of a pattern rule are made together already.
  if (grouped && implicit_percent == nullptr)
    check_grouped_rule(pattern, cmds, flocp);
  std::vector<file *> group;

  dep *deps = nullptr;
  if (depstr != nullptr) {
    // A "$" left after the first expansion means the text cannot be split yet. It is kept whole as
    // the name of a single marked dep, which takes over the string; otherwise the string is split
    // and freed now.
    if (second_expansion && strchr(depstr, '$') != nullptr) {
      deps = alloc_dep();
      deps->name = depstr;
      deps->need_2nd_expansion = 1;
      deps->staticpattern = pattern != nullptr;
    } else {
      deps = split_prereqs(depstr);
      free(depstr);
      // Names in a pattern rule still hold their "%", so they are not entered as files here. For a
      // static pattern that waits until the stem of each target is known.
      if (pattern == nullptr && implicit_percent == nullptr)
        deps = enter_prereqs(deps, nullptr);
    }
  }

  if (implicit_percent != nullptr) {
    if (pattern != nullptr)
      fatal(flocp, _("mixed implicit and static pattern rules"));
    record_pattern_rule(filenames, implicit_percent, deps, cmds, two_colon, flocp);
    return;
  }

  while (filenames != nullptr) {
    nameseq *next = filenames->next;
    const char *name = filenames->name;
    free(filenames);
    filenames = next;

    set_reader_flags(name);

    dep *this_dep = nullptr;
    if (pattern != nullptr && !pattern_matches(pattern, pattern_percent, name)) {
      error(flocp, _("target `%s' doesn't match the target pattern"), name);
      if (filenames == nullptr)
        free_dep_chain(deps);
    } else {
      // Each target but the last gets a copy and the last one takes the original list. When the
      // last target does not match the pattern nobody takes it, so it is freed above.
      this_dep = filenames == nullptr ? deps : copy_dep_chain(deps);
    }

    if (grouped)
      check_group_member(name, two_colon, flocp);
    file *f = two_colon ? enter_double_colon(name, cmds, flocp)
                        : enter_single_colon(name, cmds, this_dep, flocp);
    f->is_target = 1;
    // A target written twice joins the group once, or the other members would list it twice.
    if (grouped && std::find(group.begin(), group.end(), f) == group.end())
      group.push_back(f);

    if (pattern != nullptr) {
      static const char *percent = "%";
      char *buffer = variable_expand("");
      // Replacing the pattern by a bare "%" leaves just the stem: with the pattern "lib%.o" the
      // target "libfoo.o" gives "foo".
      char *o = patsubst_expand_pat(buffer, name, pattern, percent, pattern_percent + 1, percent + 1);
      f->stem = strcache_add_len(buffer, o - buffer);
      if (this_dep != nullptr) {
        // Text waiting for its second expansion only remembers the stem. A list already split has
        // the stem put in now and its names entered as files.
        if (this_dep->need_2nd_expansion)
          this_dep->stem = f->stem;
        else
          this_dep = enter_prereqs(this_dep, f->stem);
      }
    }

    attach_deps(f, this_dep, cmds != nullptr);

    if (filenames != nullptr && find_percent_cached(&filenames->name) != nullptr)
      fatal(flocp, _("mixed implicit and normal rules"));
  }
  if (grouped)
    link_group(group);
}

void record_target_var(nameseq *filenames, const char *defn, variable_origin origin, const vmodifiers *vmod,
                       const floc *flocp) {
  // Kept so that it can be put back after each definition that is made inside a target's own set.
  variable_set_list *global = current_variable_set_list;
  while (filenames != nullptr) {
    nameseq *next = filenames->next;
    const char *name = filenames->name;
    free(filenames);
    filenames = next;

    // Each definition may edit its text, and every target needs it whole.
    char *text = xstrdup(defn);
    variable *v;
    bool own_record = true;
    const char *percent = find_percent_cached(&name);
    if (percent != nullptr) {
      // The record joins the list only once its definition is whole: a
      // fatal error still dumps the database under -p.
      variable parsed{};
      parsed.fileinfo = *flocp;
      if (assign_variable_definition(&parsed, text) == nullptr)
        fatal(flocp, _("Malformed target-specific variable definition"));
      pattern_var *pv = create_pattern_var(name, percent);
      pv->variable = parsed;
      v = &pv->variable;
      v->origin = origin;
      v->length = strlen(v->name);
      // The dump shows the definition's own operator.
      v->recursive = v->flavor != f_simple;
      v->append = v->flavor == f_append;
      if (v->flavor == f_simple) {
        // Expanded once while reading, so that every file the pattern matches gets the same text.
        // Each branch here stores a new value, as the text it was parsed from is freed below.
        v->value = allocated_variable_expand(v->value);
      } else if (v->flavor == f_shell || v->flavor == f_expand) {
        // Run and expanded once, here, not for each file the pattern matches.
        v->value = immediate_value(v->flavor, v->value);
        if (v->flavor == f_shell)
          v->flavor = f_recursive;
      } else {
        v->value = xstrdup(v->value);
      }
    } else {
      file *f = lookup_file(name);
      if (f == nullptr)
        f = enter_file(strcache_add(name));
      else if (f->double_colon != nullptr)
        f = f->double_colon;
      initialize_file_variables(f, 1);
      // Makes the target's own set current, so that the definition lands there and not among the
      // global variables.
      current_variable_set_list = f->variables;
      v = try_variable_definition(flocp, text, origin, 1);
      if (v == nullptr)
        fatal(flocp, _("Malformed target-specific variable definition"));
      current_variable_set_list = global;
      // A ?= that found the name further out hands back that outer record:
      // the target's modifiers must not change it for everybody.
      own_record = lookup_variable_in_set(v->name, strlen(v->name), f->variables->set) == v;
    }
    free(text);
    if (!own_record)
      continue;

    v->per_target = 1;
    v->private_var = vmod->private_v;
    if (strcmp(v->name, ".EXTRA_PREREQS") == 0)
      target_extra_prereqs = 1;
    v->export_ = vmod->export_v ? v_export : v_default;

    // A command-line or environment-override value beats a makefile's
    // target-specific one unless that is written with override.
    if (origin != o_override) {
      // The global set is current again here, so this finds the variable as it is outside the
      // target.
      variable *gv = lookup_variable(v->name, strlen(v->name));
      if (gv != nullptr && gv != v && (gv->origin == o_env_override || gv->origin == o_command)) {
        // The target gets a copy of the winning value along with its origin. Append is switched
        // off because that value is already whole and nothing is to be added to it.
        free(v->value);
        v->value = xstrdup(gv->value);
        v->origin = gv->origin;
        v->recursive = gv->recursive;
        v->append = 0;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The statement evaluator

// Growable recipe text of the pending rule.
struct recipe_buffer {
  char *text = static_cast<char *>(xmalloc(200));
  unsigned int len = 200;
  unsigned int idx = 0;

  recipe_buffer() = default;
  recipe_buffer(const recipe_buffer &) = delete;
  recipe_buffer &operator=(const recipe_buffer &) = delete;
  ~recipe_buffer() { free(text); }

  void reserve(unsigned int need) {
    // Grows to twice what is needed: with 150 bytes used and 100 more wanted, the new size is 500.
    // The memory is kept from one rule to the next, and finish_rule only sets idx back to 0.
    if (idx + need > len) {
      len = (idx + need) * 2;
      text = static_cast<char *>(xrealloc(text, len));
    }
  }
};

// The state of one eval call.
struct rule_text;

// Works through one makefile or text. A rule stays pending while filenames is set, collecting
// recipe lines, and is recorded by finish_rule when a statement that ends it or the end of the
// text arrives. Conditional lines do not end it, so a recipe may contain them.
struct reader {
  ebuffer *ebuf;
  int set_default;
  // Points at the moving position in ebuf. Code that needs the line of an earlier statement must
  // keep that number itself, as tgts_started and cmds_started do.
  const floc *fstart;
  // A working copy of the line with continuations joined and the comment cut off. The original
  // stays as it was read, since rule_line needs its recipe part untouched.
  char *collapsed = nullptr;
  unsigned int collapsed_length = 0;
  recipe_buffer recipe;
  unsigned long cmds_started = 0;
  unsigned long tgts_started = 0;
  // The last result of conditional_line, which covers all open levels; non-zero skips statements
  // and recipe lines.
  int ignoring = 0;
  // Set between a define and its endef in a skipped region. Body lines are passed over then, so an
  // endif in them is not taken for a real one.
  int in_ignored_define = 0;
  // Set by a rule line whose target list came out empty. The recipe lines after it are dropped
  // instead of being reported as a recipe without a target.
  int no_targets = 0;
  nameseq *filenames = nullptr;
  // Owned by the reader from rule_line until finish_rule hands it to record_files.
  char *depstr = nullptr;
  int two_colon = 0;
  bool grouped = false;  // the targets were joined by "&:"
  const char *pattern = nullptr;
  const char *pattern_percent = nullptr;
  // The physical lines taken up by the logical line read last. They are added to the line number
  // just before the next read.
  long nlines = 0;

  reader(ebuffer *e, int sd) : ebuf(e), set_default(sd), fstart(&e->floc) {}
  reader(const reader &) = delete;
  reader &operator=(const reader &) = delete;
  ~reader() { free(collapsed); }

  void run();
  void finish_rule();
  void add_recipe_line(const char *line);
  bool assignment(char *p);
  void export_line(char *p, char *rest);
  void vpath_line(char *rest);
  void include_line(char *p, char *rest);
  void rule_line(char *line);
  bool take_targets(char *colonp);
  unsigned long after_colon(rule_text &rt, unsigned long after_off, unsigned long *raw_offp);
  bool target_variable_line(char *p2, rule_text &rt);
  void take_target_pattern(char **p2p);
  void start_line_recipe(const std::string &recipe_part);
  void choose_default_goal();
};

void reader::finish_rule() {
  if (filenames != nullptr) {
    // The position has moved on to the statement that ended the rule, so the line where the
    // targets stood is put in its place.
    floc fi{fstart->filenm, tgts_started};
    record_files(filenames, pattern, pattern_percent, depstr, cmds_started, recipe.text, recipe.idx, two_colon,
                 grouped, &fi);
    filenames = nullptr;
    depstr = nullptr;
  }
  recipe.idx = 0;
  no_targets = 0;
  pattern = nullptr;
}

void reader::add_recipe_line(const char *line) {
  if (recipe.idx == 0)
    cmds_started = fstart->lineno;
  // Enough for the whole line: the prefix that is dropped makes up for one of the characters, and
  // the newline added at the end has its own byte.
  recipe.reserve(strlen(line) + 1);
  for (const char *p = line + 1; *p != '\0';) {
    char c = *p++;
    recipe.text[recipe.idx++] = c;
    // In a continued recipe line the prefix at the start of each further physical line is dropped
    // too, while the backslash and newline are kept for the shell.
    if (c == '\n' && *p == cmd_prefix)
      ++p;
  }
  recipe.text[recipe.idx++] = '\n';
}

// Handles an assignment line; false when the line is none.
bool reader::assignment(char *p) {
  vmodifiers vmod;
  char *text = parse_var_assignment(p, &vmod);
  if (!vmod.assign_v)
    return false;

  variable_origin origin = vmod.override_v ? o_override : o_file;
  // In a skipped region the line is used up without effect. A define is noted, so that run can
  // pass over its body.
  if (ignoring) {
    if (vmod.define_v)
      in_ignored_define = 1;
    return true;
  }
  if (vmod.undefine_v) {
    do_undefine(text, origin, ebuf);
  } else {
    // do_define reads the body lines itself and leaves the count of the endef line in nlines, so
    // the numbering in run carries on from there.
    variable *v = vmod.define_v ? do_define(text, origin, ebuf, &nlines)
                                : try_variable_definition(fstart, text, origin, 0);
    assert(v != nullptr);
    if (v != nullptr) {
      if (vmod.export_v)
        v->export_ = v_export;
      if (vmod.private_v)
        v->private_var = 1;
    }
  }
  // An assignment ends the pending rule, so prefixed lines after it no longer join that rule's
  // recipe.
  finish_rule();
  return true;
}

void reader::export_line(char *p, char *rest) {
  // Only "export" and "unexport" get here, so the first letter tells them apart.
  int exporting = *p != 'u';
  if (*rest == '\0') {
    export_all_variables = exporting;
  } else {
    char *ap = allocated_variable_expand(rest);
    const char *cp = ap;
    unsigned int l;
    while (char *name = find_next_token(&cp, &l)) {
      variable *v = lookup_variable(name, l);
      // A name not defined yet gets an empty variable, so that there is something to hold the
      // export mark.
      if (v == nullptr)
        v = define_variable_global(name, l, "", o_file, 0, fstart);
      v->export_ = exporting ? v_export : v_noexport;
    }
    free(ap);
  }
  finish_rule();
}

void reader::vpath_line(char *rest) {
  char *cp = variable_expand(rest);
  const char *pp = cp;
  unsigned int l;
  // Both stay null for a bare "vpath", and dirs alone is null for "vpath pattern";
  // construct_vpath_list is given the three forms that way. The pattern is copied since the
  // expanded text runs on past it.
  char *vpat = nullptr;
  char *dirs = nullptr;
  if (char *w = find_next_token(&pp, &l)) {
    vpat = xstrndup(w, l);
    dirs = next_token(pp);
    if (*dirs == '\0')
      dirs = nullptr;
  }
  construct_vpath_list(vpat, dirs);
  free(vpat);
  finish_rule();
}

void reader::include_line(char *p, char *rest) {
  // Of the three words that lead here only "include" begins with an "i"; the other two accept
  // files that cannot be read.
  int noerror = *p != 'i';
  char *expanded = allocated_variable_expand(rest);
  // Nothing to include after expansion: the line has no effect, and a pending rule goes on
  // collecting its recipe.
  if (*expanded == '\0') {
    free(expanded);
    return;
  }
  char *cp = expanded;
  // The names are kept in the string cache, so the expanded text can be freed at once. Parentheses
  // are not taken as archive members here.
  nameseq *files = PARSE_FILE_SEQ(&cp, nameseq, '\0', nullptr, parse_no_archive);
  free(expanded);

  {
    conditionals_scope scope;
    // The pending rule is recorded before the included files are read, so rules are entered in the
    // order in which they are met.
    finish_rule();
    // A leading "~" was already handled while the list was parsed, so it is not expanded again. An
    // included makefile may set the default goal only if this one may.
    int flags = read_included | read_no_tilde | (noerror ? read_dont_care : 0) |
                (set_default ? 0 : read_no_default_goal);
    while (files != nullptr) {
      nameseq *next = files->next;
      const char *name = files->name;
      free(files);
      files = next;
      if (!eval_makefile(name, flags) && !noerror) {
        int err = errno;
        error(fstart, _("%s: %s"), name, strerror(err));
        // A missing file may still be made by a rule; one that is there
        // but cannot be opened will not be read however long we go on.
        if (err != ENOENT && err != ENOTDIR)
          unreadable_include = true;
      }
    }
  }
  finish_rule();
}

void reader::run() {
  for (;;) {
    ebuf->floc.lineno += nlines;
    nlines = read_logical_line(ebuf);
    if (nlines < 0)
      break;

    char *line = ebuf->buffer;
    // An empty line does not end the pending rule, so recipes may have gaps in them.
    if (line[0] == '\0')
      continue;
    unsigned int linelen = strlen(line);

    // With a rule pending, a prefixed line belongs to the recipe whatever it says, even in a
    // skipped region, so an indented endif there has no effect. Without one the line goes on as an
    // ordinary statement and is refused only if nothing below accepts it.
    if (line[0] == cmd_prefix) {
      if (no_targets)
        continue;
      if (filenames != nullptr) {
        if (!ignoring)
          add_recipe_line(line);
        continue;
      }
    }

    if (collapsed_length < linelen + 1) {
      collapsed_length = linelen + 1;
      free(collapsed);
      collapsed = static_cast<char *>(xmalloc(collapsed_length));
    }
    strcpy(collapsed, line);
    collapse_continuations(collapsed);
    remove_comments(collapsed);
    char *p = collapsed;
    while (ISSPACE(*p))
      ++p;

    // Tried before the directives, so that variables may have names such as include or vpath.
    if (assignment(p))
      continue;
    if (*p == '\0')
      continue;

    char *p2 = end_of_token(p);
    unsigned int wlen = p2 - p;
    p2 = next_token(p2);

    if (in_ignored_define) {
      if (word_is(p, wlen, "endef") && (*p2 == '\0' || *p2 == '#'))
        in_ignored_define = 0;
      continue;
    }

    // Conditionals are followed even in a skipped region, to keep count of the nesting. The test
    // for ignoring comes after this for that reason.
    int cond = conditional_line(p, wlen, fstart);
    if (cond != -2) {
      if (cond == -1)
        fatal(fstart, _("invalid syntax in conditional"));
      ignoring = cond;
      continue;
    }
    if (ignoring)
      continue;

    if (word_is(p, wlen, "export") || word_is(p, wlen, "unexport")) {
      export_line(p, p2);
      continue;
    }
    if (word_is(p, wlen, "vpath")) {
      vpath_line(p2);
      continue;
    }
    if (word_is(p, wlen, "include") || word_is(p, wlen, "-include") || word_is(p, wlen, "sinclude")) {
      include_line(p, p2);
      continue;
    }
    if (line[0] == cmd_prefix)
      fatal(fstart, _("recipe commences before first target"));

    // Gets the line as read, not the working copy: a "#" or a continued line after the ";" belongs
    // to the recipe and would be lost in the copy.
    rule_line(line);
  }

  // Each included makefile and each evaluated text has its own stack, so a conditional must be
  // closed in the text that opened it.
  if (conditionals->if_cmds != 0)
    fatal(fstart, _("missing `endif'"));
  finish_rule();
}

// Offsets into the shared expansion buffer survive its reallocation.
unsigned long vb_off(const char *p) { return p - variable_buffer; }

// A rule line while it is taken apart.
struct rule_text {
  char *lb_next = nullptr;  // the part of the line not yet expanded
  // Points into the line as read and is good until the next read. Null when no ";" stood on the
  // line before expansion.
  char *semip = nullptr;    // the raw text after a ";" on the line itself
  // The recipe part after ";" keeps its "#" and is not expanded here.
  std::string recipe_part;
  bool have_recipe = false;
};

void take_line_recipe(char *line, rule_text &rt) {
  // Whichever comes first outside variable references decides. In "a: b # x ; y" the "#" cuts off
  // the rest as a comment; in "a: b ; echo # x" the recipe keeps its "#".
  char *cmdleft = find_char_unquote(line, ';', '#', 0, 1);
  if (cmdleft != nullptr && *cmdleft == '#') {
    *cmdleft = '\0';
  } else if (cmdleft != nullptr) {
    *cmdleft++ = '\0';
    rt.semip = cmdleft;
    rt.recipe_part = rt.semip;
    rt.have_recipe = true;
  }
  // The line now ends where it was cut, so continuations are joined only in front of that point
  // and those of the recipe stay as written.
  collapse_continuations(line);
}

// Expands word by word, from the first word of WLEN bytes, until the text
// so far holds a colon; returns it, or null when the line has none.
char *expand_to_colon(rule_text &rt, unsigned int wlen) {
  // Stops at the word with the colon because the rest may be a variable definition for the
  // targets, whose value must not be expanded yet.
  char *p2 = variable_expand_string(nullptr, rt.lb_next, wlen);
  for (;;) {
    rt.lb_next += wlen;
    if (!rt.have_recipe) {
      // A ";" that came out of a variable also starts a recipe. The rest of the line is expanded
      // behind it and taken along, which uses up the line. The positions are kept as offsets,
      // since expanding may move the buffer.
      if (char *semi = find_char_unquote(p2, ';', 0, 0, 0)) {
        unsigned long p2_off = vb_off(p2);
        unsigned long semi_off = vb_off(semi);
        char *pend = p2 + strlen(p2);
        variable_expand_string(pend, rt.lb_next, -1);
        rt.lb_next += strlen(rt.lb_next);
        rt.recipe_part = variable_buffer + semi_off + 1;
        variable_buffer[semi_off] = '\0';
        rt.have_recipe = true;
        p2 = variable_buffer + p2_off;
      }
    }
    if (char *colonp = find_char_unquote(p2, ':', 0, 0, 0))
      return colonp;
    if (get_next_mword(rt.lb_next, nullptr, &rt.lb_next, &wlen) == w_eol)
      return nullptr;
    char *o = variable_buffer_output(p2 + strlen(p2), " ", 1);
    p2 = variable_expand_string(o, rt.lb_next, wlen);
  }
}

void check_separator(const char *line, const floc *fstart) {
  // A line that expands to nothing but blanks is no error; a line holding only an $(eval) call is
  // such a case.
  if (*next_token(variable_buffer) != '\0') {
    bool plain = cmd_prefix == '\t' && !strneq(line, "        ", 8);
    fatal(fstart, _("missing separator%s"), plain ? "" : _(" (did you mean TAB instead of 8 spaces?)"));
  }
}

// Expands the rest of the line after the raw copy at RAW_OFF and returns
// the prerequisite text at AFTER_OFF, less any recipe after a ";".
char *expand_prerequisites(rule_text &rt, unsigned long raw_off, unsigned long after_off) {
  // Called for its edit alone, the result is not used: a "\=" in the text loses its backslash
  // before the text is expanded.
  find_char_unquote(rt.lb_next, '=', 0, 0, 0);
  // Writes over the raw copy that after_colon put there. Text between after_off and raw_off was
  // already expanded along with the word that held the colon, and is kept.
  variable_expand_string(variable_buffer + raw_off, rt.lb_next, -1);
  char *p2 = variable_buffer + after_off;
  if (!rt.have_recipe) {
    if (char *semi = find_char_unquote(p2, ';', 0, 0, 0)) {
      rt.recipe_part = semi + 1;
      *semi = '\0';
      rt.have_recipe = true;
    }
  }
  return p2;
}

// A colon not escaped by a backslash introduces a static pattern.
char *static_pattern_colon(char *p2) {
  char *sp = strchr(p2, ':');
  while (sp != nullptr && sp > p2 && sp[-1] == '\\') {
    // Counts the backslashes in front of the colon. An even number leaves the colon unescaped;
    // after an odd number the search goes on at the next colon.
    char *b = sp - 1;
    while (b > p2 && b[-1] == '\\')
      --b;
    if (((sp - b) & 1) == 0)
      break;
    sp = strchr(sp + 1, ':');
  }
  return sp;
}

// Parses the target names before COLONP; false when there are none.
bool reader::take_targets(char *colonp) {
  *colonp = '\0';
  // "&" just before the colon joins the targets into a group. The words
  // were expanded one by one and joined by blanks, so skip those first.
  char *amp = colonp;
  while (amp > variable_buffer && ISBLANK(amp[-1]))
    --amp;
  grouped = amp > variable_buffer && amp[-1] == '&';
  if (grouped)
    amp[-1] = '\0';
  char *tp = variable_buffer;
  // Flags of 0 mean that wildcards are expanded and archive members recognised. The names go to
  // the string cache, so they outlive the shared buffer.
  filenames = PARSE_FILE_SEQ(&tp, nameseq, '\0', nullptr, 0);
  return filenames != nullptr;
}

// Notes a "::" at AFTER_OFF and appends the unexpanded rest of the line at
// *raw_offp; returns the offset of the text after the colon.
unsigned long reader::after_colon(rule_text &rt, unsigned long after_off, unsigned long *raw_offp) {
  char *p2 = variable_buffer + after_off;
  // after_off is just behind the first colon, so a second one there makes it a double-colon rule.
  two_colon = *p2 == ':';
  if (two_colon)
    ++p2;
  after_off = vb_off(p2);

  // The raw rest of the line follows the expanded text after the colon.
  *raw_offp = vb_off(p2 + strlen(p2));
  // Appended unexpanded, with its terminator, so that for "a: X = $(Y)" the definition still holds
  // "$(Y)". The buffer may move, which is why offsets are passed and returned.
  variable_buffer_output(variable_buffer + *raw_offp, rt.lb_next, strlen(rt.lb_next) + 1);
  return after_off;
}

// Handles "targets: VAR = value"; false when the text after the colon is
// no assignment.
bool reader::target_variable_line(char *p2, rule_text &rt) {
  vmodifiers vmod;
  char *defn = parse_var_assignment(p2, &vmod);
  if (!vmod.assign_v)
    return false;
  // Copied out of the shared expansion buffer, which making the definition will use again.
  std::string text = defn;
  // take_line_recipe cut the line at a ";" before it was known to be an assignment. There the ";"
  // is part of the value, so "a: X = b;c" is put together again as "b;c".
  if (rt.semip != nullptr) {
    collapse_continuations(rt.semip);
    text += ';';
    text += rt.semip;
  }
  variable_origin origin = vmod.override_v ? o_override : o_file;
  nameseq *targets = filenames;
  // Cleared before the call because record_target_var frees the list, and finish_rule must not see
  // a pending rule.
  filenames = nullptr;
  record_target_var(targets, text.c_str(), origin, &vmod, fstart);
  return true;
}

void reader::take_target_pattern(char **p2p) {
  // Parses up to the second colon, and the step below goes past it, leaving the prerequisites.
  // Wildcards stay as they are, as a pattern names no files.
  nameseq *target = PARSE_FILE_SEQ(p2p, nameseq, ':', nullptr, parse_no_glob);
  ++*p2p;
  if (target == nullptr)
    fatal(fstart, _("missing target pattern"));
  if (target->next != nullptr)
    fatal(fstart, _("multiple target patterns"));
  pattern_percent = find_percent_cached(&target->name);
  pattern = target->name;
  if (pattern_percent == nullptr)
    fatal(fstart, _("target pattern contains no `%%'"));
  // Only the element goes; its name is cached and is still used through pattern.
  free(target);
}

void reader::start_line_recipe(const std::string &recipe_part) {
  recipe.reserve(recipe_part.size() + 1);
  // finish_rule has emptied the buffer before, so this text comes first. Prefixed lines that
  // follow are added behind it, and since idx is no longer 0 the recipe keeps this line as its
  // start.
  memcpy(recipe.text, recipe_part.data(), recipe_part.size());
  recipe.idx = recipe_part.size();
  recipe.text[recipe.idx++] = '\n';
  cmds_started = fstart->lineno;
}

void reader::rule_line(char *line) {
  // Must come before tgts_started changes, because the rule being finished is recorded with the
  // old value.
  finish_rule();
  tgts_started = fstart->lineno;

  rule_text rt;
  take_line_recipe(line, rt);
  unsigned int wlen;
  make_word_type wtype = get_next_mword(line, nullptr, &rt.lb_next, &wlen);
  // Nothing but blanks or a comment before the end or the ";". With a ";" there is a recipe that
  // belongs to no rule.
  if (wtype == w_eol) {
    if (rt.have_recipe)
      fatal(fstart, _("missing rule before recipe"));
    return;
  }
  if (wtype == w_colon || wtype == w_dcolon) {
    no_targets = 1;
    return;
  }

  char *colonp = expand_to_colon(rt, wlen);
  if (colonp == nullptr) {
    check_separator(line, fstart);
    return;
  }

  unsigned long after_off = vb_off(colonp) + 1;
  // The targets expanded to nothing, for example from an empty variable. That is accepted, and the
  // rule is dropped together with its recipe.
  if (!take_targets(colonp)) {
    no_targets = 1;
    return;
  }
  unsigned long raw_off;
  after_off = after_colon(rt, after_off, &raw_off);
  // Has to come before expand_prerequisites, which replaces the raw text that a definition needs.
  if (target_variable_line(variable_buffer + after_off, rt))
    return;

  no_targets = 0;
  char *p2 = expand_prerequisites(rt, raw_off, after_off);
  pattern = nullptr;
  if (static_pattern_colon(p2) != nullptr)
    take_target_pattern(&p2);

  char *beg = p2;
  char *end = p2 + strlen(p2);
  trim_blanks(&beg, &end);
  // The text is copied because the shared buffer will be used again before the rule is recorded.
  // Null means no prerequisites.
  depstr = beg < end ? xstrndup(beg, end - beg) : nullptr;

  if (rt.have_recipe)
    start_line_recipe(rt.recipe_part);
  if (set_default)
    choose_default_goal();
}

// Whether a target looks like a suffix rule (a suffix not starting with
// ".", or two suffixes joined) and so must not become the default goal.
bool suffix_like(const char *name) {
  if (suffix_file == nullptr)
    return false;
  // With the suffixes "x" and "y", both "x" and "xy" are taken for suffix rules: the second
  // because it starts with one suffix and the rest is exactly another.
  for (dep *d = suffix_file->deps; d != nullptr; d = d->next) {
    const char *s = dep_name(d);
    if (s[0] != '.' && streq(name, s))
      return true;
    unsigned int l = strlen(s);
    if (!strneq(name, s, l))
      continue;
    for (dep *d2 = suffix_file->deps; d2 != nullptr; d2 = d2->next)
      if (streq(name + l, dep_name(d2)))
        return true;
  }
  return false;
}

void reader::choose_default_goal() {
  variable *dgv = default_goal_var;
  if (dgv == nullptr)
    dgv = lookup_variable(STRING_SIZE_TUPLE(".DEFAULT_GOAL"));
  // Once a goal is set, by an earlier rule or by a makefile itself, it is kept.
  if (dgv != nullptr && dgv->value != nullptr && dgv->value[0] != '\0')
    return;
  for (nameseq *n = filenames; n != nullptr; n = n->next) {
    const char *name = n->name;
    // A pattern target can be no goal, and the other targets of its rule must be patterns too, so
    // the search ends.
    if (strchr(name, '%') != nullptr)
      return;
    // Names such as ".PHONY" are passed over, but one with a "/" in it, like ".dir/a", may be the
    // goal.
    if (name[0] == '.' && strchr(name, '/') == nullptr)
      continue;
    if (suffix_like(name))
      continue;
    define_variable_global(".DEFAULT_GOAL", 13, name, o_file, 0, NILF);
    return;
  }
}

void eval(ebuffer *ebuf, int set_default) {
  reader r(ebuf, set_default);
  r.run();
}

// ---------------------------------------------------------------------------
// Name sequences

// glob's directory hooks: the directory cache when present, else the system.
void *sys_opendir(const char *name) { return opendir(name); }
dirent *sys_readdir(void *d) { return readdir(static_cast<DIR *>(d)); }
void sys_closedir(void *d) { closedir(static_cast<DIR *>(d)); }

void setup_glob(glob_t *gl) {
  memset(gl, 0, sizeof *gl);
  gl->gl_opendir = sys_opendir;
  gl->gl_readdir = reinterpret_cast<decltype(gl->gl_readdir)>(sys_readdir);
  gl->gl_closedir = sys_closedir;
  gl->gl_stat = reinterpret_cast<decltype(gl->gl_stat)>(static_cast<int (*)(const char *, struct stat *)>(stat));
  gl->gl_lstat = reinterpret_cast<decltype(gl->gl_lstat)>(static_cast<int (*)(const char *, struct stat *)>(lstat));
  // Runs last, so that hooks it installs replace the system ones set above.
  dir_setup_glob(gl);
}

// The names found, as a list of elements or, when TEXT is set, written
// into it each followed by a space.
struct seq_builder {
  nameseq *head = nullptr;
  // Points at the link to fill next, so adding takes constant time. At first it points into the
  // object itself, so a seq_builder must not be copied.
  nameseq **tail = &head;
  // The bytes allocated for each element. It may be larger than a nameseq for types that begin
  // with the same fields; the rest is zeroed.
  unsigned int size;
  bool cache;
  std::string *text = nullptr;

  void add(const char *name) {
    if (text != nullptr) {
      text->append(name).push_back(' ');
      return;
    }
    auto *e = static_cast<nameseq *>(xcalloc(size));
    e->name = cache ? strcache_add(name) : xstrdup(name);
    *tail = e;
    tail = &e->next;
  }
  void add_list(nameseq *list, const char *prefix) {
    if (text != nullptr) {
      while (list != nullptr) {
        nameseq *next = list->next;
        add(prefix != nullptr ? concat(2, prefix, list->name) : list->name);
        free(list);
        list = next;
      }
      return;
    }
    for (nameseq *n = list; n != nullptr; n = n->next) {
      if (prefix != nullptr)
        n->name = concat(2, prefix, n->name);
      // Without a prefix, and with the cache in use, the names are kept as they are in the list.
      if (prefix != nullptr || !cache)
        n->name = cache ? strcache_add(n->name) : xstrdup(n->name);
    }
    *tail = list;
    while (*tail != nullptr)
      tail = &(*tail)->next;
  }
};

// Whether one of the words after `p` (up to the stop character) ends an
// archive group with ")".
bool group_closes_later(const char *p, int stopchar) {
  // Tells an archive group from a stray "(". For "lib.a(x.o y.o)" it is called on the text behind
  // "lib.a(x.o" and finds "y.o)".
  for (;;) {
    p = next_token(p);
    if (*p == '\0' || (stopchar != 0 && *p == stopchar))
      return false;
    const char *e = p;
    while (*e != '\0' && !ISBLANK(*e) && (stopchar == 0 || *e != stopchar))
      ++e;
    if (e[-1] == ')')
      return true;
    p = e;
  }
}

void glob_name(seq_builder &out, const char *name, const char *prefix, int flags, glob_t *gl) {
  char *tildep = nullptr;
  if (name[0] == '~') {
    tildep = tilde_expand(name);
    if (tildep != nullptr)
      name = tildep;
  }
  char *arname = nullptr;
  char *memname = nullptr;
  if (!(flags & parse_no_archive) && ar_name(name)) {
    // Only the archive's file name goes through the wildcard match. The member part is handed to
    // ar_glob for each archive found.
    ar_parse_name(name, &arname, &memname);
    name = arname;
  }

  const char *const *nlist = &name;
  size_t count = 1;
  // A name without pattern characters globs to itself or to no match, and
  // no match keeps the name unless only existing files are wanted: the
  // existence check glob would make is then wasted. (A trailing "/" is left
  // to glob, which may rewrite it.)
  const size_t len = strlen(name);
  const bool literal = !(flags & parse_exists) && name[strcspn(name, "*?[\\")] == '\0' &&
                       (len == 0 || name[len - 1] != '/');
  name_list matches;
  // dir_glob is asked first, and glob runs only when it gives no answer. From here on answered
  // tells where the matches are stored.
  const bool answered = !literal && dir_glob(name, matches);
  int r = literal ? GLOB_NOMATCH
          : answered ? (matches.size() == 0 ? GLOB_NOMATCH : 0)
                     : glob(name, GLOB_NOSORT | GLOB_ALTDIRFUNC, nullptr, gl);
  if (r == GLOB_NOSPACE)
    fatal(NILF, _("virtual memory exhausted"));
  if (r == 0 && !answered) {
    nlist = gl->gl_pathv;
    count = gl->gl_pathc;
  } else if (r == 0) {
    // For no match without parse_exists neither branch applies, so count stays 1 and nlist still
    // points at the name itself.
    count = matches.size();
  } else if (r == GLOB_NOMATCH && (flags & parse_exists)) {
    count = 0;
  }

  // Matches are added from the last to the first.
  while (count-- > 0) {
    const char *gname = answered && r == 0 ? matches[count] : nlist[count];
    if (memname != nullptr) {
      nameseq *found = ar_glob(gname, memname, out.size);
      if (found != nullptr)
        out.add_list(found, prefix);
      else
        out.add(concat(5, prefix, gname, "(", memname, ")"));
    } else {
      out.add(prefix != nullptr ? concat(2, prefix, gname) : gname);
    }
  }

  // Only a successful glob call has filled gl, so only then is there something to release.
  if (r == 0 && !answered)
    globfree(gl);
  free(arname);
  free(tildep);
}

}  // namespace

// ---------------------------------------------------------------------------
// Exported lexical tools

char *find_char_unquote(char *string, int stop1, int stop2, int blank, int ignorevars) {
  // One look-up per character of long lists of names; the table of the
  // last stops asked for is kept, as calls come in long runs of the same.
  static bool stop[256];
  // No key can be negative, so the first call always fills the table.
  static long stops_of_table = -1;
  // Packs all four arguments into one number. For ';', '#', no blanks and ignored variables this
  // is 0x3b + 0x2300 + 0x20000 = 0x2233b.
  const long stops = (stop1 & 0xff) | (stop2 & 0xff) << 8 | (blank ? 1L << 16 : 0) | (ignorevars ? 1L << 17 : 0);
  if (stops != stops_of_table) {
    memset(stop, 0, sizeof stop);
    // The terminator is always a stop, which is what ends the inner loop on a string without any
    // other.
    stop[0] = true;
    stop[static_cast<unsigned char>(stop1)] = true;
    if (stop2 != 0)
      stop[static_cast<unsigned char>(stop2)] = true;
    if (blank)
      stop[static_cast<unsigned char>(' ')] = stop[static_cast<unsigned char>('\t')] = true;
    if (ignorevars)
      stop[static_cast<unsigned char>('$')] = true;
    stops_of_table = stops;
  }
  char *p = string;
  for (;;) {
    while (!stop[static_cast<unsigned char>(*p)])
      ++p;
    if (*p == '\0')
      return nullptr;

    if (ignorevars && *p == '$') {
      char open = p[1];
      if (open == '\0')
        return nullptr;
      // Steps over "$x", or over "$(...)" up to its matching bracket, so that stops within a
      // reference are not seen. A reference that is never closed runs to the end of the string,
      // and the next round returns null.
      p += 2;
      if (open == '(' || open == '{') {
        char close = open == '(' ? ')' : '}';
        int count = 1;
        for (; *p != '\0'; ++p) {
          if (*p == open)
            ++count;
          else if (*p == close && --count == 0) {
            ++p;
            break;
          }
        }
      }
      continue;
    }

    if (p > string && p[-1] == '\\') {
      // Halves the backslashes before a stop, in the string itself. With ':' as the stop, "a\:b"
      // becomes "a:b" and the search goes on, while "a\\:b" becomes "a\:b" and that colon is
      // returned. The rest of the string moves down, so pointers the caller held into it are no
      // longer right.
      char *b = p - 1;
      while (b > string && b[-1] == '\\')
        --b;
      unsigned long n = p - b;
      unsigned long keep = n / 2;
      memmove(b + keep, p, strlen(p) + 1);
      p = b + keep;
      if (n % 2 == 0)
        return p;
      ++p;
      continue;
    }
    return p;
  }
}

namespace {

// The test for NUL is needed because strchr also finds the terminator of delim.
bool is_mword_delim(const char *delim, char c) { return delim != nullptr && c != '\0' && strchr(delim, c) != nullptr; }

// Past the variable reference whose "$" is at P.
char *skip_reference(char *p) {
  char n = p[1];
  if (n == '(' || n == '{') {
    char close = n == '(' ? ')' : '}';
    int count = 1;
    for (p += 2; *p != '\0'; ++p) {
      if (*p == n)
        ++count;
      else if (*p == close && --count == 0)
        return p + 1;
    }
    return p;
  }
  // A "$" at the very end counts as one character, so that the scan does not step past the
  // terminator.
  return p + (n == '\0' ? 1 : 2);
}

// The end of the word starting at P; a variable reference in it makes
// *wtypep w_variable.
char *scan_mword(char *p, const char *delim, make_word_type *wtypep) {
  for (;;) {
    char c = *p;
    if (c == '\0' || ISBLANK(c) || c == ':' || c == '=' || is_mword_delim(delim, c))
      return p;
    // A "+" or "?" ends the word only in front of "=", so "c++" is one word and "c+=" ends after
    // the "c".
    if ((c == '+' || c == '?') && p[1] == '=')
      return p;
    if (c == '$') {
      // "$$" is a plain dollar sign and does not make the word a variable one.
      if (p[1] == '$') {
        p += 2;
        continue;
      }
      *wtypep = w_variable;
      p = skip_reference(p);
      continue;
    }
    // A quoted character is stepped over with its backslash; both stay in the word and are
    // unquoted later by find_char_unquote.
    if (c == '\\' && (p[1] == ':' || p[1] == ';' || p[1] == '=' || p[1] == '\\')) {
      p += 2;
      continue;
    }
    ++p;
  }
}

}  // namespace

make_word_type get_next_mword(char *buffer, char *delim, char **startp, unsigned int *length) {
  char *p = next_token(buffer);
  char *beg = p;
  make_word_type wtype = w_static;

  char c = *p++;
  switch (c) {
    case '\0':
      wtype = w_eol;
      // Stays on the terminator, so the length is 0 and calling again gives w_eol again.
      p = beg;
      break;
    case ';':
      wtype = w_semicolon;
      break;
    case '=':
      wtype = w_varassign;
      break;
    case ':':
      if (*p == ':') {
        ++p;
        wtype = w_dcolon;
      } else if (*p == '=') {
        ++p;
        wtype = w_varassign;
      } else {
        wtype = w_colon;
      }
      break;
    case '+':
    case '?':
      if (*p == '=') {
        ++p;
        wtype = w_varassign;
        break;
      }
      [[fallthrough]];
    default:
      // Scanning starts again at the first character, so that a "$" or a backslash there is
      // treated like one further on. A character from delim is a word by itself.
      if (!is_mword_delim(delim, c))
        p = scan_mword(p - 1, delim, &wtype);
      break;
  }
  // Written at the end, so a caller may pass the address of the very pointer it gave as buffer, as
  // expand_to_colon does.
  if (startp != nullptr)
    *startp = beg;
  if (length != nullptr)
    *length = p - beg;
  return wtype;
}

char *tilde_expand(const char *name) {
  // NAME must start with "~". The result is a new string for the caller to free, or null when no
  // home directory is found.
  if (name[1] == '/' || name[1] == '\0') {
    int save = warn_undefined_variables_flag;
    // An undefined HOME is no mistake here, as the environment and then the password database are
    // tried next.
    warn_undefined_variables_flag = 0;
    char *from_var = allocated_variable_expand("$(HOME)");
    warn_undefined_variables_flag = save;
    const char *home_dir = from_var;
    if (home_dir == nullptr || home_dir[0] == '\0')
      home_dir = getenv("HOME");
    if (home_dir == nullptr || home_dir[0] == '\0') {
      home_dir = nullptr;
      if (const char *logname = getlogin())
        if (passwd *pw = getpwnam(logname))
          home_dir = pw->pw_dir;
    }
    char *result = home_dir != nullptr ? xstrdup(concat(2, home_dir, name + 1)) : nullptr;
    // Freed only after the result is put together, because home_dir may point into it.
    free(from_var);
    return result;
  }

  const char *slash = strchr(name + 1, '/');
  // In "~user/src" the name looked up is "user", and the result is that user's directory, a "/"
  // and "src".
  std::string user = slash != nullptr ? std::string(name + 1, slash) : std::string(name + 1);
  passwd *pw = getpwnam(user.c_str());
  if (pw == nullptr)
    return nullptr;
  if (slash == nullptr)
    return xstrdup(pw->pw_dir);
  return xstrdup(concat(3, pw->pw_dir, "/", slash + 1));
}

namespace {

constexpr unsigned int large_scratch = 64 * 1024;

// Splits the text at blanks up to the stop character, unquotes each word in place, completes
// archive groups and passes the names to OUT, by way of glob_name unless wildcards are off. It
// leaves *stringp where it stopped.
void parse_names(char **stringp, int stopchar, const char *prefix, int flags, seq_builder &out) {
  static char *tmpbuf = nullptr;
  static unsigned int tmpbuf_len = 0;
  // A "~" name expands $(HOME), which may call $(wildcard): calls nest.
  static unsigned int depth = 0;
  ++depth;

  glob_t gl;
  if (!(flags & parse_no_glob))
    setup_glob(&gl);

  char *p = *stringp;
  // Room for the text plus "./" or ")" and the terminator.
  unsigned int need = strlen(p) + 3;
  if (need > tmpbuf_len) {
    tmpbuf = static_cast<char *>(xrealloc(tmpbuf, need));
    tmpbuf_len = need;
  }
  // Where the next word is written. Away from the start of tmpbuf it means that a group is open:
  // tmpbuf then begins with "lib.a(" and tp is just behind it.
  char *tp = tmpbuf;

  for (;;) {
    p = next_token(p);
    if (*p == '\0' || (stopchar != 0 && *p == stopchar))
      break;

    char *s = p;
    p = find_char_unquote(p, stopchar, 0, 1, 0);
    if (p == nullptr)
      p = s + strlen(s);

    if (!(flags & parse_no_strip)) {
      // "./foo" and ".//foo" both become "foo". A word of two characters is left alone, so "./"
      // stays; one like ".///" is stripped to nothing and is written as "./" below.
      while (p - s > 2 && s[0] == '.' && s[1] == '/') {
        s += 2;
        while (s < p && *s == '/')
          ++s;
      }
    }
    if (s == p) {
      strcpy(tp, "./");
    } else {
      memcpy(tp, s, p - s);
      tp[p - s] = '\0';
    }

    bool close_group = false;
    if (!(flags & parse_no_archive)) {
      unsigned int nlen = strlen(tp);
      // For "lib.a(x.o y.o)" the first word opens a group, and since it lacks the ")" one is
      // added, giving "lib.a(x.o)". The next word is written behind the "(" and brings its own,
      // giving "lib.a(y.o)", which closes the group.
      if (tp == tmpbuf && tp[0] != '(' && tp[nlen - 1] != ')' && strchr(tp, '(') != nullptr &&
          group_closes_later(p, stopchar)) {
        tp = strchr(tp, '(') + 1;
        // The "(" stood at the end of the word, so there is no member yet; the next word supplies
        // it.
        if (*tp == '\0')
          continue;
      }
      if (tp != tmpbuf) {
        unsigned int mlen = strlen(tp);
        if (tp[mlen - 1] == ')') {
          close_group = true;
          // A ")" standing alone ends the group and names no member.
          if (mlen == 1) {
            tp = tmpbuf;
            continue;
          }
        } else {
          tp[mlen] = ')';
          tp[mlen + 1] = '\0';
        }
      }
    }

    if (flags & parse_no_glob)
      out.add(prefix != nullptr ? concat(2, prefix, tmpbuf) : tmpbuf);
    else
      glob_name(out, tmpbuf, prefix, flags, &gl);

    if (close_group)
      tp = tmpbuf;
  }

  *stringp = p;
  // Grown for one long list (thousands of names), which later lists
  // seldom are: no need to keep it for the rest of the run.
  if (--depth == 0 && tmpbuf_len > large_scratch) {
    free(tmpbuf);
    tmpbuf = nullptr;
    tmpbuf_len = 0;
  }
}

}  // namespace

nameseq *parse_file_seq(char **stringp, unsigned int size, int stopchar, const char *prefix, int flags) {
  seq_builder out;
  // The builder writes the fields of a nameseq, so an element is never smaller than one.
  out.size = size < sizeof(nameseq) ? sizeof(nameseq) : size;
  out.cache = !(flags & parse_no_cache);
  parse_names(stringp, stopchar, prefix, flags, out);
  return out.head;
}

void parse_file_seq_text(char **stringp, int stopchar, const char *prefix, int flags, std::string &text) {
  seq_builder out;
  out.size = sizeof(nameseq);
  out.cache = false;
  out.text = &text;
  parse_names(stringp, stopchar, prefix, flags | parse_no_cache, out);
}

// ---------------------------------------------------------------------------
// Loading makefiles

namespace {

void print_reading(const char *filename, int flags) {
  if (!ISDB(dbg_verbose))
    return;
  printf(_("Reading makefile `%s'"), filename);
  if (flags & read_no_default_goal)
    printf(_(" (no default goal)"));
  if (flags & read_included)
    printf(_(" (search path)"));
  if (flags & read_dont_care)
    printf(_(" (don't care)"));
  if (flags & read_no_tilde)
    printf(_(" (no ~ expansion)"));
  puts("...");
}

FILE *open_makefile(const char *name) {
  FILE *fp;
  // The "e" in the mode keeps the descriptor from being passed on to programs started while the
  // makefile is open. An interrupted open is tried again.
  do
    fp = fopen(name, "re");
  while (fp == nullptr && errno == EINTR);
  return fp;
}

// Tries *filenamep in each include directory; on success *filenamep is
// the name it was found under.
FILE *open_in_include_dirs(const char **filenamep) {
  for (const char **dir = include_directories_list; *dir != nullptr; ++dir) {
    const char *included = concat(3, *dir, "/", *filenamep);
    FILE *fp = open_makefile(included);
    if (fp != nullptr) {
      *filenamep = strcache_add(included);
      return fp;
    }
  }
  return nullptr;
}

// Records FILENAME among the makefiles read, found or not; returns the
// name of its file record.
const char *note_read_makefile(const char *filename, int flags) {
  dep *d = alloc_dep();
  d->next = read_makefiles;
  read_makefiles = d;
  const char *cached = strcache_add(filename);
  d->file = lookup_file(cached);
  if (d->file == nullptr)
    d->file = enter_file(cached);
  // For an entry in this list the field holds the read flags.
  d->changed = flags;
  if (flags & read_dont_care)
    d->dontcare = 1;
  // The name from the file record stays valid when the caller frees the expanded form it passed
  // in.
  return d->file != nullptr ? d->file->name : cached;
}

void read_stream(ebuffer *ebuf, int flags) {
  ebuf->size = 200;
  ebuf->bufstart = static_cast<char *>(xmalloc(ebuf->size));
  ebuf->buffer = ebuf->bufnext = ebuf->bufstart;

  // Closes the stream and frees the buffer on every way out. It reads the buffer's address only
  // then, as grow_line_buffer may have moved it.
  struct stream_scope {
    ebuffer &e;
    ~stream_scope() {
      fclose(e.fp);
      free(e.bufstart);
    }
  } stream{*ebuf};
  reading_scope reading(&ebuf->floc);
  eval(ebuf, !(flags & read_no_default_goal));
}

}  // namespace

int eval_makefile(const char *filename, int flags) {
  if (include_depth >= max_include_depth)
    fatal(reading_file, _("makefiles included more than %u deep at `%s'"), max_include_depth, filename);
  // Returns 1 when the makefile was read and 0 with errno set when it could not be opened. Cached
  // first, since the caller's string may not last as long as the positions that refer to it.
  filename = strcache_add(filename);
  ebuffer ebuf{};
  ebuf.floc.filenm = filename;
  ebuf.floc.lineno = 1;
  print_reading(filename, flags);

  char *expanded = nullptr;
  if (!(flags & read_no_tilde) && filename[0] == '~') {
    expanded = tilde_expand(filename);
    if (expanded != nullptr)
      filename = expanded;
  }

  ebuf.fp = open_makefile(filename);
  // The error of the first try is kept, because the search of the include directories changes
  // errno and include_line decides by it whether the file may still be made.
  int makefile_errno = errno;
  if (ebuf.fp == nullptr && (flags & read_included) && filename[0] != '/' && include_directories_list != nullptr)
    ebuf.fp = open_in_include_dirs(&filename);

  // Done whether or not the file was opened, so that a wanted makefile is in the list too. It has
  // to come before expanded is freed, since filename may point into it until now.
  filename = note_read_makefile(filename, flags);
  free(expanded);
  if (ebuf.fp == nullptr) {
    errno = makefile_errno;
    return 0;
  }

  fcntl(fileno(ebuf.fp), F_SETFD, FD_CLOEXEC);
  ebuf.floc.filenm = filename;
  // Appended before the file is read, so that a makefile finds its own name last in the list.
  do_variable_definition(&ebuf.floc, "MAKEFILE_LIST", filename, o_file, f_append, 0);
  struct depth_scope {
    depth_scope() { ++include_depth; }
    ~depth_scope() { --include_depth; }
  } depth;
  read_stream(&ebuf, flags);
  return 1;
}

void eval_buffer(char *buffer) {
  ebuffer ebuf{};
  // The text is split and unquoted in place, so BUFFER must be writable.
  ebuf.size = strlen(buffer);
  ebuf.buffer = ebuf.bufnext = ebuf.bufstart = buffer;
  ebuf.fp = nullptr;
  if (reading_file != nullptr)
    ebuf.floc = *reading_file;
  else
    ebuf.floc = floc{nullptr, 1};

  reading_scope reading(&ebuf.floc);
  conditionals_scope scope;
  eval(&ebuf, 1);
}

void forget_prereq_tails() {
  // Swapping with an empty map gives the memory back; clear could keep the bucket array.
  std::unordered_map<const file *, prereq_tail>().swap(prereq_tails);
}

dep *read_all_makefiles(const char **makefiles) {
  static const char *default_makefiles[] = {"YIRmakefile", "makefile", "Makefile", nullptr};

  define_variable_cname("MAKEFILE_LIST", "", o_file, 0);
  DB(dbg_basic, (_("Reading makefiles...\n")));

  {
    int save = warn_undefined_variables_flag;
    warn_undefined_variables_flag = 0;
    char *value = allocated_variable_expand("$(MAKEFILES)");
    warn_undefined_variables_flag = save;
    const char *p = value;
    unsigned int length;
    while (char *name = find_next_token(&p, &length)) {
      // The name runs on into the next one in the expanded text, so it is copied to get a
      // terminator.
      std::string one(name, length);
      // These makefiles cannot set the default goal, are looked for in the include directories
      // too, and may be absent: the result is not looked at.
      eval_makefile(one.c_str(), read_no_default_goal | read_included | read_dont_care);
    }
    free(value);
  }

  unsigned int num_makefiles = 0;
  if (makefiles != nullptr) {
    for (; *makefiles != nullptr; ++makefiles, ++num_makefiles) {
      dep *tail = read_makefiles;
      if (!eval_makefile(*makefiles, 0))
        perror_with_name("", *makefiles);
      // Makefiles it included were pushed in front of its own entry.
      dep *d = read_makefiles;
      // The entry made for the named file itself is the one just before the old head: if f
      // includes a and b, the list is b, a, f and then the old entries. The caller's array gets
      // the name found there.
      while (d->next != tail)
        d = d->next;
      if (d->name != nullptr)
        *makefiles = d->name;
      else if (d->file != nullptr)
        *makefiles = d->file->name;
    }
  }

  if (num_makefiles == 0) {
    const char **p = default_makefiles;
    // Only the first default name that exists is read, in the order of the table.
    while (*p != nullptr && !file_exists_p(*p))
      ++p;
    if (*p != nullptr) {
      if (!eval_makefile(*p, 0))
        perror_with_name("", *p);
    } else {
      // None of the defaults exists. All are added at the end of the list, in order of preference
      // and marked as not required, so that the caller still gets them as wanted makefiles.
      dep **tail = &read_makefiles;
      while (*tail != nullptr)
        tail = &(*tail)->next;
      for (p = default_makefiles; *p != nullptr; ++p) {
        dep *d = alloc_dep();
        d->file = enter_file(strcache_add(*p));
        d->changed = read_dont_care;
        d->dontcare = 1;
        *tail = d;
        tail = &d->next;
      }
      *tail = nullptr;
    }
  }
  if (unreadable_include)
    die(2);
  release_large_variable_buffer();
  return read_makefiles;
}

void construct_include_path(const char **arg_dirs) {
  static const char *default_include_directories[] = {INCLUDEDIR, "/usr/yir/include", "/usr/local/include",
                                                      "/usr/include", nullptr};
  // The four default directories and the terminating null; one more is added for each directory
  // given.
  unsigned int max = 5;
  if (arg_dirs != nullptr)
    for (const char **cpp = arg_dirs; *cpp != nullptr; ++cpp)
      ++max;
  auto dirs = static_cast<const char **>(xmalloc(max * sizeof(const char *)));
  unsigned int idx = 0;

  auto add_dir = [&](const char *dir, bool tilde) {
    char *expanded = nullptr;
    if (tilde && dir[0] == '~') {
      expanded = tilde_expand(dir);
      if (expanded != nullptr)
        dir = expanded;
    }
    struct stat st;
    int e;
    do
      e = stat(dir, &st);
    while (e != 0 && errno == EINTR);
    // Directories that do not exist are left out, so the list may be shorter than the space
    // allocated for it.
    if (e == 0 && S_ISDIR(st.st_mode)) {
      unsigned int len = strlen(dir);
      // Cuts trailing slashes, "/opt/inc//" to "/opt/inc", but leaves "/" itself.
      while (len > 1 && dir[len - 1] == '/')
        --len;
      dirs[idx++] = strcache_add_len(dir, len);
    }
    free(expanded);
  };

  // The directories given come first and so are searched before the defaults. Only they may begin
  // with "~".
  if (arg_dirs != nullptr)
    for (const char **cpp = arg_dirs; *cpp != nullptr; ++cpp)
      add_dir(*cpp, true);
  for (const char **cpp = default_include_directories; *cpp != nullptr; ++cpp)
    add_dir(*cpp, false);
  dirs[idx] = nullptr;

  for (const char **cpp = dirs; *cpp != nullptr; ++cpp)
    do_variable_definition(NILF, ".INCLUDE_DIRS", *cpp, o_default, f_append, 0);
  // Set last, when the array is complete and terminated. It is not freed here, as
  // open_in_include_dirs uses it from now on.
  include_directories_list = dirs;
}
