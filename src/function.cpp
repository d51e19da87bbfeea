// Built-in functions: the function table and its dispatch, the control,
// text, file-name and shell functions, and the word and pattern
// substitution routines the rest of the system shares.
#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <sys/wait.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dep.h"
#include "hash.h"
#include "job.h"
#include "make.h"
#include "prefetch.h"
#include "variable.h"

// ---------------------------------------------------------------------------
// Word and pattern substitution

namespace {

// Find the first '%' in STRING not escaped by a backslash. Backslash runs
// in front of a '%' are halved in place: an even run leaves the '%' active,
// an odd one quotes it.
char *find_unquoted_percent(char *string) {
  char *p = string;
  for (;;) {
    p = strchr(p, '%');
    if (p == nullptr)
      return nullptr;
    unsigned int n = 0;
    while (p - n > string && p[-static_cast<long>(n) - 1] == '\\')
      ++n;
    if (n == 0)
      return p;
    // Keep n/2 backslashes: drop the first ceil(n/2) of the run.
    unsigned int drop = n - n / 2;
    char *run = p - n;
    memmove(run, run + drop, strlen(run + drop) + 1);
    p -= drop;
    if (n % 2 == 0)
      return p;
    ++p;  // the '%' was quoted; go on after it
  }
}

}  // namespace

char *find_percent(char *pattern) { return find_unquoted_percent(pattern); }

const char *find_percent_cached(const char **string) {
  const char *s = *string;
  if (*s == '%')
    return s;
  const char *p = strchr(s, '%');
  // The string must not change unless the first '%' has backslashes to
  // consume; only then do we work on a copy and intern the result.
  if (p == nullptr || p == s || p[-1] != '\\')
    return p;
  char *copy = xstrdup(s);
  char *q = find_unquoted_percent(copy);
  const char *cached = strcache_add(copy);
  const char *result = q != nullptr ? cached + (q - copy) : nullptr;
  free(copy);
  *string = cached;
  return result;
}

char *strip_whitespace(const char **begpp, const char **endpp) {
  while (*begpp <= *endpp && ISSPACE(**begpp))
    ++*begpp;
  while (*endpp >= *begpp && ISSPACE(**endpp))
    --*endpp;
  return const_cast<char *>(*begpp);
}

char *subst_expand(char *o, const char *text, const char *subst, const char *replace, unsigned int slen,
                   unsigned int rlen, int by_word) {
  const char *t = text;
  if (slen == 0 && !by_word) {
    // An empty search string matches once, at the very end.
    o = variable_buffer_output(o, t, strlen(t));
    if (rlen > 0)
      o = variable_buffer_output(o, replace, rlen);
    return o;
  }

  do {
    const char *p;
    if (by_word && slen == 0) {
      p = end_of_token(next_token(t));
    } else {
      p = strstr(t, subst);
      if (p == nullptr) {
        o = variable_buffer_output(o, t, strlen(t));
        return o;
      }
    }
    if (p > t)
      o = variable_buffer_output(o, t, p - t);

    bool counts = !by_word || ((p == text || ISBLANK(p[-1])) && (p[slen] == '\0' || ISBLANK(p[slen])));
    if (!counts)
      o = variable_buffer_output(o, subst, slen);
    else if (rlen > 0)
      o = variable_buffer_output(o, replace, rlen);

    t = p + slen;
  } while (*t != '\0');

  return o;
}

char *patsubst_expand_pat(char *o, const char *text, const char *pattern, const char *replace,
                          const char *pattern_percent, const char *replace_percent) {
  unsigned int replace_prepercent_len;
  unsigned int replace_postpercent_len = 0;
  if (replace_percent != nullptr) {
    replace_prepercent_len = replace_percent - replace - 1;
    replace_postpercent_len = strlen(replace_percent);
  } else {
    replace_prepercent_len = strlen(replace);
  }

  if (pattern_percent == nullptr)
    return subst_expand(o, text, pattern, replace, strlen(pattern), strlen(replace), 1);

  unsigned int pattern_prepercent_len = pattern_percent - pattern - 1;
  unsigned int pattern_postpercent_len = strlen(pattern_percent);

  bool doneany = false;
  const char *t;
  unsigned int len;
  while ((t = find_next_token(&text, &len)) != nullptr) {
    bool fail = len < pattern_prepercent_len + pattern_postpercent_len;
    if (!fail && pattern_prepercent_len > 0 && strncmp(t, pattern, pattern_prepercent_len) != 0)
      fail = true;
    if (!fail && pattern_postpercent_len > 0 &&
        strncmp(t + len - pattern_postpercent_len, pattern_percent, pattern_postpercent_len) != 0)
      fail = true;

    if (fail) {
      o = variable_buffer_output(o, t, len);
    } else {
      o = variable_buffer_output(o, replace, replace_prepercent_len);
      if (replace_percent != nullptr) {
        o = variable_buffer_output(o, t + pattern_prepercent_len,
                                   len - (pattern_prepercent_len + pattern_postpercent_len));
        o = variable_buffer_output(o, replace_percent, replace_postpercent_len);
      }
    }

    // A word replaced by nothing at all leaves no gap behind.
    if (fail || replace_prepercent_len > 0 || replace_percent != nullptr) {
      o = variable_buffer_output(o, " ", 1);
      doneany = true;
    }
  }
  if (doneany)
    --o;  // drop the last separator
  return o;
}

char *patsubst_expand(char *o, const char *text, char *pattern, char *replace) {
  const char *pattern_percent = find_percent(pattern);
  const char *replace_percent = find_percent(replace);
  if (pattern_percent != nullptr)
    ++pattern_percent;
  if (replace_percent != nullptr)
    ++replace_percent;
  return patsubst_expand_pat(o, text, pattern, replace, pattern_percent, replace_percent);
}

int pattern_matches(const char *pattern, const char *percent, const char *str) {
  char *copy = nullptr;
  if (percent == nullptr) {
    copy = xstrdup(pattern);
    percent = find_percent(copy);
    if (percent == nullptr) {
      int same = streq(copy, str);
      free(copy);
      return same;
    }
    pattern = copy;
  }

  size_t prelen = percent - pattern;
  size_t sfxlen = strlen(percent + 1);
  size_t strlength = strlen(str);
  int result = strlength >= prelen + sfxlen && strncmp(pattern, str, prelen) == 0 &&
               strcmp(percent + 1, str + (strlength - sfxlen)) == 0;
  free(copy);
  return result;
}

// ---------------------------------------------------------------------------
// Shell function

void fold_newlines(char *buffer, unsigned int *length) {
  buffer[*length] = '\0';
  char *dst = buffer;
  char *end_of_text = buffer;  // just past the last character not from a newline
  for (const char *src = buffer; *src != '\0'; ++src) {
    if (src[0] == '\r' && src[1] == '\n')
      continue;
    if (*src == '\n') {
      *dst++ = ' ';
    } else {
      *dst++ = *src;
      end_of_text = dst;
    }
  }
  *end_of_text = '\0';
  *length = end_of_text - buffer;
}

pid_t shell_function_pid = 0;
int shell_function_completed = 0;
int shell_function_status = 0;

namespace {

// A system-call failure of the shell function, reported at the makefile
// position being read, if any, which then stands in for the program name.
void report_shell_failure(const char *call) {
  const floc *where = reading_file != nullptr && reading_file->filenm != nullptr ? reading_file : nullptr;
  error(where, "%s: %s", call, strerror(errno));
}

// The pipe from the child: only the duplicate on its standard output may
// outlive the exec, and with our own output closed the write end must not
// already be number 1 (the child would lose it at the exec).
bool open_shell_pipe(int fds[2]) {
  if (pipe(fds) < 0) return false;
  for (int i = 0; i < 2; ++i) {
    fcntl(fds[i], F_SETFD, FD_CLOEXEC);
    fds[i] = above_std_streams(fds[i]);
  }
  if (fds[0] >= 0 && fds[1] >= 0) return true;
  int saved_errno = errno;
  for (int i = 0; i < 2; ++i)
    if (fds[i] >= 0) close(fds[i]);
  errno = saved_errno;
  return false;
}

// Collects everything the child writes until it closes the pipe.
char *read_all(int fd, unsigned int *length) {
  unsigned int maxlen = 200;
  unsigned int i = 0;
  char *buffer = static_cast<char *>(xmalloc(maxlen + 1));
  for (;;) {
    if (i == maxlen) {
      maxlen += 512;
      buffer = static_cast<char *>(xrealloc(buffer, maxlen + 1));
    }
    ssize_t cc = read(fd, buffer + i, maxlen - i);
    if (cc > 0)
      i += cc;
    else if (cc < 0 && errno == EINTR)
      continue;
    else
      break;
  }
  buffer[i] = '\0';
  *length = i;
  return buffer;
}

// The exit status a command's wait status stands for: 128 plus the signal
// for a command a signal ended.
int shell_exit_status(int status) {
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

void set_shell_status(int status) {
  char text[16];
  snprintf(text, sizeof text, "%d", status);
  // Stronger than any makefile or command-line value, so that it always
  // tells of the last command.
  define_variable_global(".SHELLSTATUS", 12, text, o_override, 0, NILF);
}

// Runs `command` through the shell and returns what it wrote to its standard
// output, or null when the command produced nothing to use (empty, or not
// run at all). Sets .SHELLSTATUS.
char *shell_output(char *command, unsigned int *length) {
  char **command_argv = construct_command_argv(command, nullptr, nullptr, 0, nullptr);
  if (command_argv == nullptr) {
    set_shell_status(0);  // an empty command has nothing that could fail
    return nullptr;
  }

  auto free_argv = [command_argv] {
    free(command_argv[0]);
    free(command_argv);
  };

  int pipedes[2];
  if (!open_shell_pipe(pipedes)) {
    report_shell_failure("pipe");
    free_argv();
    set_shell_status(127);
    return nullptr;
  }

  fflush(stdout);
  fflush(stderr);
  child_start how;
  how.argv = command_argv;
  how.envp = environ;
  how.dup_onto(pipedes[1], 1);
  pid_t pid = start_child(how);
  if (pid < 0) {
    report_shell_failure("fork");
    close(pipedes[0]);
    close(pipedes[1]);
    free_argv();
    set_shell_status(127);
    return nullptr;
  }

  shell_function_pid = pid;
  shell_function_completed = 0;
  free_argv();
  close(pipedes[1]);

  char *buffer = read_all(pipedes[0], length);
  close(pipedes[0]);

  // The reaper recognises our child by its pid and tells us when it is done;
  // recipe children that finish meanwhile are handled as usual.
  while (shell_function_completed == 0)
    reap_children(1, 0);
  shell_function_pid = 0;
  set_shell_status(shell_exit_status(shell_function_status));

  if (shell_function_completed == -1) {
    // The command could not be run: what it said goes to the user.
    fputs(buffer, stderr);
    fflush(stderr);
    free(buffer);
    return nullptr;
  }
  return buffer;
}

char *func_shell(char *o, char **argv, const char *) {
  unsigned int length;
  char *buffer = shell_output(argv[0], &length);
  if (buffer == nullptr)
    return o;
  fold_newlines(buffer, &length);
  o = variable_buffer_output(o, buffer, length);
  free(buffer);
  return o;
}

}  // namespace

// "!=": one trailing newline goes, every other newline becomes a blank.
char *shell_assignment_value(char *command) {
  unsigned int length;
  char *buffer = shell_output(command, &length);
  if (buffer == nullptr)
    return xstrdup("");
  if (length > 0 && buffer[length - 1] == '\n')
    buffer[--length] = '\0';
  for (char *p = buffer; p < buffer + length; ++p)
    if (*p == '\n')
      *p = ' ';
  return buffer;
}

// ---------------------------------------------------------------------------
// Function table

namespace {

using func_handler = char *(*)(char *o, char **argv, const char *funcname);

struct function_table_entry {
  const char *name;
  unsigned char len;
  unsigned char minimum_args;
  unsigned char maximum_args;  // 0: no limit; the last one takes the rest
  char expand_args;            // 0: the handler expands what it needs
  func_handler func_ptr;
};

const function_table_entry *lookup_function(const char *s);
char *expand_builtin_function(char *o, int argc, char **argv, const function_table_entry *entry_p);

}  // namespace

// ---------------------------------------------------------------------------
// Control functions

namespace {

// Where errors found during expansion are reported.
const floc *expansion_floc() { return expanding_var != nullptr ? *expanding_var : reading_file; }

char *output_string(char *o, const char *s) { return variable_buffer_output(o, s, strlen(s)); }

char *output_allocated(char *o, char *s) {
  o = output_string(o, s);
  free(s);
  return o;
}

// Expands a raw argument text, unless it is blank, and tells whether
// anything came of it; the expansion is returned through *result.
bool expands_nonempty(const char *arg, char **result) {
  *result = nullptr;
  if (*arg == '\0')
    return false;
  const char *begp = arg;
  const char *endp = arg + strlen(arg) - 1;
  strip_whitespace(&begp, &endp);
  if (begp > endp)
    return false;
  *result = expand_argument(begp, endp + 1);
  return **result != '\0';
}

char *func_if(char *o, char **argv, const char *) {
  char *cond;
  bool result = expands_nonempty(argv[0], &cond);
  free(cond);

  const char *branch = result ? argv[1] : argv[2];
  if (branch != nullptr)
    o = output_allocated(o, expand_argument(branch, nullptr));
  return o;
}

char *func_or(char *o, char **argv, const char *) {
  for (; *argv != nullptr; ++argv) {
    char *expansion;
    if (expands_nonempty(*argv, &expansion))
      return output_allocated(o, expansion);
    free(expansion);
  }
  return o;
}

char *func_and(char *o, char **argv, const char *) {
  for (; *argv != nullptr; ++argv) {
    char *expansion;
    if (!expands_nonempty(*argv, &expansion)) {
      free(expansion);
      return o;
    }
    if (argv[1] == nullptr)
      return output_allocated(o, expansion);
    free(expansion);
  }
  return o;
}

char *func_foreach(char *o, char **argv, const char *) {
  char *varname = expand_argument(argv[0], nullptr);
  char *list = expand_argument(argv[1], nullptr);
  const char *body = argv[2];

  push_new_variable_scope();
  variable *var = define_variable(varname, strlen(varname), "", o_automatic, 0);

  bool doneany = false;
  const char *list_iterator = list;
  const char *p;
  unsigned int len;
  while ((p = find_next_token(&list_iterator, &len)) != nullptr) {
    free(var->value);
    var->value = xstrndup(p, len);
    o = output_allocated(o, allocated_variable_expand(body));
    o = variable_buffer_output(o, " ", 1);
    doneany = true;
  }
  if (doneany)
    --o;  // drop the last separator

  pop_variable_scope();
  free(varname);
  free(list);
  return o;
}

// $(let NAMES,LIST,TEXT): each name is bound to the next word of the list,
// the last one to all the words left, in a scope that lasts while TEXT is
// expanded.
char *func_let(char *o, char **argv, const char *) {
  char *names = expand_argument(argv[0], nullptr);
  char *list = expand_argument(argv[1], nullptr);

  push_new_variable_scope();
  const char *names_iterator = names;
  const char *list_iterator = list;
  unsigned int len;
  const char *name = find_next_token(&names_iterator, &len);
  while (name != nullptr) {
    unsigned int next_len;
    const char *next = find_next_token(&names_iterator, &next_len);
    std::string value;
    unsigned int wlen;
    while (const char *word = find_next_token(&list_iterator, &wlen)) {
      if (!value.empty())
        value += ' ';
      value.append(word, wlen);
      if (next != nullptr)
        break;  // only the last name takes the rest
    }
    define_variable(name, len, value.c_str(), o_automatic, 0);
    name = next;
    len = next_len;
  }
  o = output_allocated(o, allocated_variable_expand(argv[2]));
  pop_variable_scope();

  free(names);
  free(list);
  return o;
}

char *func_call(char *o, char **argv, const char *) {
  // Numbered arguments of the innermost active call, so that a nested call
  // with fewer arguments can hide the outer ones.
  static int max_args = 0;

  char *fname = argv[0];
  while (ISSPACE(*fname))
    ++fname;
  if (*fname == '\0')
    return o;
  char *cp = fname + strlen(fname) - 1;
  while (cp > fname && ISSPACE(*cp))
    --cp;
  cp[1] = '\0';
  unsigned int flen = cp - fname + 1;

  if (const auto *entry_p = lookup_function(fname)) {
    int i = 0;
    while (argv[i + 1] != nullptr)
      ++i;
    return expand_builtin_function(o, i, argv + 1, entry_p);
  }

  variable *v = lookup_variable(fname, flen);
  if (v == nullptr && warn_undefined_variables_flag)
    error(reading_file, _("warning: undefined variable `%.*s'"), static_cast<int>(flen), fname);
  if (v == nullptr || *v->value == '\0')
    return o;

  std::string body = std::string("$(") + fname + ")";

  push_new_variable_scope();
  int i = 0;
  char num[24];
  for (; *argv != nullptr; ++argv, ++i) {
    snprintf(num, sizeof num, "%d", i);
    define_variable(num, strlen(num), *argv, o_automatic, 0);
  }
  for (; i < max_args; ++i) {
    snprintf(num, sizeof num, "%d", i);
    define_variable(num, strlen(num), "", o_automatic, 0);
  }

  int saved_args = max_args;
  max_args = i;
  v->exp_count = 0x7fff;  // the body may reach this variable again through nested calls
  o = variable_expand_string(o, body.c_str(), body.size());
  v->exp_count = 0;
  max_args = saved_args;
  pop_variable_scope();

  return o + strlen(o);
}

char *func_eval(char *o, char **argv, const char *) {
  // The text being evaluated expands into a buffer of its own, so that the
  // caller's output in the shared buffer survives.
  char *buf;
  unsigned int len;
  install_variable_buffer(&buf, &len);
  eval_buffer(argv[0]);
  restore_variable_buffer(buf, len);
  return o;
}

char *func_value(char *o, char **argv, const char *) {
  variable *v = lookup_variable(argv[0], strlen(argv[0]));
  if (v != nullptr)
    o = output_string(o, v->value);
  return o;
}

const char *origin_word(const variable *v) {
  if (v == nullptr)
    return "undefined";
  switch (v->origin) {
    case o_default: return "default";
    case o_env: return "environment";
    case o_file: return "file";
    case o_env_override: return "environment override";
    case o_command: return "command line";
    case o_override: return "override";
    case o_automatic: return "automatic";
    case o_invalid: break;
  }
  return "invalid";
}

char *func_origin(char *o, char **argv, const char *) {
  return output_string(o, origin_word(lookup_variable(argv[0], strlen(argv[0]))));
}

char *func_flavor(char *o, char **argv, const char *) {
  const variable *v = lookup_variable(argv[0], strlen(argv[0]));
  return output_string(o, v == nullptr ? "undefined" : v->recursive ? "recursive" : "simple");
}

char *func_error(char *o, char **argv, const char *funcname) {
  std::string msg;
  for (char **argvp = argv; *argvp != nullptr; ++argvp) {
    if (argvp != argv)
      msg += ", ";
    msg += *argvp;
  }

  switch (*funcname) {
    case 'e':
      fatal(reading_file, "%s", msg.c_str());
    case 'w':
      error(reading_file, "%s", msg.c_str());
      break;
    case 'i':
      // Through message, so that the directory line comes first.
      message(0, "%s", msg.c_str());
      break;
    default:
      fatal(expansion_floc(), _("Internal error: func_error: '%s'"), funcname);
  }
  return o;
}

}  // namespace

// ---------------------------------------------------------------------------
// Text functions

namespace {

// Every word-list result is joined by single spaces: handlers append a
// space after each word and drop the last one.
char *drop_last_space(char *o, bool doneany) { return doneany ? o - 1 : o; }

char *func_subst(char *o, char **argv, const char *) {
  return subst_expand(o, argv[2], argv[0], argv[1], strlen(argv[0]), strlen(argv[1]), 0);
}

char *func_patsubst(char *o, char **argv, const char *) { return patsubst_expand(o, argv[2], argv[0], argv[1]); }

char *func_strip(char *o, char **argv, const char *) {
  const char *p = argv[0];
  bool doneany = false;
  while (*p != '\0') {
    while (ISSPACE(*p))
      ++p;
    const char *word_start = p;
    while (*p != '\0' && !ISSPACE(*p))
      ++p;
    if (p == word_start)
      break;
    o = variable_buffer_output(o, word_start, p - word_start);
    o = variable_buffer_output(o, " ", 1);
    doneany = true;
  }
  return drop_last_space(o, doneany);
}

char *func_findstring(char *o, char **argv, const char *) {
  if (strstr(argv[1], argv[0]) != nullptr)
    o = output_string(o, argv[0]);
  return o;
}

// One pattern word of filter/filter-out, terminated in place.
struct a_pattern {
  a_pattern *next;
  char *str;
  char *percent;
  unsigned int length;
  char save_c;
  char *save_at;  // where save_c goes back
};

// One word of the list being filtered, terminated in place.
struct a_word {
  a_word *next;
  a_word *chain;  // an earlier word with the same text
  char *str;
  unsigned int length;
  int matched;
};

unsigned long a_word_hash_1(const void *key) { return str_hash_1(static_cast<const a_word *>(key)->str); }
unsigned long a_word_hash_2(const void *key) { return str_hash_2(static_cast<const a_word *>(key)->str); }

int a_word_hash_cmp(const void *x, const void *y) {
  const auto *a = static_cast<const a_word *>(x);
  const auto *b = static_cast<const a_word *>(y);
  int result = static_cast<int>(a->length) - static_cast<int>(b->length);
  if (result != 0)
    return result;
  if (a->str == b->str)
    return 0;
  return strcmp(a->str, b->str);
}

char *func_filter_filterout(char *o, char **argv, const char *funcname) {
  const bool is_filter = funcname[sizeof "filter" - 1] == '\0';

  std::vector<a_pattern> patterns;
  unsigned int literals = 0;
  {
    char *iter = argv[0];
    char *p;
    unsigned int len;
    while ((p = find_next_token(const_cast<const char **>(&iter), &len)) != nullptr) {
      a_pattern pat{};
      pat.str = p;
      if (*iter != '\0')
        ++iter;
      pat.save_c = p[len];
      pat.save_at = p + len;
      p[len] = '\0';
      pat.percent = find_percent(p);
      pat.length = strlen(p);  // removing escapes may have shortened it
      if (pat.percent == nullptr)
        ++literals;
      patterns.push_back(pat);
    }
  }

  std::vector<a_word> words;
  {
    char *iter = argv[1];
    char *p;
    unsigned int len;
    while ((p = find_next_token(const_cast<const char **>(&iter), &len)) != nullptr) {
      if (*iter != '\0')
        ++iter;
      p[len] = '\0';
      words.push_back(a_word{nullptr, nullptr, p, len, 0});
    }
  }

  const bool hashing = literals >= 2 && literals * words.size() >= 10;
  hash_table a_word_table;
  if (hashing) {
    hash_init(&a_word_table, words.size(), a_word_hash_1, a_word_hash_2, a_word_hash_cmp);
    for (auto &w : words) {
      auto *owp = static_cast<a_word *>(hash_insert(&a_word_table, &w));
      if (owp != nullptr)
        w.chain = owp;
    }
  }

  for (const auto &pat : patterns) {
    if (pat.percent != nullptr) {
      for (auto &w : words)
        if (pattern_matches(pat.str, pat.percent, w.str))
          w.matched = 1;
    } else if (hashing) {
      a_word key{nullptr, nullptr, pat.str, pat.length, 0};
      for (auto *wp = static_cast<a_word *>(hash_find_item(&a_word_table, &key)); wp != nullptr; wp = wp->chain)
        wp->matched = 1;
    } else {
      for (auto &w : words)
        if (pat.length == w.length && strneq(pat.str, w.str, w.length))
          w.matched = 1;
    }
  }

  bool doneany = false;
  for (const auto &w : words)
    if (w.matched == is_filter) {
      o = variable_buffer_output(o, w.str, w.length);
      o = variable_buffer_output(o, " ", 1);
      doneany = true;
    }
  o = drop_last_space(o, doneany);

  for (auto &pat : patterns)
    *pat.save_at = pat.save_c;
  if (hashing)
    hash_free(&a_word_table, 0);
  return o;
}

char *func_sort(char *o, char **argv, const char *) {
  std::vector<char *> words;
  char *t = argv[0];
  char *p;
  unsigned int len;
  while ((p = find_next_token(const_cast<const char **>(&t), &len)) != nullptr) {
    if (*t != '\0')
      ++t;
    p[len] = '\0';
    words.push_back(p);
  }
  if (words.empty())
    return o;

  qsort(words.data(), words.size(), sizeof(char *), alpha_compare);
  for (size_t i = 0; i < words.size(); ++i) {
    if (i + 1 < words.size() && strcmp(words[i], words[i + 1]) == 0)
      continue;
    o = output_string(o, words[i]);
    o = variable_buffer_output(o, " ", 1);
  }
  return o - 1;
}

// A count argument: decimal digits only, surrounding whitespace allowed.
void check_numeric(const char *s, const char *msg) {
  const char *beg = s;
  const char *end = s + strlen(s) - 1;
  bool ok = *s != '\0';
  if (ok) {
    strip_whitespace(&s, &end);
    ok = s <= end;
    for (; ok && s <= end; ++s)
      ok = ISDIGIT(*s);
  }
  if (!ok)
    fatal(expansion_floc(), _("%s: '%s'"), msg, beg);
}

// An argument of intcmp: an optional sign and decimal digits, whitespace
// around, within the range of a signed 64-bit integer.
long long intcmp_argument(const char *text, const char *msg) {
  const char *p = text;
  while (ISSPACE(*p))
    ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+')
    ++p;
  const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
  unsigned long long magnitude = 0;
  bool ok = ISDIGIT(*p);
  for (; ok && ISDIGIT(*p); ++p) {
    unsigned int digit = *p - '0';
    ok = magnitude <= (limit - digit) / 10;
    magnitude = magnitude * 10 + digit;
  }
  while (ISSPACE(*p))
    ++p;
  if (!ok || *p != '\0')
    fatal(expansion_floc(), "%s: '%s'", msg, text);
  if (!negative)
    return static_cast<long long>(magnitude);
  return magnitude == limit ? LLONG_MIN : -static_cast<long long>(magnitude);
}

// $(intcmp LHS,RHS[,LT[,EQ[,GT]]]): only the chosen branch is expanded.
char *func_intcmp(char *o, char **argv, const char *) {
  char *text = expand_argument(argv[0], nullptr);
  long long lhs = intcmp_argument(text, _("non-numeric first argument to 'intcmp' function"));
  free(text);
  text = expand_argument(argv[1], nullptr);
  long long rhs = intcmp_argument(text, _("non-numeric second argument to 'intcmp' function"));
  free(text);

  if (argv[2] == nullptr)
    return lhs == rhs ? output_string(o, std::to_string(lhs).c_str()) : o;

  const char *if_equal = argv[3];
  const char *if_greater = if_equal != nullptr && argv[4] != nullptr ? argv[4] : if_equal;
  const char *branch = lhs < rhs ? argv[2] : lhs == rhs ? if_equal : if_greater;
  if (branch != nullptr)
    o = output_allocated(o, expand_argument(branch, nullptr));
  return o;
}

char *func_word(char *o, char **argv, const char *) {
  check_numeric(argv[0], _("non-numeric first argument to `word' function"));
  int i = atoi(argv[0]);
  if (i == 0)
    fatal(expansion_floc(), "%s", _("first argument to `word' function must be greater than 0"));

  const char *end_p = argv[1];
  const char *p;
  while ((p = find_next_token(&end_p, nullptr)) != nullptr)
    if (--i == 0)
      break;
  if (i == 0)
    o = variable_buffer_output(o, p, end_p - p);
  return o;
}

char *func_wordlist(char *o, char **argv, const char *) {
  check_numeric(argv[0], _("non-numeric first argument to `wordlist' function"));
  check_numeric(argv[1], _("non-numeric second argument to `wordlist' function"));

  int start = atoi(argv[0]);
  if (start < 1)
    fatal(expansion_floc(), _("invalid first argument to `wordlist' function: `%d'"), start);
  int count = atoi(argv[1]) - start + 1;
  if (count <= 0)
    return o;

  const char *end_p = argv[2];
  const char *p;
  while ((p = find_next_token(&end_p, nullptr)) != nullptr && --start != 0)
    ;
  if (p != nullptr) {
    while (--count != 0 && find_next_token(&end_p, nullptr) != nullptr)
      ;
    o = variable_buffer_output(o, p, end_p - p);
  }
  return o;
}

char *func_words(char *o, char **argv, const char *) {
  const char *word_iterator = argv[0];
  unsigned long i = 0;
  while (find_next_token(&word_iterator, nullptr) != nullptr)
    ++i;
  char buf[24];
  snprintf(buf, sizeof buf, "%lu", i);
  return output_string(o, buf);
}

char *func_firstword(char *o, char **argv, const char *) {
  const char *words = argv[0];
  unsigned int len;
  const char *p = find_next_token(&words, &len);
  if (p != nullptr)
    o = variable_buffer_output(o, p, len);
  return o;
}

char *func_lastword(char *o, char **argv, const char *) {
  const char *words = argv[0];
  const char *last = nullptr;
  unsigned int last_len = 0;
  const char *p;
  unsigned int len;
  while ((p = find_next_token(&words, &len)) != nullptr) {
    last = p;
    last_len = len;
  }
  if (last != nullptr)
    o = variable_buffer_output(o, last, last_len);
  return o;
}

char *func_join(char *o, char **argv, const char *) {
  const char *list1_iterator = argv[0];
  const char *list2_iterator = argv[1];
  bool doneany = false;
  for (;;) {
    unsigned int len1, len2;
    const char *tp = find_next_token(&list1_iterator, &len1);
    const char *pp = find_next_token(&list2_iterator, &len2);
    if (tp == nullptr && pp == nullptr)
      break;
    if (tp != nullptr)
      o = variable_buffer_output(o, tp, len1);
    if (pp != nullptr)
      o = variable_buffer_output(o, pp, len2);
    o = variable_buffer_output(o, " ", 1);
    doneany = true;
  }
  return drop_last_space(o, doneany);
}

// ---------------------------------------------------------------------------
// File-name functions

char *func_basename_dir(char *o, char **argv, const char *funcname) {
  const bool is_basename = funcname[0] == 'b';
  const char *p3 = argv[0];
  const char *p2;
  unsigned int len;
  bool doneany = false;
  while ((p2 = find_next_token(&p3, &len)) != nullptr) {
    // Find the last '/' (dir) or the last '.' of the last part (basename).
    long i = len - 1;
    while (i >= 0 && p2[i] != '/' && !(is_basename && p2[i] == '.'))
      --i;
    if (!is_basename)
      o = i >= 0 ? variable_buffer_output(o, p2, i + 1) : variable_buffer_output(o, "./", 2);
    else
      o = variable_buffer_output(o, p2, i >= 0 && p2[i] == '.' ? i : len);
    o = variable_buffer_output(o, " ", 1);
    doneany = true;
  }
  return drop_last_space(o, doneany);
}

char *func_notdir_suffix(char *o, char **argv, const char *funcname) {
  const bool is_suffix = funcname[0] == 's';
  const char *list_iterator = argv[0];
  const char *p2;
  unsigned int len;
  bool doneany = false;
  while ((p2 = find_next_token(&list_iterator, &len)) != nullptr) {
    long i = len - 1;
    while (i >= 0 && p2[i] != '/' && !(is_suffix && p2[i] == '.'))
      --i;
    if (is_suffix) {
      if (i < 0 || p2[i] != '.')
        continue;  // no suffix: not even a separator
      o = variable_buffer_output(o, p2 + i, len - i);
    } else {
      o = variable_buffer_output(o, p2 + i + 1, len - (i + 1));
    }
    o = variable_buffer_output(o, " ", 1);
    doneany = true;
  }
  return drop_last_space(o, doneany);
}

char *func_addsuffix_addprefix(char *o, char **argv, const char *funcname) {
  const bool is_addprefix = funcname[3] == 'p';
  const unsigned int fixlen = strlen(argv[0]);
  const char *list_iterator = argv[1];
  const char *p;
  unsigned int len;
  bool doneany = false;
  while ((p = find_next_token(&list_iterator, &len)) != nullptr) {
    if (is_addprefix)
      o = variable_buffer_output(o, argv[0], fixlen);
    o = variable_buffer_output(o, p, len);
    if (!is_addprefix)
      o = variable_buffer_output(o, argv[0], fixlen);
    o = variable_buffer_output(o, " ", 1);
    doneany = true;
  }
  return drop_last_space(o, doneany);
}

// Expands the wildcards of a word list: the names found, separated by
// single spaces.
std::string string_glob(char *line) {
  std::string result;
  parse_file_seq_text(&line, '\0', nullptr, parse_no_strip | parse_exists | parse_no_cache, result);
  if (!result.empty())
    result.pop_back();  // the space after the last name
  return result;
}

char *func_wildcard(char *o, char **argv, const char *) {
  const std::string names = string_glob(argv[0]);
  return variable_buffer_output(o, names.data(), names.size());
}

constexpr unsigned int name_max = 1024;

// Applies RESOLVE to each word short enough for it and keeps the results
// that it could compute.
template <typename Resolve>
char *for_each_path(char *o, const char *names, Resolve resolve) {
  const char *p;
  unsigned int len;
  bool doneany = false;
  while ((p = find_next_token(&names, &len)) != nullptr) {
    if (len >= name_max)
      continue;
    char in[name_max];
    memcpy(in, p, len);
    in[len] = '\0';
    if (const char *out = resolve(in)) {
      o = output_string(o, out);
      o = variable_buffer_output(o, " ", 1);
      doneany = true;
    }
  }
  return drop_last_space(o, doneany);
}

char *func_realpath(char *o, char **argv, const char *) {
  char out[PATH_MAX];
  return for_each_path(o, argv[0], [&out](const char *in) -> const char * { return realpath(in, out); });
}

char *func_abspath(char *o, char **argv, const char *) {
  char out[name_max];
  return for_each_path(o, argv[0], [&out](const char *in) -> const char * { return abspath(in, out); });
}

}  // namespace

char *abspath(const char *name, char *apath) {
  if (name[0] == '\0' || apath == nullptr)
    return nullptr;

  char *const limit = apath + name_max;
  char *dest;
  if (name[0] != '/') {
    if (starting_directory == nullptr)
      return nullptr;
    size_t dirlen = strlen(starting_directory);
    if (dirlen >= name_max)
      return nullptr;
    memcpy(apath, starting_directory, dirlen + 1);
    dest = apath + dirlen;
  } else {
    apath[0] = '/';
    dest = apath + 1;
  }

  for (const char *start = name, *end; *start != '\0'; start = end) {
    while (*start == '/')
      ++start;
    for (end = start; *end != '\0' && *end != '/'; ++end)
      ;
    size_t len = end - start;
    if (len == 0)
      break;
    if (len == 1 && start[0] == '.')
      continue;
    if (len == 2 && start[0] == '.' && start[1] == '.') {
      // Back up over the last component, never above the root.
      if (dest > apath + 1)
        while ((--dest)[-1] != '/')
          ;
      continue;
    }
    if (dest[-1] != '/')
      *dest++ = '/';
    if (dest + len >= limit)
      return nullptr;
    memcpy(dest, start, len);
    dest += len;
    *dest = '\0';
  }

  if (dest > apath + 1 && dest[-1] == '/')
    --dest;
  *dest = '\0';
  return apath;
}

// ---------------------------------------------------------------------------
// File function

namespace {

struct file_closer {
  void operator()(FILE *fp) const { fclose(fp); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

[[noreturn]] void file_failure(const char *what, const std::string &name) {
  fatal(expansion_floc(), "%s: %s: %s", what, name.c_str(), strerror(errno));
}

// The contents with one trailing newline removed; a missing file is empty.
char *read_file_contents(char *o, const std::string &name) {
  file_ptr fp(fopen(name.c_str(), "r"));
  if (fp == nullptr) {
    if (errno == ENOENT)
      return o;
    file_failure("open", name);
  }
  std::string contents;
  char buf[8192];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp.get())) > 0)
    contents.append(buf, n);
  if (ferror(fp.get()))
    file_failure("read", name);
  if (fclose(fp.release()) != 0)
    file_failure("close", name);
  if (!contents.empty() && contents.back() == '\n')
    contents.pop_back();
  return variable_buffer_output(o, contents.data(), contents.size());
}

// Writes the text and a newline unless it ends in one; without a text the
// file is only created (or truncated, when not appending).
void write_file_contents(const std::string &name, bool append, const char *text) {
  prefetch_forget();
  file_ptr fp(fopen(name.c_str(), append ? "a" : "w"));
  if (fp == nullptr)
    file_failure("open", name);
  if (text != nullptr) {
    size_t len = strlen(text);
    if (fwrite(text, 1, len, fp.get()) != len ||
        ((len == 0 || text[len - 1] != '\n') && putc('\n', fp.get()) == EOF) || fflush(fp.get()) != 0)
      file_failure("write", name);
  }
  if (fclose(fp.release()) != 0)
    file_failure("close", name);
}

// $(file >NAME[,TEXT]), $(file >>NAME[,TEXT]), $(file <NAME).
char *func_file(char *o, char **argv, const char *) {
  const char *begin = argv[0];
  const char *end = begin + strlen(begin);
  while (ISSPACE(*begin))
    ++begin;
  while (end > begin && ISSPACE(end[-1]))
    --end;
  if (begin == end)
    fatal(expansion_floc(), _("file: missing filename"));

  const std::string_view op(begin, strspn(begin, "<>"));
  if (op != ">" && op != ">>" && op != "<")
    fatal(expansion_floc(), _("file: invalid file operation: %s"),
          std::string(begin, end).c_str());
  const char *p = begin + op.size();
  while (p < end && ISSPACE(*p))
    ++p;
  if (p == end)
    fatal(expansion_floc(), _("file: missing filename"));
  const std::string name(p, end);

  if (op == "<") {
    if (argv[1] != nullptr)
      fatal(expansion_floc(), _("file: too many arguments"));
    return read_file_contents(o, name);
  }
  write_file_contents(name, op == ">>", argv[1]);
  return o;
}

}  // namespace

// ---------------------------------------------------------------------------
// Dispatch

namespace {

#define FT_ENTRY(name, min, max, expand, handler) {(name), sizeof(name) - 1, (min), (max), (expand), (handler)}

function_table_entry function_table_init[] = {
    FT_ENTRY("abspath", 0, 1, 1, func_abspath),
    FT_ENTRY("addprefix", 2, 2, 1, func_addsuffix_addprefix),
    FT_ENTRY("addsuffix", 2, 2, 1, func_addsuffix_addprefix),
    FT_ENTRY("basename", 0, 1, 1, func_basename_dir),
    FT_ENTRY("dir", 0, 1, 1, func_basename_dir),
    FT_ENTRY("notdir", 0, 1, 1, func_notdir_suffix),
    FT_ENTRY("subst", 3, 3, 1, func_subst),
    FT_ENTRY("suffix", 0, 1, 1, func_notdir_suffix),
    FT_ENTRY("filter", 2, 2, 1, func_filter_filterout),
    FT_ENTRY("filter-out", 2, 2, 1, func_filter_filterout),
    FT_ENTRY("findstring", 2, 2, 1, func_findstring),
    FT_ENTRY("firstword", 0, 1, 1, func_firstword),
    FT_ENTRY("flavor", 0, 1, 1, func_flavor),
    FT_ENTRY("join", 2, 2, 1, func_join),
    FT_ENTRY("lastword", 0, 1, 1, func_lastword),
    FT_ENTRY("patsubst", 3, 3, 1, func_patsubst),
    FT_ENTRY("realpath", 0, 1, 1, func_realpath),
    FT_ENTRY("shell", 0, 1, 1, func_shell),
    FT_ENTRY("sort", 0, 1, 1, func_sort),
    FT_ENTRY("strip", 0, 1, 1, func_strip),
    FT_ENTRY("wildcard", 0, 1, 1, func_wildcard),
    FT_ENTRY("word", 2, 2, 1, func_word),
    FT_ENTRY("wordlist", 3, 3, 1, func_wordlist),
    FT_ENTRY("words", 0, 1, 1, func_words),
    FT_ENTRY("origin", 0, 1, 1, func_origin),
    FT_ENTRY("foreach", 3, 3, 0, func_foreach),
    FT_ENTRY("call", 1, 0, 1, func_call),
    FT_ENTRY("info", 0, 1, 1, func_error),
    FT_ENTRY("error", 0, 1, 1, func_error),
    FT_ENTRY("warning", 0, 1, 1, func_error),
    FT_ENTRY("if", 2, 3, 0, func_if),
    FT_ENTRY("or", 1, 0, 0, func_or),
    FT_ENTRY("and", 1, 0, 0, func_and),
    FT_ENTRY("value", 0, 1, 1, func_value),
    FT_ENTRY("eval", 0, 1, 1, func_eval),
    FT_ENTRY("file", 1, 2, 1, func_file),
    FT_ENTRY("let", 3, 3, 0, func_let),
    FT_ENTRY("intcmp", 2, 5, 0, func_intcmp),
};

#undef FT_ENTRY

constexpr unsigned long function_table_entries = sizeof function_table_init / sizeof function_table_init[0];

hash_table function_table;

unsigned long function_table_entry_hash_1(const void *keyv) {
  const auto *key = static_cast<const function_table_entry *>(keyv);
  return str_hash_n_1(key->name, key->len);
}

unsigned long function_table_entry_hash_2(const void *keyv) {
  const auto *key = static_cast<const function_table_entry *>(keyv);
  return str_hash_n_2(key->name, key->len);
}

int function_table_entry_hash_cmp(const void *xv, const void *yv) {
  const auto *x = static_cast<const function_table_entry *>(xv);
  const auto *y = static_cast<const function_table_entry *>(yv);
  int result = x->len - y->len;
  if (result != 0)
    return result;
  return strncmp(x->name, y->name, x->len);
}

// A function name is a run of lowercase letters and '-' ended by a blank
// or the end of the text: $(info) is a variable, $(info ) a call.
const function_table_entry *lookup_function(const char *s) {
  const char *e = s;
  while ((*e >= 'a' && *e <= 'z') || *e == '-')
    ++e;
  if (e == s || (*e != '\0' && !ISBLANK(*e)) || e - s > UCHAR_MAX)
    return nullptr;
  if (function_table.ht_vec == nullptr)
    hash_init_function_table();  // expansion before start-up built it (unit tests)
  function_table_entry key{s, static_cast<unsigned char>(e - s), 0, 0, 0, nullptr};
  return static_cast<const function_table_entry *>(hash_find_item(&function_table, &key));
}

char *expand_builtin_function(char *o, int argc, char **argv, const function_table_entry *entry_p) {
  if (argc < static_cast<int>(entry_p->minimum_args))
    fatal(expansion_floc(), _("insufficient number of arguments (%d) to function `%s'"), argc, entry_p->name);

  // Only a call through `call' can get here without arguments.
  if (argc == 0)
    return o;

  if (entry_p->func_ptr == nullptr)
    fatal(expansion_floc(), _("unimplemented on this platform: function `%s'"), entry_p->name);

  return entry_p->func_ptr(o, argv, entry_p->name);
}

// The next comma at nesting level 0 before END, counting only the call's
// own kind of parenthesis; null when the argument runs to END.
const char *find_next_argument(char startparen, char endparen, const char *ptr, const char *end) {
  int count = 0;
  for (; ptr < end; ++ptr) {
    if (*ptr == startparen) {
      ++count;
    } else if (*ptr == endparen) {
      if (--count < 0)
        return nullptr;
    } else if (*ptr == ',' && count == 0) {
      return ptr;
    }
  }
  return nullptr;
}

}  // namespace

void hash_init_function_table() {
  if (function_table.ht_vec != nullptr)
    return;  // already built; the entries never change
  hash_init(&function_table, function_table_entries * 2, function_table_entry_hash_1, function_table_entry_hash_2,
            function_table_entry_hash_cmp);
  hash_load(&function_table, function_table_init, function_table_entries, sizeof(function_table_entry));
}

int handle_function(char **op, const char **stringp) {
  const char openparen = **stringp;
  const char closeparen = openparen == '(' ? ')' : '}';
  const char *beg = *stringp + 1;

  const function_table_entry *entry_p = lookup_function(beg);
  if (entry_p == nullptr)
    return 0;

  // A call names the variable it expands when it is too deep (see
  // recursively_expand_for_file).
  if (entry_p->func_ptr != func_call && stack_nearly_full())
    fatal(expansion_floc(), _("recursion too deep in expansion of `%s'"), entry_p->name);

  beg = next_token(beg + entry_p->len);

  // Find the matching close; the commas only bound the argument count.
  int nargs = 1;
  int count = 0;
  const char *end = beg;
  for (; *end != '\0'; ++end) {
    if (*end == ',')
      ++nargs;
    else if (*end == openparen)
      ++count;
    else if (*end == closeparen && --count < 0)
      break;
  }
  if (count >= 0)
    fatal(expansion_floc(), _("unterminated call to function `%s': missing `%c'"), entry_p->name, closeparen);

  *stringp = end;

  std::vector<char *> argv;
  argv.reserve(nargs + 1);

  // Unexpanded arguments are pieces of one scratch copy, each ended at its
  // comma (in place when the text already is a scratch copy, and put back
  // afterwards); expanded ones are fresh strings.
  std::optional<scratch_copy> scratch;
  bool in_place = false;
  const char *text = beg;
  if (!entry_p->expand_args) {
    in_place = within_scratch(beg, end);
    if (!in_place) {
      scratch.emplace(beg, end);
      text = scratch->text();
      end = text + (end - beg);
    }
  }

  for (const char *p = text;;) {
    const char *next = nullptr;
    if (static_cast<int>(argv.size()) + 1 != entry_p->maximum_args)
      next = find_next_argument(openparen, closeparen, p, end);
    if (next == nullptr)
      next = end;
    if (entry_p->expand_args) {
      argv.push_back(expand_argument(p, next));
    } else {
      argv.push_back(const_cast<char *>(p));
      *const_cast<char *>(next) = '\0';
    }
    if (next == end)
      break;
    p = next + 1;
  }
  int argc = argv.size();
  argv.push_back(nullptr);

  *op = expand_builtin_function(*op, argc, argv.data(), entry_p);

  if (entry_p->expand_args) {
    for (int i = 0; i < argc; ++i)
      free(argv[i]);
  } else if (in_place) {
    for (int i = 1; i < argc; ++i)
      argv[i][-1] = ',';
    *const_cast<char *>(end) = closeparen;
  }
  return 1;
}
