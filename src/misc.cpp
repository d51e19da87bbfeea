// Diagnostics and small utilities shared by every module.
#include "make.h"
#include "dep.h"

namespace {

// The "Entering directory" line is printed lazily, at most once per state
// change, so remember the last one we wrote.
int entered = 0;

// Shared result buffer of concat; it only ever grows.
char *concat_result = nullptr;
unsigned int concat_rlen = 0;

// The program-name prefix used when no makefile position is known.
void print_program_prefix(FILE *out, const char *tail) {
  if (makelevel == 0)
    fprintf(out, "%s: %s", program, tail);
  else
    fprintf(out, "%s[%u]: %s", program, makelevel, tail);
}

// One diagnostic line, built on the stack: diagnostics are also written by
// the fatal-signal handler, which may have interrupted an allocation, and
// after memory ran out. The line leaves in one write, so that the lines of
// several processes sharing standard error never mix within a line.
class diagnostic_line {
 public:
  // Location prefix when known, program prefix otherwise.
  diagnostic_line(const floc *flocp, const char *tail) {
    if (flocp != nullptr && flocp->filenm != nullptr)
      append("%s:%lu: %s", flocp->filenm, flocp->lineno, tail);
    else if (makelevel == 0)
      append("%s: %s", program, tail);
    else
      append("%s[%u]: %s", program, makelevel, tail);
  }

  void vappend(const char *fmt, va_list args) {
    if (fits_) {
      va_list copy;
      va_copy(copy, args);
      int n = vsnprintf(text_ + len_, sizeof text_ - len_, fmt, copy);
      va_end(copy);
      if (n >= 0 && size_t(n) < sizeof text_ - len_) {
        len_ += n;
        return;
      }
      // Too long for the buffer: what is there goes first, the rest after.
      text_[len_] = '\0';
      fputs(text_, stderr);
      fits_ = false;
    }
    vfprintf(stderr, fmt, args);
  }

  void append(const char *fmt, ...) PRINTF_LIKE(2, 3) {
    va_list args;
    va_start(args, fmt);
    vappend(fmt, args);
    va_end(args);
  }

  void finish(const char *end) {
    append("%s", end);
    if (fits_)
      fwrite(text_, 1, len_, stderr);
    fflush(stderr);
  }

 private:
  char text_[4096];
  size_t len_ = 0;
  bool fits_ = true;
};

NORETURN void out_of_memory() { fatal(NILF, _("virtual memory exhausted")); }

}  // namespace

void message(int prefix, const char *fmt, ...) {
  log_working_directory(1);
  if (fmt != nullptr) {
    if (prefix)
      print_program_prefix(stdout, "");
    va_list args;
    va_start(args, fmt);
    vfprintf(stdout, fmt, args);
    va_end(args);
    putchar('\n');
  }
  fflush(stdout);
}

void error(const floc *flocp, const char *fmt, ...) {
  log_working_directory(1);
  diagnostic_line line(flocp, "");
  va_list args;
  va_start(args, fmt);
  line.vappend(fmt, args);
  va_end(args);
  line.finish("\n");
}

void fatal(const floc *flocp, const char *fmt, ...) {
  log_working_directory(1);
  diagnostic_line line(flocp, "*** ");
  va_list args;
  va_start(args, fmt);
  line.vappend(fmt, args);
  va_end(args);
  line.finish(_(".  Stop.\n"));
  die(2);
}

void perror_with_name(const char *str, const char *name) {
  error(NILF, _("%s%s: %s"), str, name, strerror(errno));
}

void pfatal_with_name(const char *name) {
  fatal(NILF, _("%s: %s"), name, strerror(errno));
}

void log_working_directory(int entering) {
  if (!print_directory_flag || entering == entered)
    return;
  entered = entering;

  if (print_data_base_flag)
    fputs("# ", stdout);

  if (makelevel == 0) {
    if (starting_directory == nullptr)
      printf(entering ? _("%s: Entering an unknown directory\n") : _("%s: Leaving an unknown directory\n"),
             program);
    else
      printf(entering ? _("%s: Entering directory `%s'\n") : _("%s: Leaving directory `%s'\n"), program,
             starting_directory);
  } else {
    if (starting_directory == nullptr)
      printf(entering ? _("%s[%u]: Entering an unknown directory\n") : _("%s[%u]: Leaving an unknown directory\n"),
             program, makelevel);
    else
      printf(entering ? _("%s[%u]: Entering directory `%s'\n") : _("%s[%u]: Leaving directory `%s'\n"), program,
             makelevel, starting_directory);
  }
  fflush(stdout);
}

void *xmalloc(unsigned int size) {
  void *p = malloc(size ? size : 1);
  if (p == nullptr)
    out_of_memory();
  return p;
}

void *xcalloc(unsigned int size) {
  void *p = calloc(size ? size : 1, 1);
  if (p == nullptr)
    out_of_memory();
  return p;
}

void *xrealloc(void *ptr, unsigned int size) {
  if (size == 0)
    size = 1;
  void *p = ptr ? realloc(ptr, size) : malloc(size);
  if (p == nullptr)
    out_of_memory();
  return p;
}

char *xstrdup(const char *str) {
  char *p = strdup(str);
  if (p == nullptr)
    out_of_memory();
  return p;
}

char *xstrndup(const char *str, unsigned int length) {
  char *p = static_cast<char *>(xmalloc(length + 1));
  // strncpy pads with terminators after a short source, as wanted here.
  strncpy(p, str, length);
  p[length] = '\0';
  return p;
}

const char *concat(unsigned int num, ...) {
  unsigned int ri = 0;
  va_list args;
  va_start(args, num);
  while (num-- > 0) {
    const char *s = va_arg(args, const char *);
    unsigned int l = s ? strlen(s) : 0;
    if (l == 0)
      continue;
    if (ri + l > concat_rlen) {
      concat_rlen = ((concat_rlen ? concat_rlen : 60) + l) * 2;
      concat_result = static_cast<char *>(xrealloc(concat_result, concat_rlen));
    }
    memcpy(concat_result + ri, s, l);
    ri += l;
  }
  va_end(args);

  if (ri == concat_rlen) {
    concat_rlen = (concat_rlen ? concat_rlen : 60) * 2;
    concat_result = static_cast<char *>(xrealloc(concat_result, concat_rlen));
  }
  concat_result[ri] = '\0';
  return concat_result;
}

char *next_token(const char *s) {
  while (ISBLANK(*s))
    ++s;
  return const_cast<char *>(s);
}

char *end_of_token(const char *s) {
  while (*s != '\0' && !ISBLANK(*s))
    ++s;
  return const_cast<char *>(s);
}

char *find_next_token(const char **ptr, unsigned int *lengthptr) {
  const char *p = next_token(*ptr);
  if (*p == '\0')
    return nullptr;
  *ptr = end_of_token(p);
  if (lengthptr != nullptr)
    *lengthptr = *ptr - p;
  return const_cast<char *>(p);
}

char *lindex(const char *s, const char *limit, int c) {
  for (; s < limit; ++s)
    if (*s == static_cast<char>(c))
      return const_cast<char *>(s);
  return nullptr;
}

void collapse_continuations(char *line) {
  char *in = strchr(line, '\n');
  if (in == nullptr)
    return;

  // The backslashes before the first newline are rewritten, so the output
  // starts at the beginning of their run.
  char *out = in;
  while (out > line && out[-1] == '\\')
    --out;
  unsigned int backslashes = in - out;

  // The output never overtakes the input, so the text ahead stays intact.
  for (;;) {
    // Here *in is a newline preceded by `backslashes` backslashes.
    for (unsigned int i = 0; i < backslashes / 2; ++i)
      *out++ = '\\';
    ++in;
    if (backslashes & 1) {
      while (ISBLANK(*in))
        ++in;
      while (out > line && ISBLANK(out[-1]))
        --out;
      *out++ = ' ';
    } else {
      *out++ = '\n';
    }

    backslashes = 0;
    for (;;) {
      if (*in == '\0') {
        *out = '\0';
        return;
      }
      if (*in == '\n')
        break;
      if (*in == '\\') {
        char *run = in;
        while (*in == '\\')
          ++in;
        if (*in == '\n') {
          backslashes = in - run;
          break;
        }
        while (run < in)
          *out++ = *run++;
        continue;
      }
      *out++ = *in++;
    }
  }
}

void print_spaces(unsigned int n) {
  while (n-- > 0)
    putchar(' ');
}

int alpha_compare(const void *v1, const void *v2) {
  const char *s1 = *static_cast<const char *const *>(v1);
  const char *s2 = *static_cast<const char *const *>(v2);
  if (*s1 != *s2)
    return static_cast<signed char>(*s1) - static_cast<signed char>(*s2);
  return strcmp(s1, s2);
}

dep *copy_dep_chain(const dep *d) {
  dep *firstnew = nullptr;
  dep *lastnew = nullptr;
  for (; d != nullptr; d = d->next) {
    dep *c = static_cast<dep *>(xmalloc(sizeof(dep)));
    *c = *d;
    // Text awaiting secondary expansion is freed or replaced later, so the
    // copy needs its own.
    if (c->need_2nd_expansion)
      c->name = xstrdup(c->name);
    c->next = nullptr;
    if (lastnew == nullptr)
      firstnew = c;
    else
      lastnew->next = c;
    lastnew = c;
  }
  return firstnew;
}

void free_dep_chain(dep *d) {
  while (d != nullptr) {
    dep *next = d->next;
    free_dep(d);
    d = next;
  }
}

void free_ns_chain(nameseq *n) {
  while (n != nullptr) {
    nameseq *next = n->next;
    free(n);
    n = next;
  }
}

// Identity changes would go here; this system keeps one identity.
void user_access() {}
void make_access() {}
void child_access() {}

void close_stdout() {
  const bool prev_fail = ferror(stdout) != 0;
  const bool close_fail = fclose(stdout) != 0;
  if (!prev_fail && !close_fail)
    return;
  // Standard output is gone, so the directory line must not be attempted:
  // write the diagnostic directly.
  const int err = errno;
  diagnostic_line line(NILF, "");
  if (close_fail)
    line.append(_("write error: %s"), strerror(err));
  else
    line.append("%s", _("write error"));
  line.finish("\n");
  // We run inside the exit handlers, where calling exit again is undefined.
  _exit(1);
}
