// A directory of a test's own for lock files, links and made-up device trees, removed
// with everything in it at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace pc::host {

struct TempDir {
  TempDir() {
    char name[] = "/tmp/dorv_serial_XXXXXX";
    path = mkdtemp(name);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
};

}  // namespace pc::host
