// Archive member references: archive(member) names, their dates, touching
// and wildcards over member names.
#include "make.h"
#include "dep.h"
#include "filedef.h"

#include <fnmatch.h>

#include <vector>

// Accepts only a non-empty archive part followed by a non-empty member: "lib.a(x.o)" gives 1,
// while "(x.o)" and "lib.a()" give 0. A doubled pair, as in "lib.a((sym))", ends the run through
// fatal.
int ar_name(const char *name) {
  const char *p = strchr(name, '(');
  if (p == nullptr || p == name)
    return 0;
  const char *end = p + strlen(p) - 1;
  if (*end != ')' || end == p + 1)
    return 0;
  if (p[1] == '(' && end[-1] == ')')
    fatal(NILF, _("attempt to use unsupported feature: `%s'"), name);
  return 1;
}

// Both results point into one allocation, so the caller frees *arname_p alone, and only once it is
// done with the member name.
void ar_parse_name(const char *name, char **arname_p, char **memname_p) {
  char *copy = xstrdup(name);
  // Callers check the shape with ar_name first.
  char *p = strchr(copy, '(');
  const size_t len = strlen(copy);
  if (p != nullptr && copy[len - 1] == ')') {
    copy[len - 1] = '\0';
    *p++ = '\0';
  } else {
    // Without a member part, the member becomes the empty string at the copy's end.
    p = copy + len;
  }
  *arname_p = copy;
  *memname_p = p;
}

namespace {

long ar_member_date_1(int, const char *mem, int truncated, long, long, long, long date, int, int, int,
                      const void *name) {
  // A nonzero return ends ar_scan and becomes its result, so the first matching member with a
  // nonzero date supplies the answer.
  return ar_name_equal(static_cast<const char *>(name), mem, truncated) ? date : 0;
}

// Recipes that update members change the archive too, so its own time must
// be known before the member's is used.
void note_archive_mtime(file *arfile) {
  check_renamed(arfile);
  (void)file_mtime_no_search(arfile);
}

}  // namespace

time_t ar_member_date(const char *name) {
  char *arname;
  char *memname;
  ar_parse_name(name, &arname, &memname);

  file *arfile = lookup_file(arname);
  // An archive make has no record of is entered only if it exists on disk.
  if (arfile == nullptr && file_exists_p(arname))
    arfile = enter_file(strcache_add(arname));
  if (arfile != nullptr)
    note_archive_mtime(arfile);

  const long val = ar_scan(arname, ar_member_date_1, memname);
  free(arname);
  // Negative values are scan errors and zero means that no date was found; callers see -1 for
  // both.
  return val <= 0 ? static_cast<time_t>(-1) : static_cast<time_t>(val);
}

int ar_touch(const char *name) {
  char *arname;
  char *memname;
  ar_parse_name(name, &arname, &memname);

  file *arfile = enter_file(strcache_add(arname));
  if (arfile != nullptr)
    note_archive_mtime(arfile);

  // Failure is assumed; only a zero from ar_member_touch clears it.
  int val = 1;
  switch (ar_member_touch(arname, memname)) {
    case -1:
      error(NILF, _("touch: Archive `%s' does not exist"), arname);
      break;
    case -2:
      error(NILF, _("touch: `%s' is not a valid archive"), arname);
      break;
    case -3:
      perror_with_name("touch: ", arname);
      break;
    case 1:
      error(NILF, _("touch: Member `%s' does not exist in `%s'"), memname, arname);
      break;
    case 0:
      val = 0;
      break;
    default:
      error(NILF, _("touch: Bad return code from ar_member_touch on `%s'"), name);
  }
  free(arname);
  return val;
}

namespace {

// Carried through ar_scan's untyped argument. SIZE is the bytes to allocate per entry, which lets
// a caller ask for a larger struct that begins with a nameseq.
struct ar_glob_state {
  const char *arname;
  const char *pattern;
  unsigned int size;
  nameseq *chain;
  unsigned int n;
};

long ar_glob_match(int, const char *mem, int, long, long, long, long, int, int, int, const void *arg) {
  auto *state = static_cast<ar_glob_state *>(const_cast<void *>(arg));
  // The unnamed symbol table is not a member anyone asks for.
  if (*mem == '\0')
    return 0;
  // With these flags a wildcard matches neither a "/" nor a leading dot: "*.o" skips ".x.o".
  if (fnmatch(state->pattern, mem, FNM_PATHNAME | FNM_PERIOD) == 0) {
    auto *entry = static_cast<nameseq *>(xcalloc(state->size));
    entry->name = strcache_add(concat(4, state->arname, "(", mem, ")"));
    // Prepending leaves the chain in reverse archive order; ar_glob reorders the names afterwards.
    entry->next = state->chain;
    state->chain = entry;
    ++state->n;
  }
  return 0;
}

// True when the pattern holds an unquoted "*", "?" or a bracket expression.
bool glob_pattern_p(const char *pattern) {
  bool open = false;
  for (const char *p = pattern; *p != '\0'; ++p) {
    switch (*p) {
      case '?':
      case '*':
        return true;
      case '\\':
        // Step over the escaped character, so "a\*b" does not count as a pattern.
        if (p[1] != '\0')
          ++p;
        break;
      case '[':
        open = true;
        break;
      case ']':
        if (open)
          return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace

// Null means either that the pattern has no wildcard or that nothing matched.
nameseq *ar_glob(const char *arname, const char *member_pattern, unsigned int size) {
  if (!glob_pattern_p(member_pattern))
    return nullptr;

  ar_glob_state state{arname, member_pattern, size, nullptr, 0};
  ar_scan(arname, ar_glob_match, &state);
  if (state.chain == nullptr)
    return nullptr;

  std::vector<const char *> names;
  names.reserve(state.n);
  for (nameseq *n = state.chain; n != nullptr; n = n->next)
    names.push_back(n->name);
  // Only the names are sorted, then dealt back along the untouched links: members a.o, b.o are
  // chained as b.o, a.o and end up as a.o, b.o.
  qsort(names.data(), names.size(), sizeof(const char *), alpha_compare);
  size_t i = 0;
  for (nameseq *n = state.chain; n != nullptr; n = n->next)
    n->name = names[i++];
  return state.chain;
}
