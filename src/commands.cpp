// Recipe records, automatic variables, target deletion.
#include "commands.h"

#include <cctype>

#include <string_view>
#include <vector>

#include "dep.h"
#include "filedef.h"
#include "hash.h"
#include "job.h"
#include "prefetch.h"
#include "variable.h"

int handling_fatal_signal = 0;
int delete_targets_when_reaped = 0;

namespace {

// A prerequisite's name as the duplicate table and the automatic variables
// see it.
const char *dep_key(const void *key) { return dep_name(static_cast<const dep *>(key)); }

// For archive(member) the member part, without the closing parenthesis.
std::string_view member_or_name(const char *name) {
  if (ar_name(name)) {
    const char *open = strchr(name, '(');
    std::string_view member(open + 1);
    if (!member.empty() && member.back() == ')') member.remove_suffix(1);
    return member;
  }
  return std::string_view(name);
}

// A growable buffer that keeps its memory across calls: the automatic
// variables are recomputed for every target that runs a recipe.
struct value_buffer {
  char *text = nullptr;
  unsigned int capacity = 0;

  char *reserve(unsigned int need) {
    if (need == 0) need = 1;
    if (capacity < need) {
      text = static_cast<char *>(xrealloc(text, need));
      capacity = need;
    }
    return text;
  }
};

char *append_word(char *out, std::string_view word) {
  memcpy(out, word.data(), word.size());
  out += word.size();
  *out++ = ' ';
  return out;
}

// Drop the separator after the last word and terminate.
void finish_words(char *start, char *end) {
  if (end > start) --end;
  *end = '\0';
}

// The stem of a target without a pattern rule: its name less the first
// suffix of .SUFFIXES that ends it.
const char *suffix_stem(const char *name) {
  std::string_view n(name);
  if (suffix_file != nullptr) {
    for (dep *d = suffix_file->deps; d != nullptr; d = d->next) {
      std::string_view s(dep_name(d));
      if (s.size() < n.size() && n.substr(n.size() - s.size()) == s)
        return strcache_add_len(n.data(), unsigned(n.size() - s.size()));
    }
  }
  return "";
}

}  // namespace

unsigned long dep_hash_1(const void *key) { return str_hash_1(dep_key(key)); }
unsigned long dep_hash_2(const void *key) { return str_hash_2(dep_key(key)); }
int dep_hash_cmp(const void *x, const void *y) { return strcmp(dep_key(x), dep_key(y)); }

namespace {

// $@ and $% of F. For archive(member) $@ is a copy of the archive part,
// left in *archive_part for the caller to free.
const char *target_names(const file *f, char **archive_part, const char **percent) {
  if (!ar_name(f->name)) return f->name;
  const char *open = strchr(f->name, '(');
  *archive_part = xstrndup(f->name, unsigned(open - f->name));
  std::string_view member = member_or_name(f->name);
  *percent = strcache_add_len(member.data(), unsigned(member.size()));
  return *archive_part;
}

const char *default_stem(const file *f) {
  if (!ar_name(f->name)) return suffix_stem(f->name);
  std::string_view member = member_or_name(f->name);
  char *copy = xstrndup(member.data(), unsigned(member.size()));
  const char *stem = suffix_stem(copy);
  free(copy);
  return stem;
}

// $<: the first normal prerequisite, or the target itself under .DEFAULT.
const char *first_prerequisite(const file *f, const char *at) {
  if (f->cmds != nullptr && default_file != nullptr && f->cmds == default_file->cmds) return at;
  for (dep *d = f->deps; d != nullptr; d = d->next)
    if (!d->ignore_mtime && !d->extra) return d->need_2nd_expansion ? "" : dep_name(d);
  return "";
}

// Every value fits in the total of the names plus one separator each.
unsigned int list_size(const file *f, unsigned int *nlinks) {
  unsigned int total = 1;
  for (dep *d = f->deps; d != nullptr; d = d->next)
    if (!d->need_2nd_expansion) {
      total += unsigned(member_or_name(dep_name(d)).size()) + 1;
      ++*nlinks;
    }
  return total;
}

void fill_plus(const file *f, char *plus) {
  char *p = plus;
  for (dep *d = f->deps; d != nullptr; d = d->next)
    if (!d->ignore_mtime && !d->need_2nd_expansion && !d->extra) p = append_word(p, member_or_name(dep_name(d)));
  finish_words(plus, p);
}

// The links of a target by their names, for the duplicate check: a
// strong hash of each name, taken once.
struct links_by_name {
  pointer_index index;
  std::vector<uint64_t> hashes;  // of the links checked, in list order

  static uint64_t name_hash(const dep *d) {
    const char *name = dep_key(d);
    return strong_hash(name, strlen(name));
  }
  static uint64_t rehash(const void *item) { return name_hash(static_cast<const dep *>(item)); }
  // The first link of D's name, or null; *slot is where D would go.
  dep *first(const dep *d, uint64_t hash, unsigned long *slot) {
    const char *name = dep_key(d);
    return static_cast<dep *>(index.find(
        hash, [name](const void *item) { return strcmp(dep_key(item), name) == 0; }, slot));
  }
};

// The first link of each name stands for all; a name given both as
// order-only and as normal counts as normal.
void merge_duplicates(links_by_name *links, const file *f) {
  for (dep *d = f->deps; d != nullptr; d = d->next) {
    if (d->need_2nd_expansion || d->extra) continue;
    const uint64_t hash = links_by_name::name_hash(d);
    links->hashes.push_back(hash);
    unsigned long slot;
    if (dep *first = links->first(d, hash, &slot)) {
      if (first->ignore_mtime != d->ignore_mtime) first->ignore_mtime = d->ignore_mtime = 0;
    } else {
      links->index.insert_at(slot, hash, d);
    }
  }
}

void fill_unique_lists(const file *f, links_by_name *links, char *caret, char *qmark, char *bar) {
  char *cp = caret, *qp = qmark, *bp = bar;
  size_t i = 0;
  for (dep *d = f->deps; d != nullptr; d = d->next) {
    if (d->need_2nd_expansion || d->extra) continue;
    unsigned long slot;
    if (links->first(d, links->hashes[i++], &slot) != d) continue;
    std::string_view word = member_or_name(dep_name(d));
    if (d->ignore_mtime) {
      bp = append_word(bp, word);
    } else {
      cp = append_word(cp, word);
      if (d->changed || always_make_flag) qp = append_word(qp, word);
    }
  }
  finish_words(caret, cp);
  finish_words(qmark, qp);
  finish_words(bar, bp);
}

}  // namespace

void set_file_variables(file *f) {
  static value_buffer plus_value, qmark_value, bar_value;

  const char *percent = "";
  char *archive_part = nullptr;
  const char *at = target_names(f, &archive_part, &percent);
  if (f->stem == nullptr) f->stem = default_stem(f);
  const char *less = first_prerequisite(f, at);

  define_variable_for_file("<", 1, less, o_automatic, 0, f);
  define_variable_for_file("*", 1, f->stem, o_automatic, 0, f);
  define_variable_for_file("@", 1, at, o_automatic, 0, f);
  define_variable_for_file("%", 1, percent, o_automatic, 0, f);

  unsigned int nlinks = 0;
  unsigned int total = list_size(f, &nlinks);
  char *plus = plus_value.reserve(total);
  fill_plus(f, plus);
  define_variable_for_file("+", 1, plus, o_automatic, 0, f);

  // Sized by the links it will hold: this runs for every recipe, and most
  // targets have a handful of prerequisites.
  links_by_name links;
  links.index.init(nlinks + nlinks / 4 + 2, links_by_name::rehash);
  links.hashes.reserve(nlinks);
  merge_duplicates(&links, f);

  char *caret = plus_value.reserve(total);
  char *qmark = qmark_value.reserve(total);
  char *bar = bar_value.reserve(total);
  fill_unique_lists(f, &links, caret, qmark, bar);
  links.index.release();

  define_variable_for_file("^", 1, caret, o_automatic, 0, f);
  define_variable_for_file("?", 1, qmark, o_automatic, 0, f);
  define_variable_for_file("|", 1, bar, o_automatic, 0, f);

  free(archive_part);
}

namespace {

// Split at newlines that are not escaped by an odd run of backslashes.
void split_lines(commands *cmds) {
  unsigned int max_lines = 5, nlines = 0;
  char **lines = static_cast<char **>(xmalloc(max_lines * sizeof(char *)));
  const char *p = cmds->commands;
  const char *text_end = p + strlen(p);
  while (p < text_end) {
    const char *end = p;
    for (;;) {
      end = strchr(end, '\n');
      if (end == nullptr) {
        end = text_end;
        break;
      }
      const char *b = end;
      while (b > p && b[-1] == '\\') --b;
      if (((end - b) & 1) == 0) break;
      ++end;
    }
    if (nlines == max_lines) {
      max_lines += 2;
      lines = static_cast<char **>(xrealloc(lines, max_lines * sizeof(char *)));
    }
    lines[nlines++] = xstrndup(p, unsigned(end - p));
    p = end + (*end == '\n' ? 1 : 0);
  }
  if (nlines != max_lines)
    lines = static_cast<char **>(xrealloc(lines, (nlines ? nlines : 1) * sizeof(char *)));
  cmds->ncommand_lines = nlines;
  cmds->command_lines = lines;
}

int prefix_flags(const char *line) {
  int flags = 0;
  for (;; ++line) {
    if (*line == '-')
      flags |= line_noerror;
    else if (*line == '@')
      flags |= line_silent;
    else if (*line == '+')
      flags |= line_recurse;
    else if (!ISBLANK(*line))
      break;
  }
  if (!(flags & line_recurse) && (strstr(line, "$(MAKE)") != nullptr || strstr(line, "${MAKE}") != nullptr))
    flags |= line_recurse;
  return flags;
}

}  // namespace

void chop_commands(commands *cmds) {
  if (cmds == nullptr || cmds->command_lines != nullptr) return;

  if (one_shell) {
    size_t len = strlen(cmds->commands);
    if (len > 0 && cmds->commands[len - 1] == '\n') --len;
    cmds->command_lines = static_cast<char **>(xmalloc(sizeof(char *)));
    cmds->command_lines[0] = xstrndup(cmds->commands, unsigned(len));
    cmds->ncommand_lines = 1;
  } else {
    split_lines(cmds);
  }

  cmds->lines_flags = static_cast<char *>(xmalloc(cmds->ncommand_lines));
  cmds->any_recurse = 0;
  for (unsigned int i = 0; i < cmds->ncommand_lines; ++i) {
    int flags = prefix_flags(cmds->command_lines[i]);
    cmds->lines_flags[i] = char(flags);
    cmds->any_recurse |= flags & line_recurse;
  }
}

void execute_file_commands(file *f) {
  const char *p = f->cmds->commands;
  while (*p != '\0' && (ISSPACE(*p) || *p == '-' || *p == '@')) ++p;
  if (*p == '\0') {
    // Running state first: an empty recipe still counts as having run.
    set_command_state(f, cs_running);
    f->update_status = 0;
    notice_finished_file(f);
    return;
  }
  initialize_file_variables(f, 0);
  set_file_variables(f);
  new_job(f);
}

void print_commands(const commands *cmds) {
  fputs(_("#  recipe to execute"), stdout);
  if (cmds->fileinfo.filenm == nullptr)
    puts(_(" (built-in):"));
  else
    printf(_(" (from `%s', line %lu):\n"), cmds->fileinfo.filenm, cmds->fileinfo.lineno);

  const char *s = cmds->commands;
  while (*s != '\0') {
    const char *end = strchr(s, '\n');
    if (end == nullptr) end = s + strlen(s);
    printf("%c%.*s\n", cmd_prefix, int(end - s), s);
    s = *end == '\n' ? end + 1 : end;
  }
}

namespace {

void delete_target(file *f, const char *on_behalf_of) {
  if (f->precious || f->phony) return;

  if (ar_name(f->name)) {
    time_t file_date = f->last_mtime == mtime_nonexistent ? time_t(-1) : file_timestamp_s(f->last_mtime);
    if (ar_member_date(f->name) != file_date) {
      if (on_behalf_of != nullptr)
        error(NILF, _("*** [%s] Archive member `%s' may be bogus; not deleted"), on_behalf_of, f->name);
      else
        error(NILF, _("*** Archive member `%s' may be bogus; not deleted"), f->name);
    }
    return;
  }

  struct stat st;
  int r;
  do r = stat(f->name, &st);
  while (r < 0 && errno == EINTR);
  if (r != 0 || !S_ISREG(st.st_mode)) return;
  if (file_timestamp_cons(f->name, st.st_mtim.tv_sec, st.st_mtim.tv_nsec) == f->last_mtime) return;

  if (on_behalf_of != nullptr)
    error(NILF, _("*** [%s] Deleting file `%s'"), on_behalf_of, f->name);
  else
    error(NILF, _("*** Deleting file `%s'"), f->name);
  prefetch_forget();
  if (unlink(f->name) < 0 && errno != ENOENT) perror_with_name("unlink: ", f->name);
}

}  // namespace

void delete_child_targets(child *c) {
  if (c->deleted) return;
  delete_target(c->file, nullptr);
  for (dep *d = c->file->also_make; d != nullptr; d = d->next) delete_target(d->file, c->file->name);
  c->deleted = 1;
}

void fatal_error_signal(int sig) {
  handling_fatal_signal = 1;
  signal(sig, SIG_DFL);

  // A signal sent to us alone (by a supervisor, say) must still stop the
  // recipes, or one would go on writing its target after we deleted it.
  // A quit is not passed on: the children would dump core.
  if (sig == SIGTERM || sig == SIGINT || sig == SIGHUP)
    for (child *c = children; c != nullptr; c = c->next)
      if (!c->remote) kill(c->pid, sig);

  if (sig == SIGTERM || sig == SIGINT || sig == SIGHUP || sig == SIGQUIT) {
    // Each recipe's targets are deleted once its process has ended, so the
    // deletion is the last word on them.
    delete_targets_when_reaped = 1;
    while (job_slots_used > 0) reap_children(1, 0);
  } else {
    while (job_slots_used > 0) reap_children(1, 1);
  }

  remove_intermediates(1);
  output_sync_remove_lock();
  remove_pool_fifo();

  if (sig == SIGQUIT) exit(1);

  if (kill(getpid(), sig) < 0) pfatal_with_name("kill");
}
