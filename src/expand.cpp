// The expansion engine.
#include <algorithm>

#include "commands.h"
#include "filedef.h"
#include "variable.h"

char *variable_buffer = nullptr;
const floc **expanding_var = &reading_file;

namespace {

unsigned int variable_buffer_length = 0;

constexpr unsigned int initial_buffer_length = 200;
constexpr size_t stack_argument_limit = 1000;

// Variables being expanded, one inside the other. Only recursion through
// variables (or call and eval) can go on without end, and every level of
// it adds to each later variable lookup, so endless recursion is stopped
// by count, well before the stack would be; the nesting of the text itself
// is bounded by its length and by the stack only.
unsigned int expansion_depth = 0;
constexpr unsigned int max_expansion_depth = 5000;

// Swaps in a fresh shared buffer for the lifetime of the object and puts the
// caller's back afterwards, also when a fatal error unwinds (unit tests).
class fresh_buffer {
public:
  fresh_buffer() : saved_(variable_buffer), saved_length_(variable_buffer_length) {
    variable_buffer = nullptr;
    variable_buffer_length = 0;
  }
  ~fresh_buffer() {
    if (!released_)
      free(variable_buffer);
    variable_buffer = saved_;
    variable_buffer_length = saved_length_;
  }
  fresh_buffer(const fresh_buffer &) = delete;
  fresh_buffer &operator=(const fresh_buffer &) = delete;

  // Hands the fresh buffer to the caller.
  char *release() {
    released_ = true;
    return variable_buffer;
  }

private:
  char *saved_;
  unsigned int saved_length_;
  bool released_ = false;
};

}  // namespace

char *initialize_variable_output() {
  if (variable_buffer == nullptr) {
    variable_buffer_length = initial_buffer_length;
    variable_buffer = static_cast<char *>(xmalloc(variable_buffer_length));
    variable_buffer[0] = '\0';
  }
  return variable_buffer;
}

void release_large_variable_buffer() {
  if (variable_buffer_length > 64 * 1024) {
    free(variable_buffer);
    variable_buffer = nullptr;
    variable_buffer_length = 0;
  }
}

char *variable_buffer_output(char *ptr, const char *string, unsigned int length) {
  unsigned int newlen = length + (ptr - variable_buffer);
  if (newlen + 5 > variable_buffer_length) {
    unsigned int offset = ptr - variable_buffer;
    variable_buffer_length = std::max(newlen + 100, 2 * variable_buffer_length);
    variable_buffer = static_cast<char *>(xrealloc(variable_buffer, variable_buffer_length));
    ptr = variable_buffer + offset;
  }
  memcpy(ptr, string, length);
  return ptr + length;
}

static char *output_string(char *o, const char *s) {
  return variable_buffer_output(o, s, strlen(s));
}

// The value of a variable as a reference would produce it; `owned` tells
// whether the result must be freed.
static const char *variable_value(variable *v, bool *owned) {
  *owned = v->recursive;
  return v->recursive ? recursively_expand(v) : v->value;
}

char *reference_variable(char *o, const char *name, unsigned int length) {
  variable *v = lookup_variable(name, length);
  if (v == nullptr)
    warn_undefined(name, length);

  // An append record may produce text from the enclosing scopes although its
  // own value is empty.
  if (v == nullptr || (v->value[0] == '\0' && !v->append))
    return o;

  bool owned;
  const char *value = variable_value(v, &owned);
  o = output_string(o, value);
  if (owned)
    free(const_cast<char *>(value));
  return o;
}

// $(name:from=to): `colon` and `equals` point into the reference text, which
// ends at `end`.
static char *substitution_reference(char *o, const char *beg, const char *colon,
                                    const char *equals, const char *end) {
  unsigned int namelen = colon - beg;
  variable *v = lookup_variable(beg, namelen);
  if (v == nullptr)
    warn_undefined(beg, namelen);
  if (v == nullptr || v->value[0] == '\0')
    return o;

  bool owned;
  const char *value = variable_value(v, &owned);

  // Each side gets a leading "%", used when the "from" text has none of its
  // own: then every word ending in "from" has that ending replaced.
  auto with_percent = [](const char *s, const char *e) {
    auto *p = static_cast<char *>(xmalloc(e - s + 2));
    p[0] = '%';
    memcpy(p + 1, s, e - s);
    p[e - s + 1] = '\0';
    return p;
  };
  char *pattern = with_percent(colon + 1, equals);
  char *replace = with_percent(equals + 1, end);

  char *ppercent = find_percent(pattern + 1);
  if (ppercent != nullptr) {
    char *rpercent = find_percent(replace + 1);
    o = patsubst_expand_pat(o, value, pattern + 1, replace + 1, ppercent + 1,
                            rpercent ? rpercent + 1 : nullptr);
  } else {
    o = patsubst_expand_pat(o, value, pattern, replace, pattern + 1, replace + 1);
  }

  free(pattern);
  free(replace);
  if (owned)
    free(const_cast<char *>(value));
  return o;
}

// Expand one $( or ${ reference whose open character is at *pp; leaves *pp
// at the close character (or at the end of the text).
static char *expand_reference(char *o, const char **pp) {
  const char *p = *pp;
  const char openparen = *p;
  const char closeparen = openparen == '(' ? ')' : '}';

  char *op = o;
  const char *sp = p;
  if (handle_function(&op, &sp)) {
    *pp = sp;
    return op;
  }

  const char *beg = p + 1;
  const char *end = strchr(beg, closeparen);
  if (end == nullptr)
    fatal(*expanding_var, _("unterminated variable reference"));

  char *abeg = nullptr;
  if (memchr(beg, '$', end - beg) != nullptr) {
    // A computed name: find the close matching the open character.
    int count = 0;
    for (p = beg; *p != '\0'; ++p) {
      if (*p == openparen)
        ++count;
      else if (*p == closeparen && --count < 0)
        break;
    }
    if (count < 0) {
      abeg = expand_argument(beg, p);
      beg = abeg;
      end = strchr(beg, '\0');
    }
  } else {
    p = end;
  }

  const char *colon = static_cast<const char *>(memchr(beg, ':', end - beg));
  const char *equals =
      colon ? static_cast<const char *>(memchr(colon + 1, '=', end - colon - 1)) : nullptr;
  if (equals != nullptr)
    o = substitution_reference(o, beg, colon, equals, end);
  else
    o = reference_variable(o, beg, end - beg);

  free(abeg);
  *pp = p;
  return o;
}

char *variable_expand_string(char *line, const char *string, long length) {
  if (line == nullptr)
    line = initialize_variable_output();
  const size_t line_offset = line - variable_buffer;

  if (length == 0) {
    variable_buffer_output(line, "", 1);
    return variable_buffer + line_offset;
  }

  // The loop relies on a terminator at the end of the text.
  char *copy = nullptr;
  if (length > 0 && string[length] != '\0') {
    copy = xstrndup(string, length);
    string = copy;
  }

  char *o = line;
  const char *p = string;
  for (;;) {
    const char *p1 = strchr(p, '$');
    if (p1 == nullptr) {
      o = variable_buffer_output(o, p, strlen(p) + 1);
      break;
    }
    o = variable_buffer_output(o, p, p1 - p);
    p = p1 + 1;

    switch (*p) {
    case '$':
      o = variable_buffer_output(o, p, 1);
      break;
    case '(':
    case '{':
      o = expand_reference(o, &p);
      break;
    case '\0':
      break;
    default:
      o = reference_variable(o, p, 1);
      break;
    }

    if (*p == '\0')
      break;
    ++p;
  }

  free(copy);
  variable_buffer_output(o, "", 1);
  return variable_buffer + line_offset;
}

char *variable_expand(const char *line) {
  return variable_expand_string(nullptr, line, -1);
}

namespace {

// Puts back the scope chain and the reading location when an expansion in
// another scope ends.
class scope_guard {
public:
  scope_guard() : set_list_(current_variable_set_list), reading_(reading_file) {}
  ~scope_guard() {
    current_variable_set_list = set_list_;
    reading_file = reading_;
  }
  scope_guard(const scope_guard &) = delete;
  scope_guard &operator=(const scope_guard &) = delete;

private:
  variable_set_list *set_list_;
  const floc *reading_;
};

variable_set_list *file_scope(const file *f) {
  // A file whose scope was never built sees the global variables only.
  return f->variables != nullptr ? f->variables : &global_setlist;
}

}  // namespace

char *variable_expand_for_file(const char *line, file *f) {
  if (f == nullptr)
    return variable_expand(line);

  scope_guard guard;
  current_variable_set_list = file_scope(f);
  reading_file = (f->cmds != nullptr && f->cmds->fileinfo.filenm != nullptr)
                     ? &f->cmds->fileinfo
                     : nullptr;
  return variable_expand(line);
}

char *allocated_variable_expand_for_file(const char *line, file *f) {
  fresh_buffer buffer;
  variable_expand_for_file(line, f);
  return buffer.release();
}

namespace {

// The innermost private copy under expansion; empty when there is none.
uintptr_t scratch_begin = 0;
uintptr_t scratch_end = 0;

// Puts the byte back when the piece's expansion is over.
class ended_in_place {
public:
  explicit ended_in_place(char *at) : at_(at), saved_(*at) { *at = '\0'; }
  ~ended_in_place() { *at_ = saved_; }
  ended_in_place(const ended_in_place &) = delete;
  ended_in_place &operator=(const ended_in_place &) = delete;

private:
  char *at_;
  char saved_;
};

// Short arguments are copied to the stack, in a frame of their own so that
// the recursion through expand_argument does not carry the buffer.
[[gnu::noinline]] char *expand_short_copy(const char *str, const char *end) {
  char buf[stack_argument_limit];
  scratch_copy copy(str, end, buf);
  return allocated_variable_expand(copy.text());
}

}  // namespace

scratch_copy::scratch_copy(const char *begin, const char *end, char *buffer)
    : text_(buffer != nullptr ? buffer : static_cast<char *>(xmalloc(end - begin + 1))),
      owned_(buffer == nullptr), outer_begin_(reinterpret_cast<const char *>(scratch_begin)),
      outer_end_(reinterpret_cast<const char *>(scratch_end)) {
  memcpy(text_, begin, end - begin);
  text_[end - begin] = '\0';
  scratch_begin = reinterpret_cast<uintptr_t>(text_);
  scratch_end = scratch_begin + (end - begin);
}

scratch_copy::~scratch_copy() {
  scratch_begin = reinterpret_cast<uintptr_t>(outer_begin_);
  scratch_end = reinterpret_cast<uintptr_t>(outer_end_);
  if (owned_)
    free(text_);
}

bool within_scratch(const char *begin, const char *end) {
  return reinterpret_cast<uintptr_t>(begin) >= scratch_begin && reinterpret_cast<uintptr_t>(end) <= scratch_end &&
         scratch_begin != 0;
}

char *expand_argument(const char *str, const char *end) {
  if (str == end)
    return xstrdup("");
  if (end == nullptr || *end == '\0')
    return allocated_variable_expand(str);

  if (within_scratch(str, end)) {
    ended_in_place piece(const_cast<char *>(end));
    return allocated_variable_expand(str);
  }
  if (static_cast<size_t>(end - str) < stack_argument_limit)
    return expand_short_copy(str, end);
  scratch_copy copy(str, end);
  return allocated_variable_expand(copy.text());
}

char *recursively_expand_for_file(variable *v, file *f) {
  // Restores everything below on every way out, the fatal one included.
  struct restore {
    variable *v;
    const floc **saved_expanding_var;
    const floc *saved_reading_file;
    variable_set_list *saved_set_list;
    ~restore() {
      --expansion_depth;
      expanding_var = saved_expanding_var;
      reading_file = saved_reading_file;
      current_variable_set_list = saved_set_list;
      // Also after a nested re-expansion through `call': the flag is one
      // bit, not a depth.
      v->expanding = 0;
    }
  } restore{v, expanding_var, reading_file, current_variable_set_list};

  const floc *this_var = &v->fileinfo;
  if (v->fileinfo.filenm != nullptr)
    expanding_var = &this_var;
  if (reading_file == nullptr)
    reading_file = &v->fileinfo;

  if (++expansion_depth > max_expansion_depth || stack_nearly_full())
    fatal(*expanding_var, _("recursion too deep in expansion of `%s'"), v->name);
  if (v->expanding) {
    if (v->exp_count == 0)
      fatal(*expanding_var, _("Recursive variable `%s' references itself (eventually)"),
            v->name);
    --v->exp_count;
  }

  if (f != nullptr)
    current_variable_set_list = file_scope(f);

  v->expanding = 1;
  return v->append ? allocated_variable_append(v) : allocated_variable_expand(v->value);
}

char *variable_append(const char *name, unsigned int length, const variable_set_list *set) {
  if (set == nullptr)
    return initialize_variable_output();

  const variable *v = lookup_variable_in_set(name, length, set->set);
  if (v == nullptr)
    return variable_append(name, length, set->next);

  // Outer definitions come first; each inner "+=" adds a blank and its text.
  char *buf = v->append ? variable_append(name, length, set->next) : initialize_variable_output();
  if (buf > variable_buffer)
    buf = variable_buffer_output(buf, " ", 1);

  if (!v->recursive)
    return output_string(buf, v->value);
  buf = variable_expand_string(buf, v->value, strlen(v->value));
  return buf + strlen(buf);
}

char *allocated_variable_append(const variable *v) {
  fresh_buffer buffer;
  char *end = variable_append(v->name, v->length, current_variable_set_list);
  variable_buffer_output(end, "", 1);
  return buffer.release();
}

void install_variable_buffer(char **bufp, unsigned int *lenp) {
  *bufp = variable_buffer;
  *lenp = variable_buffer_length;
  variable_buffer = nullptr;
  initialize_variable_output();
}

void restore_variable_buffer(char *buf, unsigned int len) {
  free(variable_buffer);
  variable_buffer = buf;
  variable_buffer_length = len;
}
