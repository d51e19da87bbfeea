// Built-in functions: the function table and its dispatch, the control,
// text, file-name and shell functions, and the word and pattern
// substitution routines the rest of the system shares.
#include <cctype>
#include <fcntl.h>
#include <sys/wait.h>

#include "dep.h"
#include "hash.h"
#include "job.h"
#include "make.h"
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
