// The directory cache: each directory is opened once and read lazily, only as
// far as the name being asked for, so that existence tests of the implicit
// rule search and directory search cost no system call once a listing is in
// memory. It also remembers names found impossible to make, and feeds its
// listings to glob().
#include <dirent.h>
#include <fnmatch.h>
#include <glob.h>
#include <langinfo.h>
#include <sys/stat.h>

#include <cctype>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "make.h"
#include "hash.h"

namespace {

struct dirfile {
  const char *name;
  short length;
  short impossible;  // recorded by file_impossible, not read from disk
  unsigned int seq;  // when its name was first entered in the listing
};

struct directory_contents {
  dev_t dev;
  uint64_t ino;
  hash_table dirfiles;  // ht_vec null when the directory could not be opened
  // The same records by a strong hash of their names: lookups probe here,
  // while `dirfiles` keeps the slot order listings are handed out in. That
  // order follows from the order names were first entered in, so `dirfiles`
  // is only filled, in that order, when a listing is walked: the records of
  // names entered[0 .. placed) are there, the rest wait.
  pointer_index index;
  dirfile **entered;
  unsigned int entered_count, entered_room, placed;
  DIR *dirstream;       // null once the listing is complete (or never opened)
};

struct directory {
  const char *name;
  directory_contents *contents;  // null when stat failed
};

// An iteration over a complete listing, handed to glob().
struct dirstream {
  directory_contents *contents;
  void **dirfile_slot;
};

constexpr unsigned long directories_size = 199;
constexpr unsigned long directory_contents_size = 199;
constexpr unsigned long dirfiles_size = 107;
// Streams beyond this count are read to the end at once and closed.
constexpr unsigned int max_open_directories = 10;

hash_table directories_table;
hash_table directory_contents_table;
unsigned int open_directories = 0;
// Listings made up for missing directories, to hold impossible names.
unsigned long missing_listings = 0;

unsigned long directory_hash_1(const void *key) {
  return str_hash_1(static_cast<const directory *>(key)->name);
}
unsigned long directory_hash_2(const void *key) {
  return str_hash_2(static_cast<const directory *>(key)->name);
}
int directory_hash_cmp(const void *x, const void *y) {
  const char *a = static_cast<const directory *>(x)->name;
  const char *b = static_cast<const directory *>(y)->name;
  return a == b ? 0 : strcmp(a, b);
}

unsigned long directory_contents_hash_1(const void *key) {
  auto *k = static_cast<const directory_contents *>(key);
  return (static_cast<unsigned long>(k->dev) << 4) ^ static_cast<uint32_t>(k->ino);
}
unsigned long directory_contents_hash_2(const void *key) {
  auto *k = static_cast<const directory_contents *>(key);
  return (static_cast<unsigned long>(k->dev) << 4) ^ static_cast<uint32_t>(~k->ino);
}
int directory_contents_hash_cmp(const void *x, const void *y) {
  auto *a = static_cast<const directory_contents *>(x);
  auto *b = static_cast<const directory_contents *>(y);
  if (a->ino != b->ino) return a->ino < b->ino ? -1 : 1;
  if (a->dev != b->dev) return a->dev < b->dev ? -1 : 1;
  return 0;
}

unsigned long dirfile_hash_1(const void *key) {
  return str_hash_1(static_cast<const dirfile *>(key)->name);
}
unsigned long dirfile_hash_2(const void *key) {
  return str_hash_2(static_cast<const dirfile *>(key)->name);
}
int dirfile_hash_cmp(const void *x, const void *y) {
  auto *a = static_cast<const dirfile *>(x);
  auto *b = static_cast<const dirfile *>(y);
  int diff = a->length - b->length;
  if (diff != 0) return diff;
  return a->name == b->name ? 0 : strcmp(a->name, b->name);
}

uint64_t dirfile_index_hash(const void *item) {
  const char *name = static_cast<const dirfile *>(item)->name;
  return strong_hash(name, strlen(name));
}

void init_dirfiles(directory_contents *dc) {
  hash_init(&dc->dirfiles, dirfiles_size, dirfile_hash_1, dirfile_hash_2, dirfile_hash_cmp);
  dc->index.init(dirfiles_size, dirfile_index_hash);
}

// The record of NAME in the listing, as a search of `dirfiles` would find it
// (same length as a short, same text); *slot is where the index would keep it.
dirfile *find_dirfile(directory_contents *dc, const char *name, uint64_t hash, unsigned long *slot) {
  const auto length = static_cast<short>(strlen(name));
  return static_cast<dirfile *>(dc->index.find(
      hash,
      [name, length](const void *item) {
        const auto *df = static_cast<const dirfile *>(item);
        return df->length == length && (df->name == name || strcmp(df->name, name) == 0);
      },
      slot));
}

dirfile *find_dirfile(directory_contents *dc, const char *name) {
  unsigned long slot;
  return find_dirfile(dc, name, strong_hash(name, strlen(name)), &slot);
}

// Enters DF in the listing; a record of the same name gives up its place
// to it and is handed back.
dirfile *store_dirfile(directory_contents *dc, dirfile *df, uint64_t hash, dirfile *old, unsigned long slot);

dirfile *store_dirfile(directory_contents *dc, dirfile *df, uint64_t hash) {
  unsigned long slot;
  dirfile *old = find_dirfile(dc, df->name, hash, &slot);
  return store_dirfile(dc, df, hash, old, slot);
}

// The same, once the look-up of DF's name (HASH) found OLD, or SLOT free.
dirfile *store_dirfile(directory_contents *dc, dirfile *df, uint64_t hash, dirfile *old, unsigned long slot) {
  if (old == nullptr) {
    if (dc->entered_count == dc->entered_room) {
      dc->entered_room = dc->entered_room ? dc->entered_room * 2 : 64;
      dc->entered = static_cast<dirfile **>(xrealloc(dc->entered, dc->entered_room * sizeof(dirfile *)));
    }
    df->seq = dc->entered_count;
    dc->entered[dc->entered_count++] = df;
  } else {
    df->seq = old->seq;
    dc->entered[df->seq] = df;
    if (df->seq < dc->placed)
      hash_insert_at(&dc->dirfiles, df, hash_find_item_slot(&dc->dirfiles, old));
    dc->index.erase(old, hash);
    find_dirfile(dc, df->name, hash, &slot);
  }
  dc->index.insert_at(slot, hash, df);
  return old;
}

// Brings `dirfiles` up to date before a walk over its slots: the waiting
// names go in as they would have gone in when entered.
void place_dirfiles(directory_contents *dc) {
  for (; dc->placed < dc->entered_count; ++dc->placed) {
    dirfile *df = dc->entered[dc->placed];
    hash_insert_at(&dc->dirfiles, df, hash_find_vacant_slot(&dc->dirfiles, df));
  }
}

int dir_contents_file_exists_p(directory_contents *dir, const char *filename);

DIR *open_retrying(const char *name) {
  DIR *d;
  do {
    errno = 0;
    d = opendir(name);
  } while (d == nullptr && errno == EINTR);
  return d;
}

// The directories found last: the implicit search asks about the same few
// many times in a row (a source's directory and its RCS and SCCS, the same
// for the object's), and
// records of directories live as long as the program.
struct recent_directory {
  std::string name;
  directory *dir = nullptr;
};
recent_directory recent_directories[8];
unsigned int next_recent = 0;

directory *find_directory_in_table(const char *name);

// The one of them found last, asked for again most often: looked at first.
unsigned int last_recent = 0;

directory *find_directory(const char *name) {
  const size_t len = strlen(name);
  auto same = [name, len](const recent_directory &r) {
    return r.dir != nullptr && r.name.size() == len && memcmp(r.name.data(), name, len) == 0;
  };
  if (same(recent_directories[last_recent])) return recent_directories[last_recent].dir;
  for (unsigned int i = 0; i < std::size(recent_directories); ++i)
    if (same(recent_directories[i])) {
      last_recent = i;
      return recent_directories[i].dir;
    }
  directory *dir = find_directory_in_table(name);
  last_recent = next_recent++ % std::size(recent_directories);
  recent_directory &r = recent_directories[last_recent];
  r.name.assign(name, len);
  r.dir = dir;
  return dir;
}

directory *find_directory_in_table(const char *name) {
  directory key{name, nullptr};
  void **slot = hash_find_slot(&directories_table, &key);
  if (!HASH_VACANT(*slot)) return static_cast<directory *>(*slot);

  auto *dir = static_cast<directory *>(xcalloc(sizeof(directory)));
  dir->name = strcache_add(name);
  hash_insert_at(&directories_table, dir, slot);

  struct stat st;
  int r;
  while ((r = stat(name, &st)) < 0 && errno == EINTR) {
  }
  if (r < 0) return dir;

  directory_contents dc_key{};
  dc_key.dev = st.st_dev;
  dc_key.ino = st.st_ino;
  void **dc_slot = hash_find_slot(&directory_contents_table, &dc_key);
  if (!HASH_VACANT(*dc_slot)) {
    dir->contents = static_cast<directory_contents *>(*dc_slot);
    return dir;
  }

  auto *dc = static_cast<directory_contents *>(xcalloc(sizeof(directory_contents)));
  dc->dev = st.st_dev;
  dc->ino = st.st_ino;
  hash_insert_at(&directory_contents_table, dc, dc_slot);
  dir->contents = dc;
  dc->dirstream = open_retrying(name);
  if (dc->dirstream != nullptr) {
    init_dirfiles(dc);
    if (++open_directories == max_open_directories)
      dir_contents_file_exists_p(dc, nullptr);
  }
  return dir;
}

// Whether FILENAME is an entry of DIR, reading the listing only as far as
// needed; with no FILENAME the whole listing is read.
int dir_contents_file_exists_p(directory_contents *dir, const char *filename) {
  if (dir == nullptr || dir->dirfiles.ht_vec == nullptr) return 0;

  if (filename != nullptr) {
    if (*filename == '\0') return 1;
    const dirfile *df = find_dirfile(dir, filename);
    if (df != nullptr) return !df->impossible;
  }

  if (dir->dirstream == nullptr) return 0;

  for (;;) {
    dirent *d;
    do {
      errno = 0;
      d = readdir(dir->dirstream);
    } while (d == nullptr && errno == EINTR);
    if (d == nullptr) break;

    unsigned int len = strlen(d->d_name);
    auto *df = static_cast<dirfile *>(alloc_permanent(sizeof(dirfile)));
    uint64_t hash;
    df->name = strcache_add_len_hash(d->d_name, len, &hash);
    df->length = static_cast<short>(len);
    df->impossible = 0;
    // A real entry supersedes an earlier "impossible" note for the name.
    store_dirfile(dir, df, hash);
    if (filename != nullptr && streq(filename, d->d_name)) return 1;
  }

  if (errno != 0) fatal(NILF, "INTERNAL: readdir: %s\n", strerror(errno));
  --open_directories;
  closedir(dir->dirstream);
  dir->dirstream = nullptr;
  return 0;
}

// Split NAME at its last slash into a directory ("/" or "." when there is
// no other) and the part after it; calls FN with both.
template <typename Fn>
auto with_split_name(const char *name, Fn fn) {
  const char *dirend = strrchr(name, '/');
  if (dirend == nullptr) return fn(".", name);
  if (dirend == name) return fn("/", dirend + 1);
  // Runs for every name the implicit search tries: short directory names
  // are split off on the stack.
  const size_t len = dirend - name;
  char local[256];
  char *dirname = len < sizeof local ? local : xstrndup(name, len);
  if (dirname == local) {
    memcpy(local, name, len);
    local[len] = '\0';
  }
  auto result = fn(dirname, dirend + 1);
  if (dirname != local) free(dirname);
  return result;
}

void *open_dirstream(const char *directory_name) {
  directory *dir = find_directory(directory_name);
  if (dir->contents == nullptr || dir->contents->dirfiles.ht_vec == nullptr) return nullptr;
  dir_contents_file_exists_p(dir->contents, nullptr);
  auto *ds = static_cast<dirstream *>(xmalloc(sizeof(dirstream)));
  ds->contents = dir->contents;
  place_dirfiles(dir->contents);
  ds->dirfile_slot = dir->contents->dirfiles.ht_vec;
  return ds;
}

dirent *read_dirstream(void *stream) {
  static dirent *buf = nullptr;
  static unsigned int bufsz = 0;

  auto *ds = static_cast<dirstream *>(stream);
  hash_table &t = ds->contents->dirfiles;
  void **end = t.ht_vec + t.ht_size;
  while (ds->dirfile_slot < end) {
    auto *df = static_cast<dirfile *>(*ds->dirfile_slot++);
    if (HASH_VACANT(df) || df->impossible) continue;

    unsigned int need = offsetof(dirent, d_name) + df->length + 1;
    // glob() may look at fields of a whole record, so never hand out less.
    if (need < sizeof(dirent)) need = sizeof(dirent);
    if (need > bufsz) {
      bufsz = bufsz * 2 > need ? bufsz * 2 : need;
      buf = static_cast<dirent *>(xrealloc(buf, bufsz));
    }
    memset(buf, 0, offsetof(dirent, d_name));
    memcpy(buf->d_name, df->name, df->length + 1);
    return buf;
  }
  return nullptr;
}

void ansi_free(void *p) {
  if (p != nullptr) free(p);
}

int stat_for_glob(const char *name, struct stat *st) { return stat(name, st); }
int lstat_for_glob(const char *name, struct stat *st) { return lstat(name, st); }

// ---- wildcard matching over the listings ----
//
// glob() with the hooks above, asked for a pattern whose components after
// its plain directory part all have wildcards, reads each directory once
// through open_dirstream and matches every entry with fnmatch. The same
// walk done here gives the same names in the same order and opens the same
// directories in the same order, without glob's copies and its conversion
// of every name to wide characters. Patterns outside that shape go to glob.

// Whether the bytes of a pattern or name are single characters to fnmatch
// whatever they are: ASCII text in a locale whose multibyte characters
// never contain ASCII bytes.
bool bytes_are_characters() {
  static const int answer = [] {
    if (MB_CUR_MAX == 1) return 1;
    const char *codeset = nl_langinfo(CODESET);
    return codeset != nullptr && strcmp(codeset, "UTF-8") == 0 ? 1 : 0;
  }();
  return answer != 0;
}

bool ascii(const char *s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// fnmatch(pattern, name, FNM_PERIOD) for a pattern of plain characters,
// "*" and "?", on single-byte characters.
bool match_simple(const char *p, const char *pend, const char *n) {
  if (*n == '.' && *p != '.') return false;
  const char *star = nullptr, *resume = nullptr;
  while (*n != '\0') {
    if (p < pend && (*p == '?' || *p == *n)) {
      ++p;
      ++n;
    } else if (p < pend && *p == '*') {
      star = ++p;
      resume = n;
    } else if (star != nullptr) {
      p = star;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pend && *p == '*') ++p;
  return p == pend;
}

// A component of a pattern this walk takes: some "*" or "?", no other
// character glob treats specially, not starting with "." (so that "." and
// ".." never match).
bool simple_wildcard_component(std::string_view c) {
  if (c.empty() || c[0] == '.') return false;
  if (c.find_first_of("[\\") != std::string_view::npos) return false;
  return c.find_first_of("*?") != std::string_view::npos;
}

bool has_glob_magic(std::string_view s) { return s.find_first_of("*?[\\") != std::string_view::npos; }

// The entries of DIRECTORY matching PATTERN, as glob's search of one
// directory hands them over: in chunks of 64, 128, 256 ... entries taken
// in listing order, the last chunk first. With ONLY_DIRS, only the entries
// that are directories (following symbolic links). Each goes to OUT as
// PREFIX followed by the name.
void match_in_directory(std::string_view pattern, const std::string &directory, bool only_dirs,
                        std::string_view prefix, name_list &out) {
  auto *ds = static_cast<dirstream *>(open_dirstream(directory.c_str()));
  if (ds == nullptr) return;
  const std::string pat(pattern);
  const bool bytewise = bytes_are_characters() && ascii(pat.data(), pat.size());
  std::vector<const dirfile *> found;
  std::string full;
  const hash_table &t = ds->contents->dirfiles;
  for (unsigned long i = 0; i < t.ht_size; ++i) {
    const auto *df = static_cast<const dirfile *>(t.ht_vec[i]);
    if (HASH_VACANT(df) || df->impossible) continue;
    const bool match = bytewise && ascii(df->name, df->length)
                           ? match_simple(pat.data(), pat.data() + pat.size(), df->name)
                           : fnmatch(pat.c_str(), df->name, FNM_PERIOD) == 0;
    if (!match) continue;
    if (only_dirs) {
      struct stat st;
      full.assign(directory).append("/").append(df->name, df->length);
      if (stat(full.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    }
    found.push_back(df);
  }
  free(ds);

  // The chunks' bounds, from the last one back.
  std::vector<std::pair<size_t, size_t>> chunks;
  for (size_t start = 0, size = 64; start < found.size(); start += size, size *= 2)
    chunks.emplace_back(start, std::min(found.size(), start + size));
  for (auto c = chunks.rbegin(); c != chunks.rend(); ++c)
    for (size_t i = c->first; i < c->second; ++i)
      out.add(prefix, std::string_view(found[i]->name, static_cast<size_t>(found[i]->length)));
}

// What glob puts before the names it finds in DIRECTORY: nothing for the
// current directory of a pattern without a slash, and "/" is not doubled.
std::string prefix_of(const std::string &directory) { return directory == "/" ? "/" : directory + "/"; }

// glob(PATTERN) for the patterns described above; false for any other.
bool glob_simple(std::string_view pattern, bool only_dirs, name_list &out) {
  const size_t slash = pattern.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
  if (!simple_wildcard_component(last)) return false;
  if (slash == std::string_view::npos) {
    match_in_directory(last, ".", only_dirs, "", out);
    return true;
  }
  const std::string dirname(slash == 0 ? std::string_view("/") : pattern.substr(0, slash));
  if (!has_glob_magic(dirname)) {
    match_in_directory(last, dirname, only_dirs, prefix_of(dirname), out);
    return true;
  }
  name_list dirs;
  if (!glob_simple(dirname, true, dirs)) return false;
  for (size_t i = 0; i < dirs.size(); ++i) {
    const std::string d = dirs[i];
    match_in_directory(last, d, only_dirs, prefix_of(d), out);
  }
  return true;
}

void print_count(unsigned int n, const char *none) {
  if (n == 0)
    fputs(none, stdout);
  else
    printf("%u", n);
}

}  // namespace

void hash_init_directories() {
  // Once only: a second call must not lose the listings already read.
  if (directories_table.ht_vec != nullptr) return;
  hash_init(&directories_table, directories_size, directory_hash_1, directory_hash_2, directory_hash_cmp);
  hash_init(&directory_contents_table, directory_contents_size, directory_contents_hash_1,
            directory_contents_hash_2, directory_contents_hash_cmp);
}

int dir_file_exists_p(const char *dirname, const char *filename) {
  return dir_contents_file_exists_p(find_directory(dirname)->contents, filename);
}

int file_exists_p(const char *name) {
  if (ar_name(name)) return ar_member_date(name) != static_cast<time_t>(-1);
  return with_split_name(name, [](const char *d, const char *f) { return dir_file_exists_p(d, f); });
}

void file_impossible(const char *name) {
  with_split_name(name, [](const char *dname, const char *fname) {
    directory *dir = find_directory(dname);
    if (dir->contents == nullptr) {
      // Not entered in the contents table: it stands for no real directory.
      dir->contents = static_cast<directory_contents *>(xcalloc(sizeof(directory_contents)));
      ++missing_listings;
    }
    directory_contents *dc = dir->contents;
    if (dc->dirfiles.ht_vec == nullptr) init_dirfiles(dc);

    const size_t len = strlen(fname);
    const uint64_t hash = strong_hash(fname, len);
    unsigned long slot;
    dirfile *old = find_dirfile(dc, fname, hash, &slot);
    if (old != nullptr && old->impossible) return 0;  // recorded already

    // The name is never handed out again (listings skip impossible names),
    // so it needs no place in the string cache.
    auto *df = static_cast<dirfile *>(alloc_permanent(sizeof(dirfile) + len + 1));
    char *text = reinterpret_cast<char *>(df + 1);
    memcpy(text, fname, len + 1);
    df->name = text;
    df->length = static_cast<short>(len);
    df->impossible = 1;
    store_dirfile(dc, df, hash, old, slot);
    return 0;
  });
}

int file_impossible_p(const char *name) {
  return with_split_name(name, [](const char *dname, const char *fname) {
    directory_contents *dc = find_directory(dname)->contents;
    if (dc == nullptr || dc->dirfiles.ht_vec == nullptr) return 0;
    const dirfile *df = find_dirfile(dc, fname);
    return df == nullptr ? 0 : static_cast<int>(df->impossible);
  });
}

dir_probe probe_dir_entry(const char *name) {
  return with_split_name(name, [name](const char *dname, const char *fname) {
    dir_probe p{name, fname, nullptr, nullptr};
    directory_contents *dc = find_directory(dname)->contents;
    p.contents = dc;
    if (dc != nullptr && dc->dirfiles.ht_vec != nullptr) {
      p.entry = find_dirfile(dc, fname);
    }
    return p;
  });
}

dir_listing complete_listing(const char *dirname) {
  return listing_now(find_directory(dirname)->contents);
}

dir_listing listing_now(const void *contents) {
  auto *dc = static_cast<const directory_contents *>(contents);
  if (dc == nullptr || dc->dirfiles.ht_vec == nullptr) return {true, dc, 0};
  return {dc->dirstream == nullptr, dc, dc->entered_count};
}

unsigned long listings_of_missing_directories() { return missing_listings; }

std::string_view listing_entry(const dir_listing &l, unsigned int i) {
  const dirfile *df = static_cast<const directory_contents *>(l.contents)->entered[i];
  return {df->name, static_cast<size_t>(df->length)};
}

bool listing_entry_impossible(const dir_listing &l, unsigned int i) {
  return static_cast<const directory_contents *>(l.contents)->entered[i]->impossible != 0;
}

int probe_impossible(const dir_probe &p) {
  return p.entry != nullptr && static_cast<const dirfile *>(p.entry)->impossible;
}

int probe_exists(const dir_probe &p) {
  if (ar_name(p.name)) return file_exists_p(p.name);
  auto *dc = static_cast<directory_contents *>(p.contents);
  if (dc == nullptr || dc->dirfiles.ht_vec == nullptr) return 0;
  if (*p.base == '\0') return 1;
  if (p.entry != nullptr) return !static_cast<const dirfile *>(p.entry)->impossible;
  // Not among the entries read so far: the rest of the listing, if any.
  if (dc->dirstream == nullptr) return 0;
  return dir_contents_file_exists_p(dc, p.base);
}

bool dir_glob(const char *pattern, name_list &matches) {
  matches.clear();
  return glob_simple(pattern, false, matches);
}

const char *dir_name(const char *dir) { return find_directory(dir)->name; }

void dir_setup_glob(void *glob_block) {
  auto *gl = static_cast<glob_t *>(glob_block);
  gl->gl_opendir = open_dirstream;
  gl->gl_readdir = read_dirstream;
  gl->gl_closedir = ansi_free;
  gl->gl_stat = stat_for_glob;
  // glob() also checks names without wildcards through this one.
  gl->gl_lstat = lstat_for_glob;
}

void print_dir_data_base() {
  puts(_("\n# Directories\n"));

  unsigned int files = 0, impossible = 0;
  for (unsigned long i = 0; i < directories_table.ht_size; ++i) {
    auto *dir = static_cast<directory *>(directories_table.ht_vec[i]);
    if (HASH_VACANT(dir)) continue;
    directory_contents *dc = dir->contents;
    if (dc == nullptr) {
      printf(_("# %s: could not be stat'd.\n"), dir->name);
      continue;
    }
    if (dc->dirfiles.ht_vec == nullptr) {
      printf(_("# %s (device %ld, inode %ld): could not be opened.\n"), dir->name,
             static_cast<long>(dc->dev), static_cast<long>(dc->ino));
      continue;
    }
    unsigned int f = 0, im = 0;
    place_dirfiles(dc);
    for (unsigned long j = 0; j < dc->dirfiles.ht_size; ++j) {
      auto *df = static_cast<dirfile *>(dc->dirfiles.ht_vec[j]);
      if (HASH_VACANT(df)) continue;
      if (df->impossible)
        ++im;
      else
        ++f;
    }
    printf(_("# %s (device %ld, inode %ld): "), dir->name, static_cast<long>(dc->dev),
           static_cast<long>(dc->ino));
    print_count(f, _("No"));
    fputs(_(" files, "), stdout);
    print_count(im, _("no"));
    fputs(_(" impossibilities"), stdout);
    if (dc->dirstream == nullptr)
      puts(".");
    else
      puts(_(" so far."));
    files += f;
    impossible += im;
  }

  fputs("\n# ", stdout);
  print_count(files, _("No"));
  fputs(_(" files, "), stdout);
  print_count(impossible, _("no"));
  printf(_(" impossibilities in %lu directories.\n"), directories_table.ht_fill);
}
