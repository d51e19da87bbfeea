// Scratch directories for unit tests.
//
// The directory cache keys listings by device and inode and never forgets
// them, so a directory removed while the process runs could hand its inode
// to a later test's directory, which would then see a stale listing. Every
// scratch directory therefore lives until the test process exits.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string scratch_directory() {
  static std::string base;
  if (base.empty()) {
    char tmpl[] = "/tmp/unit_tests.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return "/nonexistent";
    base = tmpl;
    atexit([] {
      std::string cmd = "rm -rf '" + base + "'";
      if (system(cmd.c_str()) != 0) perror(cmd.c_str());
    });
  }
  static int n = 0;
  std::string dir = base + "/" + std::to_string(n++);
  mkdir(dir.c_str(), 0755);
  return dir;
}
