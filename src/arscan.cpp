// Reading archive files in the common portable format: a magic string, then
// 60-byte text headers each followed by the member's data at even offsets.
#include "make.h"

#include <fcntl.h>

#include <string>
#include <vector>

namespace {

constexpr char armag[] = "!<arch>\n";
constexpr int sarmag = 8;
constexpr char arfmag[] = "`\n";

// The member header, field by field.
struct ar_hdr {
  char ar_name[16];
  char ar_date[12];
  char ar_uid[6];
  char ar_gid[6];
  char ar_mode[8];
  char ar_size[10];
  char ar_fmag[2];
};
static_assert(sizeof(ar_hdr) == 60);

ssize_t read_fully(int fd, void *buf, size_t len) {
  size_t done = 0;
  while (done < len) {
    ssize_t n = read(fd, static_cast<char *>(buf) + done, len - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return -1;
    if (n == 0)
      break;
    done += n;
  }
  return static_cast<ssize_t>(done);
}

ssize_t write_fully(int fd, const void *buf, size_t len) {
  size_t done = 0;
  while (done < len) {
    ssize_t n = write(fd, static_cast<const char *>(buf) + done, len - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return -1;
    done += n;
  }
  return static_cast<ssize_t>(done);
}

// Header fields are blank-padded text, not terminated.
template <size_t N>
long field_number(const char (&field)[N], int base) {
  char text[N + 1];
  memcpy(text, field, N);
  text[N] = '\0';
  return strtol(text, nullptr, base);
}

// Closes the archive on every way out, keeping the error number of the
// failure that got us there.
class archive_fd {
 public:
  explicit archive_fd(int fd) : fd_(fd) {}
  archive_fd(const archive_fd &) = delete;
  archive_fd &operator=(const archive_fd &) = delete;
  ~archive_fd() {
    if (fd_ >= 0) {
      const int saved = errno;
      close(fd_);
      errno = saved;
    }
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

int open_retry(const char *name, int flags) {
  int fd;
  do
    fd = open(name, flags, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// What the scan carries from one member to the next.
struct scan_state {
  scan_state(int fd_in, long size) : fd(fd_in), archive_size(size) {}
  int fd;
  long archive_size;
  // Names after the first long name are known to be whole.
  bool long_name = false;
  std::vector<char> namemap;
  std::string longbuf;
};

// The header's name without its padding and closing "/", into NAMEBUF of
// one more byte than the field; tells whether it is the long-name table.
bool header_name(const ar_hdr &hdr, char *namebuf) {
  memcpy(namebuf, hdr.ar_name, sizeof hdr.ar_name);
  int len = sizeof hdr.ar_name;
  while (len > 0 && namebuf[len - 1] == ' ')
    --len;
  namebuf[len] = '\0';

  const bool is_namemap = strcmp(namebuf, "//") == 0 || strcmp(namebuf, "ARFILENAMES/") == 0;
  if (len > 0 && namebuf[len - 1] == '/')
    namebuf[--len] = '\0';
  return is_namemap;
}

// Points *namep at the member's full name when it lives in the long-name
// table or right after the header; false for a damaged archive.
bool long_member_name(scan_state &s, const char *namebuf, bool is_namemap, const char **namep) {
  if (!is_namemap && (namebuf[0] == ' ' || namebuf[0] == '/') && !s.namemap.empty()) {
    const long off = atol(namebuf + 1);
    // An offset outside the table can only come from a damaged archive.
    if (off < 0 || static_cast<size_t>(off) >= s.namemap.size())
      return false;
    *namep = &s.namemap[off];
    s.long_name = true;
  } else if (namebuf[0] == '#' && namebuf[1] == '1' && namebuf[2] == '/') {
    const long namesize = strtol(namebuf + 3, nullptr, 10);
    if (namesize < 0 || namesize > s.archive_size)
      return false;
    s.longbuf.assign(namesize, '\0');
    if (read_fully(s.fd, s.longbuf.data(), namesize) != namesize)
      return false;
    *namep = s.longbuf.c_str();
    s.long_name = true;
  }
  return true;
}

bool read_namemap(scan_state &s, long data_offset, long eltsize) {
  // Entries end with a newline, optionally after a "/"; make them strings.
  if (eltsize > s.archive_size)
    return false;
  s.namemap.assign(eltsize + 1, '\0');
  if (lseek(s.fd, data_offset, SEEK_SET) < 0 || read_fully(s.fd, s.namemap.data(), eltsize) != eltsize)
    return false;
  for (long i = 0; i < eltsize; ++i) {
    if (s.namemap[i] == '\n') {
      s.namemap[i] = '\0';
      if (i > 0 && s.namemap[i - 1] == '/')
        s.namemap[i - 1] = '\0';
    }
  }
  return true;
}

}  // namespace

long ar_scan(const char *archive, ar_member_func_t function, const void *arg) {
  archive_fd desc(open_retry(archive, O_RDONLY));
  if (desc.get() < 0)
    return -1;

  char buf[sarmag];
  if (read_fully(desc.get(), buf, sarmag) != sarmag || memcmp(buf, armag, sarmag) != 0)
    return -2;
  // Sizes in a damaged header may be far beyond the file; nothing longer
  // than the file is ever read into memory.
  struct stat st;
  if (fstat(desc.get(), &st) != 0)
    return -2;
  scan_state s(desc.get(), static_cast<long>(st.st_size));
  long member_offset = sarmag;

  for (;;) {
    if (lseek(desc.get(), member_offset, SEEK_SET) < 0)
      return -2;

    ar_hdr hdr;
    const ssize_t nread = read_fully(desc.get(), &hdr, sizeof hdr);
    if (nread == 0)
      return 0;
    if (nread != sizeof hdr || memcmp(hdr.ar_fmag, arfmag, 2) != 0)
      return -2;

    char namebuf[sizeof hdr.ar_name + 1];
    const bool is_namemap = header_name(hdr, namebuf);
    const long eltsize = field_number(hdr.ar_size, 10);
    if (eltsize < 0)
      return -2;
    const char *name = namebuf;
    if (!long_member_name(s, namebuf, is_namemap, &name))
      return -2;

    const long status = (*function)(desc.get(), name, !s.long_name, member_offset, member_offset + sizeof hdr,
                                    eltsize, field_number(hdr.ar_date, 10), field_number(hdr.ar_uid, 10),
                                    field_number(hdr.ar_gid, 10), field_number(hdr.ar_mode, 8), arg);
    if (status)
      return status;
    if (is_namemap && !read_namemap(s, member_offset + sizeof hdr, eltsize))
      return -2;

    member_offset += sizeof hdr + eltsize;
    if (member_offset % 2 != 0)
      ++member_offset;
  }
}

int ar_name_equal(const char *name, const char *mem, int truncated) {
  const char *p = strrchr(name, '/');
  if (p != nullptr)
    name = p + 1;
  // Short names may have been cut to fit the 16-byte field with its "/".
  if (truncated)
    return strncmp(name, mem, 15) == 0;
  return strcmp(name, mem) == 0;
}

namespace {

long ar_member_pos(int, const char *mem, int truncated, long hdrpos, long, long, long, int, int, int,
                   const void *name) {
  return ar_name_equal(static_cast<const char *>(name), mem, truncated) ? hdrpos : 0;
}

}  // namespace

int ar_member_touch(const char *arname, const char *memname) {
  const long pos = ar_scan(arname, ar_member_pos, memname);
  if (pos < 0)
    return static_cast<int>(pos);
  if (pos == 0)
    return 1;

  archive_fd fd(open_retry(arname, O_RDWR));
  if (fd.get() < 0)
    return -3;

  ar_hdr hdr;
  struct stat st;
  // Rewriting the header unchanged makes the system stamp the archive; that
  // stamp is the member's new date.
  if (lseek(fd.get(), pos, SEEK_SET) < 0 || read_fully(fd.get(), &hdr, sizeof hdr) != sizeof hdr ||
      lseek(fd.get(), pos, SEEK_SET) < 0 || write_fully(fd.get(), &hdr, sizeof hdr) < 0)
    return -3;
  int r;
  do
    r = fstat(fd.get(), &st);
  while (r < 0 && errno == EINTR);
  if (r < 0)
    return -3;

  char date[sizeof hdr.ar_date + 1];
  snprintf(date, sizeof date, "%ld", static_cast<long>(st.st_mtime));
  // The field stays blank-padded text, as the format requires.
  memset(hdr.ar_date, ' ', sizeof hdr.ar_date);
  memcpy(hdr.ar_date, date, strlen(date));

  if (lseek(fd.get(), pos, SEEK_SET) < 0 || write_fully(fd.get(), &hdr, sizeof hdr) < 0)
    return -3;
  return 0;
}
