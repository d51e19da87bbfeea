// Directory search: the lists of `vpath' directives, the general search
// path of VPATH, and the GPATH directories whose files are rebuilt in place.
#include <cctype>
#include <initializer_list>

#include "make.h"
#include "dep.h"
#include "filedef.h"
#include "variable.h"

namespace {

struct vpath {
  vpath *next;
  const char *pattern;      // cached; "%" for the VPATH and GPATH lists
  const char *percent;      // into pattern, or null
  unsigned int patlen;
  const char **searchpath;  // null-terminated, names as dir_name gives them
  unsigned int maxlen;      // longest directory name
};

vpath *vpaths = nullptr;
vpath *general_vpath = nullptr;
vpath *gpaths = nullptr;

constexpr char path_separator = ':';

bool is_separator(char c) { return c == path_separator || ISBLANK(c); }

void free_vpath(vpath *v) {
  free(v->searchpath);
  free(v);
}

void remove_vpaths(const char *pattern, const char *percent) {
  vpath *last = nullptr;
  vpath *v = vpaths;
  while (v != nullptr) {
    vpath *next = v->next;
    bool same_percent = (percent == nullptr && v->percent == nullptr) ||
                        (percent != nullptr && v->percent != nullptr &&
                         percent - pattern == v->percent - v->pattern);
    if (pattern == nullptr || (same_percent && streq(pattern, v->pattern))) {
      if (last == nullptr)
        vpaths = next;
      else
        last->next = next;
      free_vpath(v);
    } else {
      last = v;
    }
    v = next;
  }
}

// Split DIRPATH into directory names; null when it names none.
const char **split_search_path(const char *dirpath, unsigned int *maxlenp) {
  while (is_separator(*dirpath)) ++dirpath;

  // An upper bound of the entries, plus room for the terminator.
  unsigned int maxelem = 2;
  for (const char *p = dirpath; *p != '\0'; ++p)
    if (*p == path_separator || ISBLANK(p[1])) ++maxelem;

  auto **path = static_cast<const char **>(xmalloc(maxelem * sizeof(const char *)));
  unsigned int elem = 0, maxlen = 0;
  const char *p = dirpath;
  while (*p != '\0') {
    const char *v = p;
    while (*p != '\0' && !is_separator(*p)) ++p;
    unsigned int len = p - v;
    // "dir/" means "dir", but "/" stays the root.
    if (len > 1 && p[-1] == '/') --len;
    // The current directory is always searched first anyway.
    if (len > 1 || *v != '.') {
      path[elem++] = dir_name(strcache_add_len(v, len));
      if (len > maxlen) maxlen = len;
    }
    while (is_separator(*p)) ++p;
  }

  if (elem == 0) {
    free(path);
    return nullptr;
  }
  path[elem] = nullptr;
  if (elem < maxelem - 1)
    path = static_cast<const char **>(xrealloc(path, (elem + 1) * sizeof(const char *)));
  *maxlenp = maxlen;
  return path;
}

// The list made from the expansion of EXPR, kept apart from the directive
// lists; null when the expansion is empty.
vpath *list_from_variable(const char *expr) {
  int save = warn_undefined_variables_flag;
  warn_undefined_variables_flag = 0;
  char *p = variable_expand(expr);
  warn_undefined_variables_flag = save;
  if (*p == '\0') return nullptr;

  vpath *saved = vpaths;
  vpaths = nullptr;
  char pattern[] = "%";
  construct_vpath_list(pattern, p);
  vpath *result = vpaths;
  vpaths = saved;
  return result;
}

const char *selective_vpath_search(vpath *path, const char *file, file_timestamp *mtime_ptr,
                                   unsigned int *path_index) {
  // A target name may only be satisfied by another target, not by a file
  // that some rule merely mentions.
  struct file *f = lookup_file(file);
  bool not_target = f == nullptr || !f->is_target;

  const char *slash = strrchr(file, '/');
  unsigned int dirlen = slash ? slash - file : 0;
  const char *filename = slash ? slash + 1 : file;
  unsigned int flen = strlen(filename);

  char *name = static_cast<char *>(xmalloc(path->maxlen + 1 + dirlen + 1 + flen + 1));
  const char *result = nullptr;
  for (unsigned int i = 0; path->searchpath[i] != nullptr; ++i) {
    const char *dir = path->searchpath[i];
    unsigned int vlen = strlen(dir);
    char *p = name;
    memcpy(p, dir, vlen);
    p += vlen;
    if (dirlen > 0) {
      *p++ = '/';
      memcpy(p, file, dirlen);
      p += dirlen;
    }
    if (p != name && p[-1] != '/') *p++ = '/';
    char *base = p;
    memcpy(base, filename, flen + 1);

    bool exists = false;
    f = lookup_file(name);
    if (f != nullptr) {
      exists = not_target || f->is_target;
      if (exists && mtime_ptr != nullptr &&
          (f->last_mtime == mtime_old || f->last_mtime == mtime_new)) {
        *mtime_ptr = f->last_mtime;
        mtime_ptr = nullptr;
      }
    }

    if (!exists) {
      // The directory the candidate lies in: all before its base name, less
      // the separating slash unless that slash is the root.
      char *cut = base - 1 > name ? base - 1 : base;
      char saved = *cut;
      *cut = '\0';
      bool in_cache = dir_file_exists_p(name, filename) != 0;
      *cut = saved;
      if (in_cache) {
        // The cache may be stale: make sure the file is really there.
        struct stat st;
        int r;
        while ((r = stat(name, &st)) < 0 && errno == EINTR) {
        }
        if (r != 0) continue;
        exists = true;
        if (mtime_ptr != nullptr) {
          *mtime_ptr = file_timestamp_cons(name, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
          mtime_ptr = nullptr;
        }
      }
    }

    if (exists) {
      if (mtime_ptr != nullptr) *mtime_ptr = mtime_unknown;
      if (path_index != nullptr) *path_index = i;
      result = strcache_add(name);
      break;
    }
  }
  free(name);
  return result;
}

void print_searchpath(const char **searchpath) {
  for (unsigned int i = 0; searchpath[i] != nullptr; ++i)
    printf("%s%c", searchpath[i], searchpath[i + 1] == nullptr ? '\n' : path_separator);
}

}  // namespace

void construct_vpath_list(char *pattern, char *dirpath) {
  char *percent = pattern != nullptr ? find_percent(pattern) : nullptr;

  if (dirpath == nullptr) {
    remove_vpaths(pattern, percent);
    return;
  }
  if (pattern == nullptr) return;

  unsigned int maxlen = 0;
  const char **searchpath = split_search_path(dirpath, &maxlen);
  if (searchpath == nullptr) return;

  auto *v = static_cast<vpath *>(xmalloc(sizeof(vpath)));
  v->pattern = strcache_add(pattern);
  v->patlen = strlen(pattern);
  v->percent = percent != nullptr ? v->pattern + (percent - pattern) : nullptr;
  v->searchpath = searchpath;
  v->maxlen = maxlen;
  v->next = vpaths;
  vpaths = v;
}

void build_vpath_lists() {
  // Directives were pushed on the front: turn them back into reading order.
  vpath *reversed = nullptr;
  while (vpaths != nullptr) {
    vpath *next = vpaths->next;
    vpaths->next = reversed;
    reversed = vpaths;
    vpaths = next;
  }
  vpaths = reversed;

  for (vpath *old : {general_vpath, gpaths})
    if (old != nullptr) free_vpath(old);
  general_vpath = list_from_variable("$(strip $(VPATH))");
  gpaths = list_from_variable("$(strip $(GPATH))");
}

int gpath_search(const char *file, unsigned int len) {
  if (gpaths == nullptr || len > gpaths->maxlen) return 0;
  for (const char **gp = gpaths->searchpath; *gp != nullptr; ++gp)
    if (strneq(*gp, file, len) && (*gp)[len] == '\0') return 1;
  return 0;
}

int vpath_in_use() { return vpaths != nullptr || general_vpath != nullptr; }

const char *vpath_search(const char *file, file_timestamp *mtime_ptr, unsigned int *vpath_index,
                         unsigned int *path_index) {
  if (file[0] == '/' || (vpaths == nullptr && general_vpath == nullptr)) return nullptr;

  if (vpath_index != nullptr) {
    *vpath_index = 0;
    *path_index = 0;
  }
  for (vpath *v = vpaths; v != nullptr; v = v->next) {
    if (pattern_matches(v->pattern, v->percent, file)) {
      const char *p = selective_vpath_search(v, file, mtime_ptr, path_index);
      if (p != nullptr) return p;
    }
    if (vpath_index != nullptr) ++*vpath_index;
  }
  if (general_vpath != nullptr) return selective_vpath_search(general_vpath, file, mtime_ptr, path_index);
  return nullptr;
}

void print_vpath_data_base() {
  puts(_("\n# VPATH Search Paths\n"));

  unsigned int nvpaths = 0;
  for (vpath *v = vpaths; v != nullptr; v = v->next) {
    ++nvpaths;
    printf("vpath %s ", v->pattern);
    print_searchpath(v->searchpath);
  }
  if (vpaths == nullptr)
    puts(_("# No `vpath' search paths."));
  else
    printf(_("\n# %u `vpath' search paths.\n"), nvpaths);

  if (general_vpath == nullptr) {
    puts(_("\n# No general (`VPATH' variable) search path."));
  } else {
    fputs(_("\n# General (`VPATH' variable) search path:\n# "), stdout);
    print_searchpath(general_vpath->searchpath);
  }
}
