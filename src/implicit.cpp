// Implicit rule search: finding a pattern rule, possibly through a chain
// of intermediate files, for a target that has no recipe of its own.
#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "make.h"
#include "commands.h"
#include "dep.h"
#include "filedef.h"
#include "prefetch.h"
#include "rule.h"
#include "variable.h"

namespace {

// One candidate rule for the name being searched.
struct tryrule {
  struct rule *rule;       // null once ruled out
  unsigned int matches;    // index of the target that matched
  unsigned int stemlen;    // with any directory part put back: the sort key
  unsigned int order;      // tie-break: the order of discovery
  char checked_lastslash;  // matched against the name without its directory
};

// One accepted prerequisite of the candidate being tried.
struct patdeps {
  const char *name;
  const char *pattern;  // for an intermediate file: the pattern that makes it
  struct file *file;    // for an intermediate file: its temporary record
  unsigned int ignore_mtime : 1;
};

int stemlen_compare(const void *v1, const void *v2) {
  const tryrule *r1 = static_cast<const tryrule *>(v1);
  const tryrule *r2 = static_cast<const tryrule *>(v2);
  if (r1->stemlen != r2->stemlen)
    return r1->stemlen < r2->stemlen ? -1 : 1;
  return r1->order < r2->order ? -1 : r1->order > r2->order;
}

// Next word of a secondary-expansion text: a reference counts as part of
// the word, and a `|` ends the word it is in (a lone one is a word).
const char *get_next_word(const char *buffer, unsigned int *length) {
  const char *p = buffer;
  while (ISBLANK(*p))
    ++p;
  if (*p == '\0')
    return nullptr;

  const char *beg = p;
  while (*p != '\0' && !ISBLANK(*p)) {
    if (*p == '|') {
      ++p;
      break;
    }
    if (*p != '$') {
      ++p;
      continue;
    }
    char open = p[1];
    if (open == '\0') {
      ++p;
      break;
    }
    p += 2;
    if (open != '(' && open != '{')
      continue;  // $$ and $x
    char close = open == '(' ? ')' : '}';
    int count = 0;
    for (; *p != '\0'; ++p) {
      if (*p == open) {
        ++count;
      } else if (*p == close && count-- == 0) {
        ++p;
        break;
      }
    }
  }
  if (length != nullptr)
    *length = p - beg;
  return beg;
}

struct name_family;

// Positions in file_record_names().
using record_list = std::vector<unsigned int>;

// What a nested search tells its caller for the memo of nested searches
// (name_family): whether its failure could only come from the families of
// its candidates having no member, and those families.
struct nested_shape {
  std::string_view suffix;  // the part of the name after the stem, not empty
  bool clean = true;
  std::vector<name_family *> families;
};

int pattern_search(struct file *file, int archive, unsigned int depth, unsigned int recursions,
                   nested_shape *shape = nullptr);

// The buffers of one pattern search. Searches nest (for intermediate
// files), and there is one set per level of nesting, kept from search to
// search so that a search allocates nothing once the first has been done.
struct search_buffers {
  std::string pathdir;
  std::vector<tryrule> tryrules;
  std::vector<patdeps> deps;
  std::vector<std::pair<const char *, bool>> names;
  std::string built;
  std::string stem_str;
};

// Lends the buffers of the next level for the life of one search.
class buffers_lease {
 public:
  buffers_lease() {
    if (active_ == pool_.size())
      pool_.push_back(std::make_unique<search_buffers>());
    buffers_ = pool_[active_++].get();
    buffers_->pathdir.clear();
    buffers_->tryrules.clear();
    buffers_->deps.clear();
  }
  ~buffers_lease() { --active_; }
  buffers_lease(const buffers_lease &) = delete;
  buffers_lease &operator=(const buffers_lease &) = delete;
  search_buffers &get() const { return *buffers_; }

 private:
  static inline std::vector<std::unique_ptr<search_buffers>> pool_;
  static inline size_t active_ = 0;
  search_buffers *buffers_;
};

// The state of one pattern search, shared by its steps.
struct target_ref;
struct target_index;

struct search {
  search(struct file *f, unsigned int d, unsigned int r, search_buffers &b)
      : file(f), depth(d), recursions(r), pathdir(b.pathdir), tryrules(b.tryrules), deps(b.deps), names(b.names),
        built(b.built), stem_str(b.stem_str) {}

  struct file *file;
  unsigned int depth;
  unsigned int recursions;

  const char *filename = nullptr;
  unsigned int namelen = 0;
  unsigned int pathlen = 0;  // length of the directory part, 0 when none
  std::string &pathdir;      // the directory part, once needed

  std::vector<tryrule> &tryrules;
  std::vector<patdeps> &deps;

  // Scratch of the candidate being tried.
  std::vector<std::pair<const char *, bool>> &names;
  std::string &built;

  // The stem of the candidate being tried.
  const char *stem = nullptr;
  unsigned int stemlen = 0;
  std::string &stem_str;
  bool plain_stem = false;  // not empty, no slash, no parenthesis

  bool file_variables_set = false;
  nested_shape *shape = nullptr;  // being learned, for the caller's memo

  void name_parts(int archive);
  void collect_candidates();
  bool match_target(const struct target_ref &t, bool *specific_rule_matched, tryrule *tr);
  bool try_candidate(tryrule &tr, bool intermed_ok);
  bool accept_name(tryrule &tr, const dep *rdep, const char *name, bool order_only, bool intermed_ok,
                   name_family *family, bool absent);
  void learn_shape(const target_index &index);
  void expand_names(const dep *rdep, bool check_lastslash, bool &order_only, bool &stem_defined,
                    std::vector<std::pair<const char *, bool>> &names);
  void attach(const tryrule &tr);
  void compute_stem(const tryrule &tr);

  // A name to keep: one built in the scratch buffer is not interned yet.
  const char *intern_candidate(const char *name) const {
    return name == built.c_str() ? strcache_add(name) : name;
  }
};

void search::name_parts(int archive) {
  filename = file->name;
  if (archive) {
    const char *paren = strchr(filename, '(');
    if (paren != nullptr)
      filename = paren;
  }
  namelen = strlen(filename);

  const char *lastslash = nullptr;
  // Archive members are never split at a slash.
  if (!archive && !ar_name(filename)) {
    lastslash = strrchr(filename, '/');
    if (lastslash != nullptr && lastslash[1] == '\0')
      lastslash = nullptr;  // a name ending in / is matched whole
  }
  pathlen = lastslash != nullptr ? lastslash - filename + 1 : 0;
}

// The targets of the pattern rules, by the last byte of their suffix (a
// name can only match a target whose suffix ends as the name does), and
// those with no suffix; the terminal flag of a rule is set as it joins the
// list. SEQ is the position in the
// list of rules, the order in which a walk over all of them meets targets.
struct target_ref {
  struct rule *rule;
  unsigned int ti;
  unsigned int seq;
  unsigned int prefixlen;  // before the %
  unsigned int suffixlen;  // after it
  bool has_slash;          // matched against the whole name, directory included
};

struct target_index {
  unsigned long generation = 0;
  bool built = false;
  std::vector<target_ref> by_last_byte[256];
  std::vector<target_ref> no_suffix;          // "x%": with a prefix
  std::vector<target_ref> anything_terminal;  // "%" of terminal rules
  std::vector<target_ref> anything_other;     // "%" of the others

  void refresh() {
    if (built && generation == pattern_rules_generation) return;
    for (auto &v : by_last_byte) v.clear();
    no_suffix.clear();
    anything_terminal.clear();
    anything_other.clear();
    unsigned int seq = 0;
    for (struct rule *r = pattern_rules; r != nullptr; r = r->next)
      for (unsigned int ti = 0; ti < r->num; ++ti, ++seq) {
        const char *target = r->targets[ti];
        const char *suffix = r->suffixes[ti];
        auto len = static_cast<unsigned int>(strlen(suffix));
        auto &v = len != 0          ? by_last_byte[static_cast<unsigned char>(suffix[len - 1])]
                  : r->lens[ti] > 1 ? no_suffix
                  : r->terminal     ? anything_terminal
                                    : anything_other;
        v.push_back({r, ti, seq, static_cast<unsigned int>(suffix - target - 1), len,
                     strchr(target, '/') != nullptr});
      }
    generation = pattern_rules_generation;
    built = true;
  }
};

target_index &targets_by_suffix() {
  static target_index index;
  index.refresh();
  return index;
}

// Rules being searched already (through a chain) are passed over; the
// debugging output says so once for each of them, whatever the name.
void note_rules_in_use(unsigned int depth) {
  for (const struct rule *r = pattern_rules; r != nullptr; r = r->next)
    if (!(r->deps != nullptr && r->cmds == nullptr) && r->in_use)
      DBS(dbg_implicit, (_("Avoiding implicit rule recursion.\n")));
}

// Whether target T matches the name; fills TR in when it does.
bool search::match_target(const target_ref &t, bool *specific_rule_matched, tryrule *tr) {
  struct rule *r = t.rule;
  if (r->deps != nullptr && r->cmds == nullptr)
    return false;
  if (r->in_use)
    return false;

  const unsigned int lens = r->lens[t.ti];
  bool match_anything = lens == 1;

  // Nested searches never use non-terminal match-anything rules, or
  // chains would never end.
  if (recursions > 0 && match_anything && !r->terminal)
    return false;
  if (lens > namelen)
    return false;

  const char *st = filename + t.prefixlen;
  unsigned int stlen = namelen - lens + 1;
  bool check_lastslash = pathlen > 0 && !t.has_slash;
  const char *base = filename;
  if (check_lastslash) {
    if (pathlen > stlen)
      return false;
    st += pathlen;
    stlen -= pathlen;
    base += pathlen;
  }

  if (t.prefixlen > 0 && memcmp(r->targets[t.ti], base, t.prefixlen) != 0)
    return false;
  if (memcmp(r->suffixes[t.ti], st + stlen, t.suffixlen) != 0)
    return false;

  if (!match_anything)
    *specific_rule_matched = true;
  // A rule with neither prerequisites nor recipe only serves to make
  // the match above specific.
  if (r->deps == nullptr && r->cmds == nullptr)
    return false;

  *tr = {};
  tr->rule = r;
  tr->matches = t.ti;
  tr->stemlen = stlen + (check_lastslash ? pathlen : 0);
  tr->order = t.seq;
  tr->checked_lastslash = check_lastslash;
  return true;
}

void search::collect_candidates() {
  bool specific_rule_matched = false;
  if (ISDB(dbg_implicit))
    note_rules_in_use(depth);

  const target_index &index = targets_by_suffix();
  tryrule tr;
  if (namelen > 0)
    for (const target_ref &t : index.by_last_byte[static_cast<unsigned char>(filename[namelen - 1])])
      if (match_target(t, &specific_rule_matched, &tr))
        tryrules.push_back(tr);
  for (const auto *list : {&index.no_suffix, &index.anything_terminal})
    for (const target_ref &t : *list)
      if (match_target(t, &specific_rule_matched, &tr))
        tryrules.push_back(tr);
  // Non-terminal match-anything rules serve only names no specific rule
  // matches (see below), and never nested searches.
  if (recursions == 0 && !specific_rule_matched)
    for (const target_ref &t : index.anything_other)
      if (match_target(t, &specific_rule_matched, &tr))
        tryrules.push_back(tr);

  if (shape != nullptr)
    learn_shape(index);

  // By stem length, then in the order of the list of rules.
  std::sort(tryrules.begin(), tryrules.end(),
            [](const tryrule &a, const tryrule &b) { return stemlen_compare(&a, &b) < 0; });

  if (specific_rule_matched) {
    for (tryrule &tr : tryrules) {
      if (tr.rule->terminal)
        continue;
      for (unsigned int j = 0; j < tr.rule->num; ++j)
        if (tr.rule->lens[j] == 1) {
          tr.rule = nullptr;
          break;
        }
    }
  }
}

// The rules a nested search may use are the same for every name that
// ends as this one and has a plain stem when the targets it looked at
// have no prefix, are matched without the directory, and have a suffix no
// longer than the one the names share. Only terminal candidates: they fail
// in the first pass or never.
void search::learn_shape(const target_index &index) {
  auto stem_free = [this](const target_ref &t) {
    const struct rule *r = t.rule;
    if ((r->deps != nullptr && r->cmds == nullptr) || r->in_use)
      return true;
    // A longer suffix that does not end in the shared one matches no name.
    const std::string_view suffix(r->suffixes[t.ti], t.suffixlen);
    if (suffix.size() > shape->suffix.size())
      return !suffix.ends_with(shape->suffix);
    return t.prefixlen == 0 && !t.has_slash;
  };
  for (const auto *list : {&index.by_last_byte[static_cast<unsigned char>(shape->suffix.back())], &index.no_suffix,
                           &index.anything_terminal})
    for (const target_ref &t : *list)
      if (!stem_free(t))
        shape->clean = false;
  for (const tryrule &tr : tryrules)
    if (tr.rule != nullptr && !tr.rule->terminal)
      shape->clean = false;
}

void search::compute_stem(const tryrule &tr) {
  const struct rule *r = tr.rule;
  const char *target = r->targets[tr.matches];
  const char *suffix = r->suffixes[tr.matches];
  stem = filename + (suffix - target - 1);
  stemlen = namelen - r->lens[tr.matches] + 1;
  if (tr.checked_lastslash) {
    stem += pathlen;
    stemlen -= pathlen;
    if (pathdir.empty())
      pathdir.assign(filename, pathlen);
  }
  stem_str.assign(stem, stemlen);
  // Names made with any other stem get no shortcut (see name_family).
  plain_stem = stemlen > 0 && memchr(stem, '/', stemlen) == nullptr && memchr(stem, '(', stemlen) == nullptr;
}

// The names a prerequisite awaiting secondary expansion stands for.
void search::expand_names(const dep *rdep, bool check_lastslash, bool &order_only, bool &stem_defined,
                          std::vector<std::pair<const char *, bool>> &names) {
  unsigned int len = 0;
  for (const char *p = rdep->name; (p = get_next_word(p, &len)) != nullptr; p += len) {
    if (len == 1 && *p == '|') {
      order_only = true;
      continue;
    }

    std::string word(p, len);
    bool add_dir = false;
    size_t percent = word.find('%');
    if (percent != std::string::npos) {
      word.replace(percent, 1, "$*");
      add_dir = check_lastslash;
    }

    if (!file_variables_set) {
      initialize_file_variables(file, 0);
      set_file_variables(file);
      file_variables_set = true;
      stem_defined = true;
    } else if (!stem_defined) {
      define_variable_for_file("*", 1, stem_str.c_str(), o_automatic, 0, file);
      stem_defined = true;
    }

    // Copy the result out of the shared buffer before parsing it.
    std::string text = variable_expand_for_file(word.c_str(), file);
    char *ptr = text.data();
    nameseq *ns = PARSE_FILE_SEQ(&ptr, nameseq, order_only ? '\0' : '|',
                                 add_dir ? pathdir.c_str() : nullptr, 0);
    for (nameseq *n = ns; n != nullptr; n = n->next)
      names.emplace_back(n->name, order_only);
    free_ns_chain(ns);
  }
}

// The names one prerequisite pattern gives in one directory, HEAD (the
// directory and the part of the pattern before the stem) + stem + SUFFIX,
// for stems without a slash: most of them can never be a file record or an
// entry of the directory cache, and then each candidate of the family can
// skip both look-ups. MATCHED, once some record or entry may be of the
// family, stays set (records and entries are never forgotten); the names
// entered since the last question are the only ones to check.
struct name_family {
  std::string head;
  std::string dir;       // as a directory-cache probe splits the name
  size_t base_at = 0;    // where the part after the last slash begins in head
  bool found_listing = false;     // CONTENTS is the directory's listing
  const void *contents = nullptr;
  unsigned long missing_seen = 0;  // listings_of_missing_directories() then
  unsigned int entries_seen = 0;
  unsigned int real_entries_seen = 0;
  bool settled = false;  // every real entry of the complete listing seen
  const record_list *records = nullptr;  // those of its directory
  size_t records_seen = 0;
  const dep *rdep = nullptr;  // the prerequisite pattern giving the names
  bool matched = false;
  bool real_matched = false;  // by a record, or an entry not only impossible
  std::string_view suffix;  // the rest of the prerequisite after the stem

  // For the candidates of the family, intermediate files: a nested search
  // fails while the families of its candidates stay without members.
  bool nested_fails = false;
  std::vector<name_family *> nested_families;
};

// Names of one directory share the head: the end tells most apart.
inline bool in_family(std::string_view name, std::string_view head, std::string_view suffix) {
  return name.size() >= head.size() + suffix.size() && (suffix.empty() || name.back() == suffix.back()) &&
         name.ends_with(suffix) && name.starts_with(head);
}

// The names of the file records by the directory part of the name (up to
// and with the last slash), brought up to date as they are asked for. A
// list holds positions in file_record_names(), which take less room than
// the names themselves: every record of the run is in one list.
class records_by_dir {
 public:
  // The vector stays where it is as records are added.
  const record_list &in(std::string_view dir_part) {
    catch_up();
    auto it = by_dir_.find(dir_part);
    if (it == by_dir_.end())
      it = by_dir_.try_emplace(asked_.emplace_back(dir_part)).first;
    return it->second;
  }

  void catch_up() {
    const std::vector<const char *> &names = file_record_names();
    for (; seen_ < names.size(); ++seen_) {
      const std::string_view name = names[seen_];
      const size_t slash = name.rfind('/');
      by_dir_[name.substr(0, slash == std::string_view::npos ? 0 : slash + 1)].push_back(
          static_cast<unsigned int>(seen_));
    }
  }

 private:
  size_t seen_ = 0;
  // Keys and names are texts of the string cache, kept for the whole run,
  // or, for directories asked for before any record was in them, here.
  std::unordered_map<std::string_view, record_list> by_dir_;
  std::deque<std::string> asked_;
};

records_by_dir &record_dirs() {
  static records_by_dir dirs;
  return dirs;
}

name_family make_family(std::string_view head, std::string_view suffix) {
  name_family f;
  f.head = head;
  f.suffix = suffix;
  const size_t slash = head.rfind('/');
  f.dir = slash == std::string_view::npos ? "." : slash == 0 ? "/" : std::string(head.substr(0, slash));
  f.base_at = slash == std::string_view::npos ? 0 : slash + 1;
  f.records = &record_dirs().in(head.substr(0, f.base_at));
  // A look-up drops a leading "./", and a name with a parenthesis may be
  // an archive member: such names get no shortcut.
  f.matched = head.substr(0, 2) == "./" || head.find('(') != std::string_view::npos ||
              suffix.find_first_of("/(") != std::string_view::npos;
  f.real_matched = f.matched;
  return f;
}

// Looks at the records of the family's directory entered since it last
// did (the caller brought the lists up to date); whether one is a member.
bool records_match(name_family &f) {
  const record_list &records = *f.records;
  const std::vector<const char *> &names = file_record_names();
  for (; f.records_seen < records.size(); ++f.records_seen)
    if (in_family(names[records[f.records_seen]], f.head, f.suffix))
      return f.matched = f.real_matched = true;
  return false;
}

// Brings the family's answers up to date with what was entered since it
// last asked (for REAL, only what can give it a real member); false while
// the directory's listing is incomplete, when no answer can be given.
bool catch_up(name_family &f, bool real) {
  const std::string_view suffix = f.suffix;
  // Only a missing directory's listing can appear, and only one that is
  // complete stays so: the directory cache is asked again only then.
  const bool same = f.found_listing && (f.contents != nullptr || f.missing_seen == listings_of_missing_directories());
  const dir_listing listing = same ? listing_now(f.contents) : complete_listing(f.dir.c_str());
  if (!listing.complete)
    return false;
  f.found_listing = true;
  f.missing_seen = listings_of_missing_directories();
  if (listing.contents != f.contents) {
    f.contents = listing.contents;
    f.entries_seen = f.real_entries_seen = 0;
  }
  const std::string_view base_head = std::string_view(f.head).substr(f.base_at);
  if (real) {
    // A complete listing only gains impossible names: they are passed over
    // without a look at their text.
    for (; f.real_entries_seen < listing.count && !f.real_matched; ++f.real_entries_seen)
      if (!listing_entry_impossible(listing, f.real_entries_seen) &&
          in_family(listing_entry(listing, f.real_entries_seen), base_head, suffix))
        f.matched = f.real_matched = true;
    f.settled = true;  // every real entry there is has been looked at
  } else {
    for (; f.entries_seen < listing.count && !f.matched; ++f.entries_seen)
      if (in_family(listing_entry(listing, f.entries_seen), base_head, suffix)) {
        f.matched = true;
        f.real_matched = f.real_matched || !listing_entry_impossible(listing, f.entries_seen);
      }
  }
  if (!f.real_matched) {
    record_dirs().catch_up();
    records_match(f);
  }
  return true;
}

// Whether the family has no member among the records and, its directory
// listing being complete, among the entries of the cache.
bool no_member(name_family &f) {
  return !f.matched && catch_up(f, false) && !f.matched;
}

// The same, counting no name that is only recorded impossible: such a
// name fails as a prerequisite just as a name never seen does.
bool no_real_member(name_family &f) {
  if (f.real_matched)
    return false;
  // Once complete, a listing only gains names recorded impossible (and a
  // missing directory's made-up listing holds nothing else): only new
  // records are left to look at.
  if (!f.settled)
    return catch_up(f, true) && !f.real_matched;
  record_dirs().catch_up();
  return !records_match(f);
}

// The families of each prerequisite pattern, by directory and prefix.
// A family stays where it is for the run (or until the pattern rules
// change): the memo of nested searches points at families.
struct family_cache {
  struct of_dep {
    std::unordered_map<std::string, name_family> by_head;
    name_family *last = nullptr;  // sources come directory by directory
  };
  std::unordered_map<const dep *, of_dep> by_dep;
  std::vector<std::unordered_map<const dep *, of_dep>> retired;
  unsigned long generation = 0;
  // The last look-ups, by the address of the prerequisite: most ask for
  // the few prerequisites of the built-in chains, again and again.
  static constexpr unsigned int recent_size = 64;
  std::pair<const dep *, of_dep *> recent[recent_size] = {};

  of_dep &of(const dep *rdep) {
    auto &r = recent[(reinterpret_cast<uintptr_t>(rdep) >> 4) % recent_size];
    if (r.first != rdep)
      r = {rdep, &by_dep[rdep]};  // elements of the map stay where they are
    return *r.second;
  }
};

// The family of the candidate HEAD + stem + SUFFIX made from RDEP, for a
// plain stem (see search::plain_stem).
name_family &family_of(const dep *rdep, std::string_view head, std::string_view suffix) {
  static family_cache cache;
  // Rules freed and added may reuse the address of a prerequisite.
  if (cache.generation != pattern_rules_generation) {
    // A search under way (through $(eval) in a secondary expansion) may
    // still hold families of the old rules: they are only set aside.
    cache.retired.push_back(std::move(cache.by_dep));
    cache.by_dep.clear();
    std::fill(std::begin(cache.recent), std::end(cache.recent), std::pair<const dep *, family_cache::of_dep *>{});
    cache.generation = pattern_rules_generation;
  }
  family_cache::of_dep &d = cache.of(rdep);
  if (d.last != nullptr && d.last->head == head)
    return *d.last;
  auto [it, added] = d.by_head.try_emplace(std::string(head));
  if (added) {
    it->second = make_family(head, suffix);
    it->second.rdep = rdep;
  }
  d.last = &it->second;
  return it->second;
}

// Whether a nested search for any member of F is known to fail and leave
// nothing behind but the debugging lines: it did once, each of its
// candidates failing only for want of a member of a family that still
// has none.
bool nested_search_fails(name_family &f) {
  if (!f.nested_fails || vpath_in_use())
    return false;
  // A candidate whose prerequisite is only recorded impossible fails too.
  for (name_family *c : f.nested_families)
    if (!no_real_member(*c))
      return false;
  return true;
}

// The names of one directory that end alike, D/ + S + E with E the part
// of the base name from its last dot (or nothing), S not empty and no name
// with a parenthesis, meet the same candidate rules in the same order when
// every pattern-rule target they could match has a suffix no longer than
// E and either no prefix and no slash, or a slash and a prefix within D
// (see uniform_targets): then a top-level search that failed for one
// member fails for every other member the same way, as long as the
// families of the candidates' first prerequisites get no real member and
// the nested searches those candidates led to keep failing. A later member
// then only gets what such a search leaves behind: the first prerequisite
// of each candidate that may chain recorded impossible. Only without the
// implicit-search debugging lines, which such a search would print.
struct class_step {
  name_family *family;        // of the candidate's first prerequisite
  unsigned int suffixlen;     // of the target that matched: the stem is the rest
  bool terminal;
  bool repeats;               // names what an earlier candidate that may chain names
};

// The families of one directory a learned failure depends on, and how
// many of the directory's records they were compared with.
struct class_watch {
  const record_list *records;
  size_t seen;
  std::vector<name_family *> families;
};

struct search_class {
  unsigned long generation = 0;  // of the pattern rules it was made for
  bool uniform = false;  // the targets of the rules allow it (see above)
  bool learned = false;
  std::vector<class_step> steps;
  std::vector<class_watch> watches;
  // The candidate rules of every member, in order (their stem lengths,
  // the sort key, differ from member to member by one amount).
  bool have_candidates = false;
  std::vector<tryrule> candidates;
  bool template_tried = false;
};

// A learned failure with the directory taken out, for the classes of the
// other directories whose names end alike and meet the same candidates:
// there the same families, in their own directory, decide.
struct template_family {
  const dep *rdep;
  std::string rel_head;  // the head after the directory
};

struct template_step {
  template_family family;
  unsigned int suffixlen;
  bool terminal;
  bool repeats;
  std::vector<template_family> nested;  // for a candidate that may chain
};

struct failure_template {
  std::vector<tryrule> candidates;
  std::vector<template_step> steps;
};

struct class_cache {
  unsigned long generation = 0;
  bool any = false;
  std::unordered_map<std::string, search_class> by_key;
  // By the end of the name and its last byte.
  std::unordered_map<std::string, std::vector<failure_template>> templates;
  std::vector<std::unordered_map<std::string, search_class>> retired;
  // The last classes found: names come directory by directory, most of
  // them ending alike, often two kinds in turn (an object, its source).
  struct recent {
    std::string key;
    search_class *c = nullptr;
  };
  recent recents[4];
  unsigned int next = 0;
};

// Whether every target a member of the class (a base name ending in E,
// whose last byte is LAST, in a directory of PATHLEN bytes) could match
// has no prefix and no slash, or a prefix within the directory part,
// which all members share, and a suffix no longer than E.
bool uniform_targets(const target_index &index, std::string_view e, unsigned char last, unsigned int pathlen) {
  auto fits = [e, pathlen](const target_ref &t) {
    const struct rule *r = t.rule;
    if (r->deps != nullptr && r->cmds == nullptr)
      return true;  // never matched
    const std::string_view suffix(r->suffixes[t.ti], t.suffixlen);
    if (suffix.size() > e.size())
      return !suffix.ends_with(e);  // then it matches no member
    if (!e.ends_with(suffix))
      return true;
    return t.has_slash ? pathlen > 0 && t.prefixlen <= pathlen : t.prefixlen == 0;
  };
  for (const auto *list : {&index.by_last_byte[last], &index.no_suffix, &index.anything_terminal,
                           &index.anything_other})
    for (const target_ref &t : *list)
      if (!fits(t))
        return false;
  return true;
}

// The class of the name searched for, or null when it has none.
class_cache &classes() {
  static class_cache cache;
  return cache;
}

// The part of the base name from its last dot (or nothing).
std::string_view name_end(std::string_view base) {
  const size_t dot = base.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : base.substr(dot);
}

search_class *class_of(const search &s) {
  class_cache &cache = classes();
  if (ISDB(dbg_implicit) || vpath_in_use())
    return nullptr;
  const std::string_view base(s.filename + s.pathlen, s.namelen - s.pathlen);
  // A name ending in a slash is matched whole: its "base" may hold more.
  if (base.empty() || memchr(s.filename, '(', s.namelen) != nullptr || base.find('/') != std::string_view::npos)
    return nullptr;
  const std::string_view e = name_end(base);
  if (e.size() == base.size())
    return nullptr;  // no stem before E

  const target_index &index = targets_by_suffix();
  if (!cache.any || cache.generation != pattern_rules_generation) {
    // A search under way may still hold a class of the old rules: the old
    // classes are only set aside.
    cache.retired.push_back(std::move(cache.by_key));
    cache.by_key.clear();
    cache.templates.clear();
    for (auto &r : cache.recents)
      r.c = nullptr;
    cache.generation = pattern_rules_generation;
    cache.any = true;
  }
  const std::string_view dir(s.filename, s.pathlen);
  auto same_key = [dir, e, &base](std::string_view key) {
    return key.size() == dir.size() + e.size() + 3 && key.starts_with(dir) && key[dir.size()] == '\0' &&
           key.substr(dir.size() + 1, e.size()) == e && key.back() == base.back();
  };
  for (const auto &r : cache.recents)
    if (r.c != nullptr && same_key(r.key))
      return r.c;
  std::string key(dir);
  key.append(1, '\0').append(e).append(1, '\0').append(1, base.back());
  auto [it, added] = cache.by_key.try_emplace(key);
  if (added) {
    it->second.uniform = uniform_targets(index, e, static_cast<unsigned char>(base.back()), s.pathlen);
    it->second.generation = pattern_rules_generation;
  }
  auto &r = cache.recents[cache.next++ % std::size(cache.recents)];
  r.key = std::move(key);
  r.c = &it->second;
  return r.c;
}

// Whether a prerequisite of the target itself could be a candidate.
bool deps_in_steps(const struct file *file, const search_class &c) {
  for (const dep *d = file->deps; d != nullptr; d = d->next)
    for (const class_step &st : c.steps)
      if (in_family(dep_name(d), st.family->head, st.family->suffix))
        return true;
  return false;
}

// Sets up the watch over the families the failure depends on: the first
// prerequisites' and, below the candidates that may chain, those of the
// nested searches. Each must have no real member and a listing seen whole
// (then only new records can give it one).
bool watch_families(search_class &c) {
  auto watch = [&c](name_family *f) {
    if (!no_real_member(*f) || !f->settled)
      return false;
    auto w = std::find_if(c.watches.begin(), c.watches.end(),
                          [f](const class_watch &w) { return w.records == f->records; });
    if (w == c.watches.end())
      w = c.watches.insert(c.watches.end(), {f->records, f->records->size(), {}});
    if (std::find(w->families.begin(), w->families.end(), f) == w->families.end())
      w->families.push_back(f);
    return true;
  };
  // In the order a search asks: the candidates' first prerequisites, then
  // the nested searches of those that may chain (the directory cache
  // enters each directory when first asked).
  for (const class_step &st : c.steps)
    if (!watch(st.family))
      return false;
  for (const class_step &st : c.steps)
    if (!st.terminal && !st.repeats)
      for (name_family *n : st.family->nested_families)
        if (!watch(n))
          return false;
  return true;
}

// Whether the families watched still have no real member: only the
// records entered in their directories since the last look can give
// them one.
bool still_memberless(search_class &c) {
  record_dirs().catch_up();
  for (class_watch &w : c.watches) {
    for (; w.seen < w.records->size(); ++w.seen)
      for (name_family *f : w.families)
        if (in_family(file_record_names()[(*w.records)[w.seen]], f->head, f->suffix))
          f->matched = f->real_matched = true;
    for (const name_family *f : w.families)
      if (f->real_matched)
        return false;
  }
  return true;
}

// Fails the search of a member the way the learned search failed, when
// nothing it depended on changed since.
bool replay_failure(const search &s, search_class &c) {
  if (!c.learned || deps_in_steps(s.file, c) || !still_memberless(c))
    return false;

  const std::string_view base(s.filename + s.pathlen, s.namelen - s.pathlen);
  std::string name;
  for (const class_step &st : c.steps) {
    if (st.terminal || st.repeats)
      continue;
    name.assign(st.family->head).append(base.substr(0, base.size() - st.suffixlen)).append(st.family->suffix);
    file_impossible(name.c_str());
  }
  if (!c.steps.empty())
    s.file->stem = nullptr;  // as a candidate leaves it
  return true;
}

// Makes STEPS the class's learned failure, unless a prerequisite of the
// target could be a candidate or a family cannot be watched.
bool adopt_steps(const search &s, search_class &c, std::vector<class_step> steps) {
  c.steps = std::move(steps);
  if (deps_in_steps(s.file, c) || !watch_families(c)) {
    c.steps.clear();
    c.watches.clear();
    return false;
  }
  c.learned = true;
  return true;
}

std::string template_key(const search &s) {
  const std::string_view base(s.filename + s.pathlen, s.namelen - s.pathlen);
  std::string key(name_end(base));
  key.append(1, '\0').append(1, base.back());
  return key;
}

bool same_candidates(const std::vector<tryrule> &a, const std::vector<tryrule> &b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const tryrule &x, const tryrule &y) {
    return x.rule == y.rule && x.matches == y.matches && x.order == y.order &&
           x.checked_lastslash == y.checked_lastslash;
  });
}

// Keeps the failure just learned, with the directory taken out.
void keep_template(const search &s, const search_class &c) {
  const std::string_view dir(s.filename, s.pathlen);
  auto relative = [dir](const name_family *f, template_family &out) {
    if (f->rdep == nullptr || !std::string_view(f->head).starts_with(dir))
      return false;
    out = {f->rdep, f->head.substr(dir.size())};
    return true;
  };
  failure_template t{c.candidates, {}};
  for (const class_step &st : c.steps) {
    template_step ts{{}, st.suffixlen, st.terminal, st.repeats, {}};
    if (!relative(st.family, ts.family))
      return;
    if (!st.terminal && !st.repeats)
      for (const name_family *n : st.family->nested_families)
        if (!relative(n, ts.nested.emplace_back()))
          return;
    t.steps.push_back(std::move(ts));
  }
  std::vector<failure_template> &kept = classes().templates[template_key(s)];
  for (const failure_template &k : kept)
    if (same_candidates(k.candidates, t.candidates))
      return;
  kept.push_back(std::move(t));
}

name_family &family_in(const template_family &tf, std::string_view dir) {
  const char *nm = dep_name(tf.rdep);
  return family_of(tf.rdep, std::string(dir).append(tf.rel_head), strchr(nm, '%') + 1);
}

// Learns the failure of a class of a new directory from the failure of a
// class of another, when their members meet the same candidates.
bool learn_from_template(const search &s, search_class &c) {
  const auto it = classes().templates.find(template_key(s));
  if (it == classes().templates.end())
    return false;
  const failure_template *t = nullptr;
  for (const failure_template &k : it->second)
    if (same_candidates(k.candidates, c.candidates))
      t = &k;
  if (t == nullptr)
    return false;
  const std::string_view dir(s.filename, s.pathlen);
  std::vector<class_step> steps;
  for (const template_step &ts : t->steps) {
    name_family &f = family_in(ts.family, dir);
    if (!ts.terminal && !ts.repeats && !f.nested_fails) {
      // The nested searches meet the same candidates as there, each
      // failing while the family of its first prerequisite has no member.
      std::vector<name_family *> nested;
      for (const template_family &tn : ts.nested)
        nested.push_back(&family_in(tn, dir));
      f.nested_fails = true;
      f.nested_families = std::move(nested);
    }
    steps.push_back({&f, ts.suffixlen, ts.terminal, ts.repeats});
  }
  return adopt_steps(s, c, std::move(steps));
}

// Learns the class's failure from a search of a member that failed, given
// the candidates it had, in the order it tried them.
void learn_failure(const search &s, search_class &c, const std::vector<tryrule> &candidates) {
  if (c.generation != pattern_rules_generation)
    return;  // the rules changed during the search
  std::vector<class_step> steps;
  std::string head;
  for (const tryrule &tr : candidates) {
    const struct rule *r = tr.rule;
    if (r == nullptr)
      continue;
    if (s.pathlen > 0 && !tr.checked_lastslash)
      return;  // a stem with a slash: no family
    const dep *rdep = r->deps;
    if (rdep == nullptr || rdep->need_2nd_expansion)
      return;
    const char *nm = dep_name(rdep);
    const char *percent = strchr(nm, '%');
    if (percent == nullptr)
      return;
    head.assign(s.filename, tr.checked_lastslash ? s.pathlen : 0).append(nm, percent - nm);
    name_family &f = family_of(rdep, head, percent + 1);
    if (!no_real_member(f))
      return;
    const auto suffixlen = static_cast<unsigned int>(strlen(r->suffixes[tr.matches]));
    // The same name: the same family, and the same stem.
    bool repeats = false;
    for (const class_step &st : steps)
      repeats = repeats || (!st.terminal && st.suffixlen == suffixlen && st.family->head == f.head &&
                            st.family->suffix == f.suffix);
    if (!r->terminal && !repeats && !f.nested_fails)
      return;
    steps.push_back({&f, suffixlen, r->terminal != 0, repeats});
  }
  if (adopt_steps(s, c, std::move(steps)))
    keep_template(s, c);
}

// A record that only lists a suffix in .SUFFIXES names no file to make
// from. Candidates meet one when the stem is empty or "./": an existing
// directory such as the "./" of $(dir foo.o) must not be remade through
// "%: %.o" because "./" and ".o" name the record of the suffix ".o".
bool only_suffix_record(const struct file *f) {
  // (The record of a suffix carries the recipe of its single-suffix rule.)
  if (f->is_target || f->deps != nullptr || suffix_file == nullptr)
    return false;
  for (const dep *d = suffix_file->deps; d != nullptr; d = d->next)
    if (d->file == f)
      return true;
  return false;
}

bool search::accept_name(tryrule &tr, const dep *rdep, const char *name, bool order_only, bool intermed_ok,
                         name_family *family, bool absent) {
  bool rule_dep = streq(name, dep_name(rdep));

  // An absent name has no entry in the directory cache, impossible or not.
  dir_probe probe{};
  if (!absent)
    probe = probe_dir_entry(name);
  if (!absent && probe_impossible(probe)) {
    DBS(dbg_implicit, (rule_dep ? _("Rejecting impossible rule prerequisite `%s'.\n")
                                : _("Rejecting impossible implicit prerequisite `%s'.\n"),
                       name));
    tr.rule = nullptr;
    return false;
  }
  DBS(dbg_implicit,
      (rule_dep ? _("Trying rule prerequisite `%s'.\n") : _("Trying implicit prerequisite `%s'.\n"), name));

  patdeps pd{};
  pd.ignore_mtime = order_only;

  bool found = false;
  for (const dep *d = file->deps; d != nullptr && !found; d = d->next)
    found = streq(dep_name(d), name);
  if (!found && !absent) {
    const struct file *record = lookup_file(name);
    found = (record != nullptr && !only_suffix_record(record)) || probe_exists(probe);
  }
  if (!found) {
    const char *vname = vpath_search(name, nullptr, nullptr, nullptr);
    if (vname != nullptr) {
      DBS(dbg_implicit, (_("Found prerequisite `%s' as VPATH `%s'\n"), name, vname));
      found = true;
    }
  }

  if (!found) {
    if (!intermed_ok)
      return false;

    // Without the debugging lines, a nested search known to fail is only
    // the record of the name as impossible.
    const bool memo = family != nullptr && recursions == 0 && !family->suffix.empty();
    if (memo && !ISDB(dbg_implicit) && nested_search_fails(*family)) {
      file_impossible(name);
      return false;
    }

    DBS(dbg_implicit, (_("Looking for a rule with intermediate file `%s'.\n"), name));
    struct file *im = static_cast<struct file *>(xcalloc(sizeof(struct file)));
    im->name = im->hname = name;
    nested_shape learned;
    if (memo)
      learned.suffix = family->suffix;
    if (!pattern_search(im, 0, depth + 1, recursions + 1, memo ? &learned : nullptr)) {
      if (memo && learned.clean && !vpath_in_use()) {
        family->nested_fails = true;
        family->nested_families = std::move(learned.families);
      }
      if (im->variables != nullptr)
        free_variable_set(im->variables);
      free(im);
      // Remembered, so that no later search tries this chain again.
      file_impossible(name);
      return false;
    }
    pd.name = intern_candidate(name);
    pd.pattern = im->name;
    im->name = pd.name;
    pd.file = im;
  } else {
    pd.name = intern_candidate(name);
  }

  deps.push_back(pd);
  if (deps.size() > max_pattern_deps)
    max_pattern_deps = deps.size();
  return true;
}

bool search::try_candidate(tryrule &tr, bool intermed_ok) {
  struct rule *r = tr.rule;
  compute_stem(tr);
  DBS(dbg_implicit, (_("Trying pattern rule with stem `%.*s'.\n"), int(stemlen), stem));

  deps.clear();
  if (r->deps == nullptr)
    return true;

  file->stem = stem_str.c_str();
  r->in_use = 1;

  bool order_only = false;
  bool stem_defined = false;
  bool failed = false;
  for (const dep *rdep = r->deps; rdep != nullptr && !failed; rdep = rdep->next) {
    names.clear();
    name_family *family = nullptr;
    bool absent = false;
    if (!rdep->need_2nd_expansion) {
      const char *nm = dep_name(rdep);
      const char *percent = strchr(nm, '%');
      if (percent == nullptr) {
        names.emplace_back(nm, rdep->ignore_mtime);
      } else {
        built.clear();
        if (tr.checked_lastslash)
          built = pathdir;
        built.append(nm, percent - nm);
        if (plain_stem) {
          family = &family_of(rdep, built, percent + 1);
          absent = no_member(*family);
        }
        built.append(stem_str).append(percent + 1);
        // Interned only if accepted: most candidates are not.
        names.emplace_back(built.c_str(), rdep->ignore_mtime);
      }
    } else {
      expand_names(rdep, tr.checked_lastslash, order_only, stem_defined, names);
    }
    // A nested search: this candidate must fail at its first prerequisite,
    // for want of a member of its family.
    if (shape != nullptr && rdep == r->deps) {
      if (absent)
        shape->families.push_back(family);
      else
        shape->clean = false;
    }

    for (const auto &[name, oo] : names)
      if (!accept_name(tr, rdep, name, oo, intermed_ok, family, absent)) {
        failed = true;
        break;
      }
  }

  file->stem = nullptr;
  r->in_use = 0;
  if (failed) {
    // Temporary records of intermediates accepted before the failure.
    for (const patdeps &pd : deps)
      if (pd.file != nullptr) {
        if (pd.file->variables != nullptr)
          free_variable_set(pd.file->variables);
        free(pd.file);
      }
    deps.clear();
  }
  return !failed;
}

// Make a found intermediate file a real record, from its temporary one.
struct file *enter_intermediate(const patdeps &pd) {
  struct file *f = lookup_file(pd.name);
  if (f != nullptr)
    f->precious = 1;
  else
    f = enter_file(pd.name);

  const struct file *im = pd.file;
  f->deps = im->deps;
  f->cmds = im->cmds;
  f->stem = im->stem;
  f->variables = im->variables;
  f->pat_variables = im->pat_variables;
  variable_scopes_changed();
  f->pat_searched = im->pat_searched;
  f->also_make = im->also_make;
  f->is_target = 1;
  f->intermediate = !notintermediate_p(f);
  f->tried_implicit = 1;

  const struct file *pf = lookup_file(pd.pattern);
  if (pf != nullptr && pf->precious)
    f->precious = 1;

  for (dep *d = f->deps; d != nullptr; d = d->next) {
    d->file = enter_file(d->name);
    d->name = nullptr;
    if (d->changed == 1)
      d->file->tried_implicit = 1;
  }
  return f;
}

bool pattern_precious(const char *pattern) {
  const struct file *pf = lookup_file(pattern);
  return pf != nullptr && pf->precious;
}

void search::attach(const tryrule &tr) {
  struct rule *r = tr.rule;
  if (recursions > 0)
    file->name = r->targets[tr.matches];  // read back by the caller as the pattern

  for (auto it = deps.rbegin(); it != deps.rend(); ++it) {
    const patdeps &pd = *it;
    if (pd.file != nullptr) {
      enter_intermediate(pd);
      free(pd.file);
    }

    dep *nd = alloc_dep();
    nd->ignore_mtime = pd.ignore_mtime;
    if (recursions > 0) {
      nd->name = pd.name;
    } else {
      nd->file = lookup_or_enter_file(pd.name);
    }

    // Below a terminal rule, prerequisites are never searched for rules.
    if (r->terminal && pd.file == nullptr) {
      if (recursions > 0)
        nd->changed = 1;
      else
        nd->file->tried_implicit = 1;
    }
    nd->next = file->deps;
    file->deps = nd;
  }

  file->stem = tr.checked_lastslash ? strcache_add((pathdir + stem_str).c_str()) : strcache_add(stem_str.c_str());
  file->cmds = r->cmds;
  file->is_target = 1;
  if (pattern_precious(r->targets[tr.matches]))
    file->precious = 1;

  for (unsigned int i = 0; i < r->num; ++i) {
    if (i == tr.matches)
      continue;
    const char *t = r->targets[i];
    std::string name(t, r->suffixes[i] - t - 1);
    name.append(file->stem).append(r->suffixes[i]);
    struct file *af = enter_file(strcache_add(name.c_str()));
    af->is_target = 1;
    if (pattern_precious(t))
      af->precious = 1;
    dep *ad = alloc_dep();
    ad->file = af;
    ad->next = file->also_make;
    file->also_make = ad;
  }
}

int pattern_search(struct file *file, int archive, unsigned int depth, unsigned int recursions,
                   nested_shape *shape) {
  const buffers_lease lease;
  search s(file, depth, recursions, lease.get());
  s.shape = shape;
  s.name_parts(archive);
  search_class *cls = recursions == 0 && !archive && shape == nullptr ? class_of(s) : nullptr;
  if (cls != nullptr && !cls->uniform)
    cls = nullptr;
  if (cls != nullptr && replay_failure(s, *cls))
    return 0;
  if (cls != nullptr && cls->have_candidates) {
    s.tryrules = cls->candidates;
  } else {
    s.collect_candidates();
    if (cls != nullptr) {
      cls->candidates = s.tryrules;
      cls->have_candidates = true;
    }
  }
  if (cls != nullptr && !cls->learned && !cls->template_tried) {
    cls->template_tried = true;
    if (learn_from_template(s, *cls) && replay_failure(s, *cls))
      return 0;
  }
  if (s.tryrules.empty()) {
    if (cls != nullptr && !cls->learned)
      learn_failure(s, *cls, cls->candidates);
    return 0;
  }

  for (int intermed_ok = 0; intermed_ok < 2; ++intermed_ok) {
    for (tryrule &tr : s.tryrules) {
      if (tr.rule == nullptr)
        continue;
      // Terminal rules never chain, so they get nothing from a second pass.
      if (intermed_ok && tr.rule->terminal)
        continue;
      if (s.try_candidate(tr, intermed_ok)) {
        s.attach(tr);
        return 1;
      }
    }
  }
  if (cls != nullptr && !cls->learned)
    learn_failure(s, *cls, cls->candidates);
  return 0;
}

}  // namespace

int try_implicit_rule(struct file *file, unsigned int depth) {
  DBF(dbg_implicit, _("Looking for an implicit rule for `%s'.\n"));

  if (pattern_search(file, 0, depth, 0))
    return 1;

  if (ar_name(file->name)) {
    DBF(dbg_implicit, _("Looking for archive-member implicit rule for `%s'.\n"));
    return pattern_search(file, 1, depth, 0);
  }
  return 0;
}

std::vector<guess_target> implicit_guess_targets() {
  std::vector<guess_target> out;
  for (const struct rule *r = pattern_rules; r != nullptr; r = r->next) {
    // Rules without a recipe are never candidates; a non-terminal rule
    // with a match-anything target is dropped once a specific one matched.
    if (r->cmds == nullptr)
      continue;
    bool match_anything = false;
    for (unsigned int ti = 0; ti < r->num; ++ti)
      match_anything = match_anything || r->lens[ti] == 1;
    if (match_anything && !r->terminal)
      continue;
    const dep *first = r->deps;
    const char *nm = first != nullptr && !first->need_2nd_expansion ? dep_name(first) : nullptr;
    const char *percent = nm != nullptr ? strchr(nm, '%') : nullptr;
    for (unsigned int ti = 0; ti < r->num; ++ti) {
      if (r->lens[ti] == 1)
        continue;
      const char *target = r->targets[ti];
      const char *suffix = r->suffixes[ti];
      guess_target &g = out.emplace_back();
      g.prefix.assign(target, suffix - target - 1);
      g.suffix = suffix;
      g.has_slash = strchr(target, '/') != nullptr;
      if (percent != nullptr) {
        g.has_guess = true;
        g.dep_prefix.assign(nm, percent - nm);
        g.dep_suffix = percent + 1;
      }
    }
  }
  return out;
}
