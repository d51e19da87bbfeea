// Directory search: building search lists from directive and variable
// texts, searching them, and the GPATH test.
#include <gtest/gtest.h>

#include "scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "dep.h"
#include "filedef.h"
#include "hash.h"
#include "make.h"
#include "variable.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class VpathSearch : public testing::Test {
 protected:
  void SetUp() override {
    strcache_init();
    init_hash_files();
    hash_init_directories();
    if (global_variable_set.table.ht_vec == nullptr) init_hash_global_variable_set();
    // The function table is filled once per process, while the calls above run again for the next
    // test.
    static bool functions_ready = false;
    if (!functions_ready) {
      hash_init_function_table();
      functions_ready = true;
    }
    current_variable_set_list = &global_setlist;
    // Drops the directive lists, then rebuilds from empty VPATH and GPATH, so that search paths
    // set by an earlier test do not leak into this one.
    construct_vpath_list(nullptr, nullptr);
    SetVar("VPATH", "");
    SetVar("GPATH", "");
    build_vpath_lists();

    root_ = scratch_directory();
  }
  void TearDown() override {
    construct_vpath_list(nullptr, nullptr);
    SetVar("VPATH", "");
    SetVar("GPATH", "");
    build_vpath_lists();
  }

  static void SetVar(const char *name, const std::string &value) {
    define_variable_in_set(name, strlen(name), value.c_str(), o_file, 0, nullptr, NILF);
  }
  // Takes its arguments by value because construct_vpath_list wants writable text.
  static void Add(std::string pattern, std::string dirs) { construct_vpath_list(pattern.data(), dirs.data()); }
  static std::string Dump() {
    CaptureStdout();
    print_vpath_data_base();
    return GetCapturedStdout();
  }
  // The directories of the first "vpath PATTERN " line of the dump.
  static std::string DirsOf(const std::string &pattern) {
    std::string out = Dump();
    // The blank at the end stops a pattern from matching a longer one that begins with it.
    std::string key = "vpath " + pattern + " ";
    size_t pos = out.find(key);
    if (pos == std::string::npos) return "<none>";
    pos += key.size();
    return out.substr(pos, out.find('\n', pos) - pos);
  }
  static std::string Search(const std::string &name) {
    const char *p = vpath_search(name.c_str(), nullptr, nullptr, nullptr);
    return p ? p : "<none>";
  }

  std::string Path(const std::string &rel) const { return root_ + "/" + rel; }
  std::string Mkdir(const std::string &rel) const {
    std::string p = Path(rel);
    EXPECT_EQ(mkdir(p.c_str(), 0755), 0) << p;
    return p;
  }
  // The temporary stream is closed at the end of the statement, so the file is on disk before a
  // search looks for it.
  void Touch(const std::string &rel) const { std::ofstream(Path(rel)) << "x"; }

  std::string root_;
};

TEST_F(VpathSearch, DirectoryTextIsSplitOnColonsAndBlanks) {
  std::string a = Mkdir("a"), b = Mkdir("b"), c = Mkdir("c");
  Add("%.x", "::  " + a + "  " + b + ":" + c + "::");
  EXPECT_EQ(DirsOf("%.x"), a + ":" + b + ":" + c);
}

TEST_F(VpathSearch, CurrentDirectoryEntriesAreDropped) {
  std::string a = Mkdir("a");
  Add("%.x", ". ./ " + a + " .");
  EXPECT_EQ(DirsOf("%.x"), a);

  // A directive left with no directory at all adds no list, so the dump still counts one, the list
  // for %.x.
  Add("%.y", " : . ./ :: ");
  EXPECT_EQ(DirsOf("%.y"), "<none>");
  EXPECT_NE(Dump().find("\n# 1 `vpath' search paths.\n"), std::string::npos);
}

// Of two trailing slashes one stays, and a lone slash is kept, since removing it would leave an
// empty name.
TEST_F(VpathSearch, OneTrailingSlashIsRemoved) {
  std::string a = Mkdir("a");
  Add("%.p", a + "/");
  EXPECT_EQ(DirsOf("%.p"), a);
  Add("%.q", a + "//");
  EXPECT_EQ(DirsOf("%.q"), a + "/");
  Add("%.r", "/");
  EXPECT_EQ(DirsOf("%.r"), "/");
}

TEST_F(VpathSearch, RootDirectoryIsSearchedAsSlashName) {
  // A pattern without a percent sign matches that exact name. The root directory must not yield a
  // doubled slash in the result.
  Add("tmp", "/");
  EXPECT_EQ(Search("tmp"), "/tmp");
}

TEST_F(VpathSearch, FindsFilesByPatternInDirectiveOrder) {
  std::string a = Mkdir("a"), b = Mkdir("b");
  Touch("a/one.c");
  Touch("b/one.c");
  Touch("b/two.c");
  Touch("b/two.h");
  Add("%.c", a);
  Add("%.c", b);
  build_vpath_lists();

  EXPECT_EQ(DirsOf("%.c"), a);  // the first directive read comes first
  EXPECT_EQ(Search("one.c"), a + "/one.c");
  EXPECT_EQ(Search("two.c"), b + "/two.c");
  EXPECT_EQ(Search("two.h"), "<none>");  // no list matches
  EXPECT_EQ(Search("three.c"), "<none>");

  // The slots start at 99 so that a write is noticeable. Both count from 0: two.c is found through
  // the second directive, in the first directory of its list.
  unsigned int vi = 99, pi = 99;
  EXPECT_STREQ(vpath_search("two.c", nullptr, &vi, &pi), (b + "/two.c").c_str());
  EXPECT_EQ(vi, 1u);
  EXPECT_EQ(pi, 0u);
}

// The whole name is appended to the search directory, giving src/sub/x.c. Subdirectories are not
// searched by themselves, so plain x.c is not found.
TEST_F(VpathSearch, NameWithDirectoryPart) {
  std::string src = Mkdir("src");
  Mkdir("src/sub");
  Touch("src/sub/x.c");
  Add("%.c", src);
  EXPECT_EQ(Search("sub/x.c"), src + "/sub/x.c");
  EXPECT_EQ(Search("x.c"), "<none>");
}

TEST_F(VpathSearch, AbsoluteNamesAreNeverSearched) {
  std::string a = Mkdir("a");
  Touch("a/f.c");
  Add("%", a);
  // Shows first that the pattern and directory do find f.c, so the failure for /f.c can come from
  // its leading slash alone.
  EXPECT_EQ(Search("f.c"), a + "/f.c");
  EXPECT_EQ(Search("/f.c"), "<none>");
}

TEST_F(VpathSearch, ResultAndTimeOfTheFoundFile) {
  std::string a = Mkdir("a");
  Touch("a/t.c");
  struct stat st;
  ASSERT_EQ(stat(Path("a/t.c").c_str(), &st), 0);
  Add("%.c", a);
  file_timestamp mtime = mtime_unknown;
  const char *p = vpath_search("t.c", &mtime, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(strcache_iscached(p));
  EXPECT_EQ(mtime, file_timestamp_cons(p, st.st_mtim.tv_sec, st.st_mtim.tv_nsec));

  // A missing file leaves the time slot alone.
  mtime = 12345;
  EXPECT_EQ(vpath_search("u.c", &mtime, nullptr, nullptr), nullptr);
  EXPECT_EQ(mtime, 12345u);
}

// A file record counts as existing even with nothing on disk, in which case the time slot stays
// unknown. The order matters: m.o is marked as a target first, which rejects the mere mention in d
// until that record is a target too.
TEST_F(VpathSearch, MentionedFilesCountUnlessTheNameIsATarget) {
  std::string d = Mkdir("d");
  Add("%.o", d);
  // Records only: no such files exist.
  file *mentioned = enter_file(strcache_add((d + "/m.o").c_str()));
  file_timestamp mtime = mtime_unknown;
  EXPECT_EQ(std::string(vpath_search("m.o", &mtime, nullptr, nullptr)), d + "/m.o");
  EXPECT_EQ(mtime, mtime_unknown);

  // A name that is itself a target is only satisfied by another target.
  enter_file(strcache_add("m.o"))->is_target = 1;
  EXPECT_EQ(Search("m.o"), "<none>");
  mentioned->is_target = 1;
  EXPECT_EQ(Search("m.o"), d + "/m.o");

  // Times given on the command line (-W) come from the record.
  file *w = enter_file(strcache_add((d + "/w.o").c_str()));
  w->last_mtime = mtime_new;
  mtime = mtime_unknown;
  EXPECT_NE(vpath_search("w.o", &mtime, nullptr, nullptr), nullptr);
  EXPECT_EQ(mtime, mtime_new);
}

TEST_F(VpathSearch, RemovingLists) {
  std::string a = Mkdir("a"), b = Mkdir("b");
  Add("%.c", a);
  Add("%.h", b);
  Add("%.c", b);
  std::string pat = "%.c";
  // A pattern with null directories removes both lists made for that pattern and leaves the
  // others; two nulls remove everything.
  construct_vpath_list(pat.data(), nullptr);
  EXPECT_EQ(DirsOf("%.c"), "<none>");
  EXPECT_EQ(DirsOf("%.h"), b);
  construct_vpath_list(nullptr, nullptr);
  EXPECT_NE(Dump().find("# No `vpath' search paths.\n"), std::string::npos);
}

TEST_F(VpathSearch, GeneralSearchPathComesAfterTheDirectives) {
  std::string a = Mkdir("a"), g = Mkdir("g");
  Touch("a/f.c");
  Touch("g/f.c");
  Touch("g/f.h");
  Add("%.c", a);
  // The blanks around the directory must not end up in the search path, as the dump checked below
  // shows.
  SetVar("VPATH", "  " + g + "  ");
  build_vpath_lists();
  SetVar("VPATH", "/nowhere");  // read once: later changes do not count

  EXPECT_EQ(Search("f.c"), a + "/f.c");
  EXPECT_EQ(Search("f.h"), g + "/f.h");
  unsigned int vi = 9, pi = 9;
  vpath_search("f.h", nullptr, &vi, &pi);
  // One directive list takes index 0, so the general path reports 1.
  EXPECT_EQ(vi, 1u);  // past every directive list

  std::string out = Dump();
  EXPECT_NE(out.find("\n# General (`VPATH' variable) search path:\n# " + g + "\n"), std::string::npos) << out;
}

TEST_F(VpathSearch, DumpFormat) {
  std::string a = Mkdir("a"), b = Mkdir("b");
  Add("%.c", a + ":" + b);
  build_vpath_lists();
  // The count is of lists, not directories: a and b together make one.
  EXPECT_EQ(Dump(),
            "\n# VPATH Search Paths\n\nvpath %.c " + a + ":" + b +
                "\n\n# 1 `vpath' search paths.\n\n# No general (`VPATH' variable) search path.\n");
}

TEST_F(VpathSearch, GpathMembership) {
  std::string a = Mkdir("a"), b = Mkdir("b");
  EXPECT_EQ(gpath_search(a.c_str(), a.size()), 0);
  SetVar("GPATH", a + " " + b);
  build_vpath_lists();
  std::string found = a + "/x.c";
  // The length marks off the directory part of the path. With a.size() it is exactly a, a GPATH
  // entry. One character less, or the full path with the file name, equals no entry, so a mere
  // prefix does not count.
  EXPECT_EQ(gpath_search(found.c_str(), a.size()), 1);
  EXPECT_EQ(gpath_search(found.c_str(), a.size() - 1), 0);
  EXPECT_EQ(gpath_search(found.c_str(), found.size()), 0);
  // GPATH is not a search path and not shown.
  EXPECT_EQ(Dump().find(a), std::string::npos);
}

}  // namespace
