// Prerequisite links and parsed name lists.
#pragma once

#include "make.h"

// One element of a list of names. Larger zero-filled elements whose first
// two fields have this layout (dep) are built by parse_file_seq too.
struct nameseq {
  nameseq *next;
  const char *name;
};

// A prerequisite link; also goal lists, makefile lists and also_make lists.
struct dep {
  dep *next;
  const char *name;  // until entered, or text awaiting secondary expansion
  const char *stem;  // static pattern stem
  struct file *file;
  unsigned char changed;
  unsigned int ignore_mtime : 1;  // order-only
  unsigned int staticpattern : 1;
  unsigned int need_2nd_expansion : 1;
  unsigned int dontcare : 1;
  unsigned int wait_here : 1;  // a .WAIT stood before it: start it after the earlier ones finished
  unsigned int extra : 1;      // from .EXTRA_PREREQS: in no automatic variable
};

// Options of parse_file_seq.
constexpr int parse_no_strip = 1;
constexpr int parse_no_archive = 2;
constexpr int parse_no_glob = 4;
constexpr int parse_exists = 8;
constexpr int parse_no_cache = 16;

enum make_word_type {
  w_bogus = 0, w_eol, w_static, w_variable, w_colon, w_dcolon, w_semicolon, w_varassign
};

// The name of a prerequisite: its own until entered, then its file's.
#define dep_name(d) ((d)->name == nullptr ? (d)->file->name : (d)->name)

inline dep *alloc_dep() { return static_cast<dep *>(xcalloc(sizeof(dep))); }
inline void free_dep(dep *d) { free(d); }
#define PARSE_FILE_SEQ(bufp, type, stopchar, prefix, flags) \
  reinterpret_cast<type *>(parse_file_seq((bufp), sizeof(type), (stopchar), (prefix), (flags)))

// ==== module: read
make_word_type get_next_mword(char *buffer, char *delim, char **startp, unsigned int *length);
