/*
 * Checks reading, matching, touching and globbing of `ar` archives, mostly against files whose
 * bytes are built right here. Archive and Header lay out the bytes, Write stores them in the
 * scratch directory, and ar_scan reports what it finds to a callback, usually Collect, which
 * gathers the members in a vector for checking. The Ar fixture is enough for scanning and
 * globbing; ArFiles adds the file and directory tables that member dates consult. Expected offsets
 * follow from the 8-byte magic, the 60-byte headers and the padding to even positions.
 */
#include <gtest/gtest.h>

#include "scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dep.h"
#include "filedef.h"
#include "hash.h"
#include "make.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

struct Member {
  std::string name;  // as stored in the 16-byte field
  std::string data;
  long date = 1000000000;
  int uid = 1000, gid = 100, mode = 0644;
};

// The columns 16+12+6+6+8+10 make 58 bytes, and the backquote and newline bring the header to 60,
// with one byte of buf left for the terminator. A value wider than its column would push the later
// fields along and lose the trailer, so callers must keep within the widths. The mode is written
// in octal, the other numbers in decimal.
std::string Header(const std::string &name, long date, int uid, int gid, int mode, size_t size) {
  char buf[61];
  snprintf(buf, sizeof buf, "%-16s%-12ld%-6d%-6d%-8o%-10zu`\n", name.c_str(), date, uid, gid, mode, size);
  return std::string(buf, 60);
}

std::string Archive(const std::vector<Member> &members) {
  std::string out = "!<arch>\n";
  for (const Member &m : members) {
    out += Header(m.name, m.date, m.uid, m.gid, m.mode, m.data.size());
    out += m.data;
    // Magic and headers have even lengths, so the parity here is that of the data. The header
    // keeps the unpadded size: three bytes of data record size 3 but put the next header 64 bytes
    // further on.
    if (out.size() % 2)
      out += '\n';
  }
  return out;
}

// A scratch directory per test.
class Ar : public testing::Test {
 protected:
  void SetUp() override {
    strcache_init();
    dir_ = scratch_directory();
    // The expected messages start with "make: ", which comes from this global. TearDown puts the
    // old pointer back for the other suites.
    saved_program_ = program;
    program = "make";
  }
  void TearDown() override {
    program = saved_program_;
  }
  std::string Write(const std::string &name, const std::string &bytes) {
    std::string path = dir_ + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before any caller opens the path. Writing to a name a second time replaces the contents.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string dir_;
  const char *saved_program_ = nullptr;
};

// One callback invocation of ar_scan, with the arguments kept in the order Collect receives them.
struct Seen {
  std::string name;
  int truncated;
  long hdrpos, datapos, size, date;
  int uid, gid, mode;
};

long Collect(int, const char *mem, int truncated, long hdrpos, long datapos, long size, long date, int uid, int gid,
             int mode, const void *arg) {
  // The scan hands its argument through as a const pointer, so the cast is needed to fill the
  // vector; arg has to point to a std::vector<Seen>. The member name is copied into a std::string
  // and need not outlive the call. Returning 0 lets the scan go on.
  auto *seen = static_cast<std::vector<Seen> *>(const_cast<void *>(arg));
  seen->push_back({mem, truncated, hdrpos, datapos, size, date, uid, gid, mode});
  return 0;
}

// A member reference needs a non-empty archive name, a non-empty member name and a closing
// parenthesis as its last character. "a(b)c" fails on the last of these, "(foo.o)" on the first.
TEST(ArNames, Recognition) {
  struct {
    const char *name;
    int is_member;
  } cases[] = {
      {"libx.a(foo.o)", 1}, {"libx.a()", 0}, {"(foo.o)", 0}, {"a(b)c", 0},
      {"plain", 0},         {"a(b)", 1},     {"lib.a(dir/x.o)", 1}, {"lib.a(x", 0},
  };
  for (auto c : cases)
    EXPECT_EQ(ar_name(c.name), c.is_member) << c.name;
}

TEST(ArNames, NestedParenthesesAreFatal) {
  const char *saved = program;
  program = "make";
  CaptureStderr();
  // The fatal error arrives as a make_exit exception, so the test can look at the exit status and
  // go on. Falling through to ADD_FAILURE means that ar_name returned normally.
  try {
    ar_name("lib.a((entry))");
    ADD_FAILURE() << "no fatal error";
  } catch (const make_exit &e) {
    EXPECT_EQ(e.status, 2);
  }
  EXPECT_EQ(GetCapturedStderr(), "make: *** attempt to use unsupported feature: `lib.a((entry))'.  Stop.\n");
  program = saved;
}

TEST(ArNames, Parse) {
  char *arname;
  char *memname;
  ar_parse_name("dir/libx.a(sub/foo.o)", &arname, &memname);
  EXPECT_STREQ(arname, "dir/libx.a");
  EXPECT_STREQ(memname, "sub/foo.o");
  // Both pointers lie in one block, the member name after the archive name. That is why arname
  // alone is freed, and memname must not be used afterwards.
  EXPECT_GT(memname, arname);
  EXPECT_LT(memname, arname + strlen("dir/libx.a(sub/foo.o)"));
  free(arname);
}

// With truncated set, a stored name may be a cut-off start of the written one: "averyverylongna"
// matches "averyverylongname.o" with 1 but not with 0. The directory part of the written name is
// ignored. A stored name that goes on past the written one, as "foo.obj" does for "foo.o", is no
// match.
TEST(ArNames, Equal) {
  struct {
    const char *written, *stored;
    int truncated, equal;
  } cases[] = {
      {"foo.o", "foo.o", 1, 1},
      {"dir/foo.o", "foo.o", 0, 1},
      {"foo.o", "bar.o", 1, 0},
      {"averyverylongname.o", "averyverylongna", 1, 1},
      {"averyverylongname.o", "averyverylongna", 0, 0},
      {"averyverylongname.o", "averyverylongname.o", 0, 1},
      {"foo.o", "foo.obj", 1, 0},
  };
  for (auto c : cases)
    EXPECT_EQ(ar_name_equal(c.written, c.stored, c.truncated), c.equal) << c.written << " vs " << c.stored;
}

TEST_F(Ar, ScanReadsEveryHeader) {
  std::string path = Write("lib.a", Archive({{"odd.o/", "abc", 1234567890, 7, 8, 0600},
                                             {"even.o/", "abcd", 42, 0, 0, 0755},
                                             {"bare.o", "", 5}}));
  std::vector<Seen> seen;
  EXPECT_EQ(ar_scan(path.c_str(), Collect, &seen), 0);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].name, "odd.o");
  EXPECT_EQ(seen[0].truncated, 1);
  EXPECT_EQ(seen[0].hdrpos, 8);
  EXPECT_EQ(seen[0].datapos, 68);
  EXPECT_EQ(seen[0].size, 3);
  EXPECT_EQ(seen[0].date, 1234567890);
  EXPECT_EQ(seen[0].uid, 7);
  EXPECT_EQ(seen[0].gid, 8);
  EXPECT_EQ(seen[0].mode, 0600);
  // Odd-sized data is padded to an even offset.
  EXPECT_EQ(seen[1].name, "even.o");
  // The first member has its header at 8 and data at 68; three bytes end at 71 and the pad byte
  // makes 72. The second then runs 72 + 60 + 4, which puts the third header at 136.
  EXPECT_EQ(seen[1].hdrpos, 72);
  EXPECT_EQ(seen[1].mode, 0755);
  EXPECT_EQ(seen[2].name, "bare.o");
  EXPECT_EQ(seen[2].hdrpos, 136);
  EXPECT_EQ(seen[2].size, 0);
}

TEST_F(Ar, ScanLongNameTable) {
  // Each entry ends in "/\n", and a member called "/N" takes its name from byte N of this table.
  // The first entry is 20 characters plus those two, so the second begins at 22.
  const std::string table = "a_twenty_char_name.o/\nanother_long_member.o/\n";
  std::string path = Write("lib.a", Archive({{"short.o/", "x", 10},
                                             {"//", table},
                                             {"/0", "data1", 20},
                                             {"/22", "data22", 30},
                                             {"late.o/", "", 40}}));
  std::vector<Seen> seen;
  EXPECT_EQ(ar_scan(path.c_str(), Collect, &seen), 0);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].name, "short.o");
  EXPECT_EQ(seen[0].truncated, 1);
  EXPECT_EQ(seen[1].truncated, 1);  // the table itself
  EXPECT_EQ(seen[2].name, "a_twenty_char_name.o");
  EXPECT_EQ(seen[2].truncated, 0);
  EXPECT_EQ(seen[3].name, "another_long_member.o");
  EXPECT_EQ(seen[4].name, "late.o");
  EXPECT_EQ(seen[4].truncated, 0);  // stays cleared once a long name was seen
}

TEST_F(Ar, ScanEmbeddedLongName) {
  // "#1/20" says that the first 20 bytes of the data are the name, so this string must stay
  // exactly 20 characters long or the header has to change with it.
  std::string name = "embedded_long_name.o";
  std::string path = Write("lib.a", Archive({{"#1/20", name + "payload", 77}}));
  std::vector<Seen> seen;
  EXPECT_EQ(ar_scan(path.c_str(), Collect, &seen), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].name, name);
  EXPECT_EQ(seen[0].truncated, 0);
  EXPECT_EQ(seen[0].date, 77);
}

TEST_F(Ar, ScanFailures) {
  std::vector<Seen> seen;
  EXPECT_EQ(ar_scan((dir_ + "/missing.a").c_str(), Collect, &seen), -1);
  EXPECT_EQ(ar_scan(Write("bad.a", "!<arkh>\nxxxxxxxxxxxxxxxxxxxxxx").c_str(), Collect, &seen), -2);
  EXPECT_EQ(ar_scan(Write("short.a", "!<ar").c_str(), Collect, &seen), -2);
  std::string good = Archive({{"a.o/", "zz"}});
  std::string badfmag = good;
  // Byte 58 of the header, after the 8 bytes of magic, is the first of the two trailer characters.
  badfmag[8 + 58] = 'X';
  EXPECT_EQ(ar_scan(Write("fmag.a", badfmag).c_str(), Collect, &seen), -2);
  EXPECT_EQ(ar_scan(Write("cut.a", good + "partial header").c_str(), Collect, &seen), -2);
  // The cut archive has a complete member ahead of its broken header, so earlier scans may have
  // left entries behind. The check for an empty archive needs a clean vector.
  seen.clear();
  EXPECT_EQ(ar_scan(Write("empty.a", "!<arch>\n").c_str(), Collect, &seen), 0);
  EXPECT_TRUE(seen.empty());
}

TEST_F(Ar, ScanStopsWithTheCallbacksValue) {
  std::string path = Write("lib.a", Archive({{"a.o/", "1"}, {"b.o/", "2"}, {"c.o/", "3"}}));
  long calls = 0;
  // A non-zero callback result ends the scan and becomes the result of ar_scan. Here "b.o" returns
  // 99 on the second call, so "c.o" is not visited and the count stays at 2.
  long r = ar_scan(
      path.c_str(),
      [](int, const char *mem, int, long, long, long, long, int, int, int, const void *arg) -> long {
        ++*static_cast<long *>(const_cast<void *>(arg));
        return strcmp(mem, "b.o") == 0 ? 99 : 0;
      },
      &calls);
  EXPECT_EQ(r, 99);
  EXPECT_EQ(calls, 2);
}

class ArFiles : public Ar {
 protected:
  void SetUp() override {
    Ar::SetUp();
    // Member dates consult the file table and the directory cache; other
    // suites may have set up one of them without the other.
    static bool tables_ready = false;
    // The tables belong to the whole process, so the static flag sets them up for the first test
    // of this fixture and leaves them alone for later ones.
    if (!tables_ready) {
      if (files.ht_vec == nullptr)
        init_hash_files();
      hash_init_directories();
      tables_ready = true;
    }
  }
};

TEST_F(ArFiles, MemberDate) {
  std::string path = Write("lib.a", Archive({{"a.o/", "1", 111},
                                             {"//", "averyveryverylongname.o/\n"},
                                             {"/0", "2", 222}}));
  struct {
    std::string member;
    // The date comes from the member's header, and -1 stands for a member that is not found. The
    // last two checks expect the same -1 for a missing archive and for a file that is no archive.
    time_t date;
  } cases[] = {{"a.o", 111}, {"sub/a.o", 111}, {"averyveryverylongname.o", 222}, {"nothere.o", -1}};
  for (auto &c : cases)
    EXPECT_EQ(ar_member_date((path + "(" + c.member + ")").c_str()), c.date) << c.member;
  EXPECT_EQ(ar_member_date((dir_ + "/none.a(a.o)").c_str()), -1);
  EXPECT_EQ(ar_member_date((Write("junk.a", "not an archive") + "(a.o)").c_str()), -1);
}

TEST_F(ArFiles, TruncatedShortNameMatchesLongWrittenName) {
  // The 15 stored characters have no closing slash and the archive has no long-name entry, so the
  // name still counts as truncated and matches by its beginning.
  std::string path = Write("lib.a", Archive({{"averyverylongna", "1", 333}}));
  EXPECT_EQ(ar_member_date((path + "(averyverylongname.o)").c_str()), 333);
}

TEST_F(ArFiles, MemberTouchStampsTheArchiveTime) {
  std::string path = Write("lib.a", Archive({{"a.o/", "1", 111}, {"b.o/", "22", 222}}));
  // Setting the archive's time far back makes the later st_mtime check meaningful: it can pass
  // only if the touch really wrote to the file.
  struct utimbuf old_times = {1000, 1000};
  ASSERT_EQ(utime(path.c_str(), &old_times), 0);

  EXPECT_EQ(ar_member_touch(path.c_str(), "b.o"), 0);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_GT(st.st_mtime, 1000);
  EXPECT_EQ(ar_member_date((path + "(b.o)").c_str()), st.st_mtime);
  EXPECT_EQ(ar_member_date((path + "(a.o)").c_str()), 111);

  // The header stays well-formed text and the archive keeps its size.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string s = bytes.str();
  EXPECT_EQ(s.size(), Archive({{"a.o/", "1"}, {"b.o/", "22"}}).size());
  // The header of b.o starts at 70, after 8 + 60 + 1 bytes and one of padding, and the date
  // occupies 12 bytes from offset 16. Comparing with Header's output checks the blank padding as
  // well as the digits.
  std::string date_field = s.substr(70 + 16, 12);
  EXPECT_EQ(date_field, Header("", st.st_mtime, 0, 0, 0, 0).substr(16, 12));

  // The three failures stay distinct at this level: 1 for no such member, -1 for a missing
  // archive, -2 for a bad format. ar_touch, tested below, turns each into a message and the result
  // 1.
  EXPECT_EQ(ar_member_touch(path.c_str(), "c.o"), 1);
  EXPECT_EQ(ar_member_touch((dir_ + "/none.a").c_str(), "a.o"), -1);
  EXPECT_EQ(ar_member_touch(Write("junk.a", "garbage!").c_str(), "a.o"), -2);
}

TEST_F(ArFiles, TouchReports) {
  std::string good = Write("lib.a", Archive({{"a.o/", "1"}}));
  std::string junk = Write("junk.a", "garbage!");
  std::string none = dir_ + "/none.a";
  struct {
    std::string ref;
    int result;
    std::string message;
  } cases[] = {
      {good + "(a.o)", 0, ""},
      {none + "(a.o)", 1, "make: touch: Archive `" + none + "' does not exist\n"},
      {junk + "(a.o)", 1, "make: touch: `" + junk + "' is not a valid archive\n"},
      {good + "(zz.o)", 1, "make: touch: Member `zz.o' does not exist in `" + good + "'\n"},
  };
  for (auto &c : cases) {
    CaptureStderr();
    EXPECT_EQ(ar_touch(c.ref.c_str()), c.result) << c.ref;
    EXPECT_EQ(GetCapturedStderr(), c.message);
  }
}

TEST_F(Ar, GlobSortsMatches) {
  std::string path = Write("libx.a", Archive({{"b.o/", "1"},
                                              {"c.txt/", "1"},
                                              {".hidden.o/", "1"},
                                              {"a.o/", "1"},
                                              {"//", "averyveryverylongname.o/\n"},
                                              {"/0", "1"}}));
  // Passing sizeof(dep) makes the elements large enough to be read as dep further down. With
  // sizeof(nameseq) that cast would read past the allocation.
  nameseq *list = ar_glob(path.c_str(), "*.o", sizeof(dep));
  std::vector<std::string> names;
  for (nameseq *n = list; n != nullptr; n = n->next) {
    names.push_back(n->name);
    EXPECT_TRUE(strcache_iscached(n->name));
  }
  EXPECT_EQ(names, (std::vector<std::string>{path + "(a.o)", path + "(averyveryverylongname.o)", path + "(b.o)"}));
  // Elements are zero-filled at the requested size.
  if (list != nullptr) {
    const dep *d = reinterpret_cast<const dep *>(list);
    EXPECT_EQ(d->file, nullptr);
    EXPECT_EQ(d->stem, nullptr);
  }
  free_ns_chain(list);

  // Without an active wildcard the result is null, even though a.o exists; the backslash takes the
  // star's special meaning away in the next call. "*.c" is a real pattern that matches nothing,
  // which also gives null.
  EXPECT_EQ(ar_glob(path.c_str(), "a.o", sizeof(nameseq)), nullptr);
  EXPECT_EQ(ar_glob(path.c_str(), "\\*.o", sizeof(nameseq)), nullptr);
  EXPECT_EQ(ar_glob(path.c_str(), "*.c", sizeof(nameseq)), nullptr);
  list = ar_glob(path.c_str(), "[ab].o", sizeof(nameseq));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::string(list->name), path + "(a.o)");
  ASSERT_NE(list->next, nullptr);
  EXPECT_EQ(std::string(list->next->name), path + "(b.o)");
  free_ns_chain(list);
}

// An archive written by the system's archiver, when there is one.
TEST_F(Ar, ReadsSystemArchives) {
  if (access("/usr/bin/ar", X_OK) != 0)
    GTEST_SKIP() << "no archiver";
  Write("short.o", "s");
  Write("a_much_longer_member_name.o", "long");
  std::string cmd = "cd '" + dir_ + "' && /usr/bin/ar rcU lib.a short.o a_much_longer_member_name.o 2>/dev/null";
  if (system(cmd.c_str()) != 0)
    GTEST_SKIP() << "archiver failed";
  std::vector<Seen> seen;
  EXPECT_EQ(ar_scan((dir_ + "/lib.a").c_str(), Collect, &seen), 0);
  std::vector<std::string> names;
  for (const Seen &s : seen)
    if (!s.name.empty() && s.name != "/")
      names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"short.o", "a_much_longer_member_name.o"}));
}

}  // namespace
