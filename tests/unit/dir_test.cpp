// The directory cache: lazy listings, impossible names, glob() feeding and
// the database dump.
#include <gtest/gtest.h>

#include "scratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "hash.h"
#include "make.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Every test works in a fresh directory, since the cache never forgets.
class DirCache : public testing::Test {
 protected:
  void SetUp() override {
    strcache_init();
    hash_init_directories();
    root_ = scratch_directory();
  }
  std::string Path(const std::string &rel) const { return root_ + "/" + rel; }
  std::string Mkdir(const std::string &rel) const {
    std::string p = Path(rel);
    EXPECT_EQ(mkdir(p.c_str(), 0755), 0) << p;
    return p;
  }
  void Touch(const std::string &rel) const { std::ofstream(Path(rel)) << "x"; }

  // The dump line of one directory, or "" when it is not listed.
  static std::string DumpLine(const std::string &dir) {
    CaptureStdout();
    print_dir_data_base();
    std::string out = GetCapturedStdout();
    // The dump puts a space after the name when it goes on to the details and a colon when the
    // directory could not be used. Including that character keeps "d1" from matching the line for
    // "d10".
    std::string key = "# " + dir + " ";
    std::string key2 = "# " + dir + ":";
    size_t pos = out.find(key);
    if (pos == std::string::npos) pos = out.find(key2);
    if (pos == std::string::npos) return "";
    return out.substr(pos, out.find('\n', pos) - pos);
  }

  // The count includes ".", ".." and the descriptor of this very listing, so the number means
  // something only as a difference between two calls. It relies on Linux's /proc.
  static int OpenDescriptors() {
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    while (readdir(d) != nullptr) ++n;
    closedir(d);
    return n;
  }

  std::string root_;
};

TEST_F(DirCache, EntriesOfADirectory) {
  std::string sub = Mkdir("sub");
  Touch("sub/a.c");
  Touch("sub/b.c");

  EXPECT_EQ(dir_file_exists_p(sub.c_str(), "a.c"), 1);
  EXPECT_EQ(dir_file_exists_p(sub.c_str(), "b.c"), 1);
  // A miss can be answered only after the whole directory has been read, whereas a hit may stop as
  // soon as the name turns up.
  EXPECT_EQ(dir_file_exists_p(sub.c_str(), "c.c"), 0);
  // "." and ".." are entries like any other.
  EXPECT_EQ(dir_file_exists_p(sub.c_str(), "."), 1);
  EXPECT_EQ(dir_file_exists_p(sub.c_str(), ".."), 1);
  EXPECT_EQ(file_exists_p(Path("sub/a.c").c_str()), 1);
  EXPECT_EQ(file_exists_p(Path("sub/zz").c_str()), 0);
}

TEST_F(DirCache, EmptyNameAsksWhetherTheDirectoryIsReadable) {
  std::string sub = Mkdir("sub");
  // With an empty name the answer is about the directory itself: 1 if it can be read, 0 if it is
  // missing or not a directory.
  EXPECT_EQ(dir_file_exists_p(sub.c_str(), ""), 1);
  EXPECT_EQ(dir_file_exists_p(Path("missing").c_str(), ""), 0);
  EXPECT_EQ(dir_file_exists_p(Path("missing").c_str(), "x"), 0);

  // A plain file is stat'd fine but cannot be opened as a directory.
  Touch("plain");
  EXPECT_EQ(dir_file_exists_p(Path("plain").c_str(), ""), 0);
  // The dump keeps the two failures apart, although the lookups above return 0 for both.
  EXPECT_NE(DumpLine(Path("plain")).find("could not be opened."), std::string::npos);
  EXPECT_NE(DumpLine(Path("missing")).find(": could not be stat'd."), std::string::npos);
}

TEST_F(DirCache, FilesCreatedAfterAFullReadAreNotSeen) {
  std::string sub = Mkdir("sub");
  Touch("sub/old");
  EXPECT_EQ(dir_file_exists_p(sub.c_str(), "nothing"), 0);  // reads to the end
  Touch("sub/new");
  // The listing was already complete when "new" was created, and the directory is not read again,
  // so the answer stays 0 while "old" is still found.
  EXPECT_EQ(dir_file_exists_p(sub.c_str(), "new"), 0);
  EXPECT_EQ(dir_file_exists_p(sub.c_str(), "old"), 1);
}

TEST_F(DirCache, ImpossibleNames) {
  std::string sub = Mkdir("sub");
  Touch("sub/real.c");
  std::string x = Path("sub/x.c");

  // Nothing has been noted yet, and a name that merely does not exist is not impossible. After the
  // call below, the note makes both existence questions answer 0 and leaves other names in the
  // directory alone.
  EXPECT_EQ(file_impossible_p(x.c_str()), 0);
  file_impossible(x.c_str());
  EXPECT_EQ(file_impossible_p(x.c_str()), 1);
  EXPECT_EQ(dir_file_exists_p(sub.c_str(), "x.c"), 0);
  EXPECT_EQ(file_exists_p(x.c_str()), 0);
  EXPECT_EQ(dir_file_exists_p(sub.c_str(), "real.c"), 1);
  EXPECT_EQ(file_impossible_p(Path("sub/real.c").c_str()), 0);
}

TEST_F(DirCache, RealEntryReadLaterReplacesAnImpossibleOne) {
  std::string sub = Mkdir("sub");
  Touch("sub/x.c");
  std::string x = Path("sub/x.c");
  dir_name(sub.c_str());  // opened, nothing read yet
  file_impossible(x.c_str());
  // The note answers first, although x.c is on disk, because the listing has not yet been read
  // that far.
  EXPECT_EQ(dir_file_exists_p(sub.c_str(), "x.c"), 0);

  EXPECT_EQ(dir_file_exists_p(sub.c_str(), "other"), 0);  // the listing reaches x.c
  // The miss on "other" read the real x.c entry, which took the place of the note; both questions
  // now reflect the disk.
  EXPECT_EQ(dir_file_exists_p(sub.c_str(), "x.c"), 1);
  EXPECT_EQ(file_impossible_p(x.c_str()), 0);
}

TEST_F(DirCache, ImpossibleNameInAMissingDirectory) {
  std::string x = Path("nodir/x.c");
  // A note can be kept even for a directory that does not exist. It covers that one name: y.c in
  // the same directory is still not impossible.
  file_impossible(x.c_str());
  EXPECT_EQ(file_impossible_p(x.c_str()), 1);
  EXPECT_EQ(file_exists_p(x.c_str()), 0);
  EXPECT_EQ(file_impossible_p(Path("nodir/y.c").c_str()), 0);
}

// One probe answers what file_impossible_p and then file_exists_p would,
// whatever state the name and its directory are in.
TEST_F(DirCache, ProbeAnswersAsTheTwoQuestions) {
  std::string sub = Mkdir("sub");
  for (const char *f : {"a.c", "b.c", "c.c", "late.c"}) Touch(std::string("sub/") + f);
  dir_name(sub.c_str());  // opened, nothing read yet
  file_impossible(Path("sub/gone.y").c_str());
  file_impossible(Path("sub/late.c").c_str());  // the listing, once read, says otherwise
  file_impossible(Path("nodir/x.c").c_str());

  // The order of the rows matters. "sub/none.c" forces the full read that lets the real late.c
  // replace its note, so "sub/late.c" has to come after it; asked earlier, the note could still
  // win.
  struct { const char *rel; int impossible, exists; } cases[] = {
      {"sub/a.c", 0, 1},       // found by reading the listing further
      {"sub/a.c", 0, 1},       // then from what was read
      {"sub/gone.y", 1, 0},    // recorded impossible
      {"sub/none.c", 0, 0},    // not there: the whole listing read
      {"sub/late.c", 0, 1},    // a real entry superseded the note
      {"nodir/x.c", 1, 0},     // impossible in a missing directory
      {"nodir/y.c", 0, 0},
      {"nosuch/z.c", 0, 0},
      {"sub/", 0, 1},          // empty base: the directory is readable
  };
  for (const auto &c : cases) {
    std::string name = Path(c.rel);
    // The probe runs before the two older questions, so it meets the cache in its current state
    // instead of one they have already advanced.
    const dir_probe p = probe_dir_entry(name.c_str());
    const int impossible = probe_impossible(p);
    const int exists = probe_exists(p);
    EXPECT_EQ(impossible, c.impossible) << c.rel;
    EXPECT_EQ(exists, c.exists) << c.rel;
    EXPECT_EQ(file_impossible_p(name.c_str()), impossible) << c.rel;
    EXPECT_EQ(file_exists_p(name.c_str()), exists) << c.rel;
  }
}

TEST_F(DirCache, NamesSplitAtTheLastSlash) {
  // A leading slash alone means the root directory.
  EXPECT_EQ(file_exists_p("/tmp"), 1);
  EXPECT_EQ(file_exists_p("/no-such-entry-in-root"), 0);
  EXPECT_STREQ(dir_name("/"), "/");

  Mkdir("a");
  Mkdir("a/b");
  Touch("a/b/c");
  EXPECT_EQ(file_exists_p(Path("a/b/c").c_str()), 1);
  EXPECT_EQ(file_exists_p(Path("a/b").c_str()), 1);
  // c lies in a/b, so looking it up directly under a must fail; just the part after the last slash
  // is searched for.
  EXPECT_EQ(file_exists_p(Path("a/c").c_str()), 0);
}

TEST_F(DirCache, DirNameIsCachedAndStable) {
  std::string sub = Mkdir("sub");
  const char *n1 = dir_name(sub.c_str());
  // The copy has equal text at another address, so matching results show that the lookup goes by
  // content. The returned pointer is the string cache's own, which lets callers compare names by
  // pointer.
  std::string copy = sub;
  const char *n2 = dir_name(copy.c_str());
  EXPECT_EQ(n1, n2);
  EXPECT_EQ(n1, strcache_add(sub.c_str()));
}

TEST_F(DirCache, TwoNamesOfOneDirectoryShareTheListing) {
  std::string sub = Mkdir("sub");
  std::string link = Path("link");
  ASSERT_EQ(symlink(sub.c_str(), link.c_str()), 0);
  // The note is made through the real path and read back through the symbolic link, so both names
  // have to lead to the same cached contents.
  file_impossible((sub + "/ghost").c_str());
  EXPECT_EQ(file_impossible_p((link + "/ghost").c_str()), 1);
}

TEST_F(DirCache, DumpCountsFilesAndImpossibilities) {
  std::string sub = Mkdir("sub");
  Touch("sub/a");
  Touch("sub/b");
  file_impossible((sub + "/imp").c_str());
  // Looking for a missing name reads the directory to its end, which makes the counts final. The
  // miss itself is not counted; only the name passed to file_impossible is.
  dir_file_exists_p(sub.c_str(), "zzz");
  std::string line = DumpLine(sub);
  // a, b, "." and ".."
  EXPECT_NE(line.find("): 4 files, 1 impossibilities."), std::string::npos) << line;
  EXPECT_NE(line.find("(device "), std::string::npos) << line;

  std::string empty = Mkdir("empty");
  dir_file_exists_p(empty.c_str(), "zzz");
  line = DumpLine(empty);
  EXPECT_NE(line.find("): 2 files, no impossibilities."), std::string::npos) << line;

  CaptureStdout();
  print_dir_data_base();
  std::string out = GetCapturedStdout();
  // Searching backwards from position 0 can match only at the very start, so this checks how the
  // dump begins.
  EXPECT_EQ(out.rfind("\n# Directories\n\n", 0), 0u) << out;
  EXPECT_NE(out.find(" impossibilities in "), std::string::npos);
  EXPECT_EQ(out.back(), '\n');
  EXPECT_NE(out.find(" directories.\n"), std::string::npos);
}

TEST_F(DirCache, PartlyReadListingIsShownSoFar) {
  std::string sub = Mkdir("sub");
  // Six files exist, but dir_name opens the directory without reading it, so the dump must report
  // none of them and end in "so far".
  for (const char *n : {"a", "b", "c", "d", "e", "f"}) Touch(std::string("sub/") + n);
  dir_name(sub.c_str());
  std::string line = DumpLine(sub);
  // Opened, nothing read: the stream stays open.
  EXPECT_NE(line.find("No files, no impossibilities so far."), std::string::npos) << line;
}

TEST_F(DirCache, AtMostNineStreamsStayOpen) {
  int before = OpenDescriptors();
  std::vector<std::string> dirs;
  for (int i = 0; i < 12; ++i) {
    dirs.push_back(Mkdir("d" + std::to_string(i)));
    // The file has to exist before dir_name, because a directory opened at the limit is read at
    // once and would miss anything created later.
    Touch("d" + std::to_string(i) + "/f");
    dir_name(dirs.back().c_str());
    EXPECT_LE(OpenDescriptors() - before, 9) << i;
  }
  // The ones opened at the limit were read completely at once.
  int complete = 0;
  for (const std::string &d : dirs)
    if (DumpLine(d).find(" so far.") == std::string::npos) ++complete;
  // Twelve directories with at most nine open streams leave at least three that had to be read in
  // full. Streams still open from earlier tests can only raise that number, hence the lower bound.
  EXPECT_GE(complete, 3);
  // Every listing still answers correctly.
  for (const std::string &d : dirs) {
    EXPECT_EQ(dir_file_exists_p(d.c_str(), "f"), 1) << d;
    EXPECT_EQ(dir_file_exists_p(d.c_str(), "g"), 0) << d;
  }
  // The misses on "g" read each listing to its end, which closes its stream, so no descriptor
  // opened here may remain.
  EXPECT_LE(OpenDescriptors() - before, 0);
}

TEST_F(DirCache, GlobReadsTheCachedListing) {
  std::string sub = Mkdir("sub");
  Touch("sub/a.c");
  Touch("sub/b.c");
  Touch("sub/c.h");
  // The impossible name fits the pattern too, so its absence from the results shows that notes are
  // not passed to glob as entries.
  file_impossible((sub + "/ghost.c").c_str());

  glob_t gl{};
  // GLOB_ALTDIRFUNC makes glob use the directory functions stored in the structure, so they must
  // be set before the call. The paths are copied out before globfree releases them.
  dir_setup_glob(&gl);
  std::string pattern = sub + "/*.c";
  ASSERT_EQ(glob(pattern.c_str(), GLOB_ALTDIRFUNC, nullptr, &gl), 0);
  std::vector<std::string> got(gl.gl_pathv, gl.gl_pathv + gl.gl_pathc);
  globfree(&gl);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{sub + "/a.c", sub + "/b.c"}));

  // A file created after the listing was read stays invisible to glob too.
  Touch("sub/late.c");
  glob_t gl2{};
  dir_setup_glob(&gl2);
  ASSERT_EQ(glob(pattern.c_str(), GLOB_ALTDIRFUNC, nullptr, &gl2), 0);
  // The first glob read the listing to its end, so the count stays at two although three .c files
  // are now on disk.
  EXPECT_EQ(gl2.gl_pathc, 2u);
  globfree(&gl2);

  glob_t gl3{};
  dir_setup_glob(&gl3);
  std::string none = Path("missing/*.c");
  // A missing directory gives the ordinary no-match result rather than a read error.
  EXPECT_EQ(glob(none.c_str(), GLOB_ALTDIRFUNC, nullptr, &gl3), GLOB_NOMATCH);
  globfree(&gl3);
}

TEST_F(DirCache, GlobHandlesLongNames) {
  std::string sub = Mkdir("sub");
  // A 200-character name must reach glob whole, with the short one next to it intact. "*" skips
  // "." and "..", which leaves two results, and the long name sorts first because "n" comes before
  // "s".
  std::string longname(200, 'n');
  Touch("sub/" + longname);
  Touch("sub/s");
  glob_t gl{};
  dir_setup_glob(&gl);
  std::string pattern = sub + "/*";
  ASSERT_EQ(glob(pattern.c_str(), GLOB_ALTDIRFUNC, nullptr, &gl), 0);
  std::vector<std::string> got(gl.gl_pathv, gl.gl_pathv + gl.gl_pathc);
  globfree(&gl);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{sub + "/" + longname, sub + "/s"}));
}

}  // namespace
