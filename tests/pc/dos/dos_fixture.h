// A virtual PC on virtual time with drive C: (and D:) in fresh temporary directories,
// its standard output captured, and short ways to make and read host files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pc/boot/pc.h"
#include "pc/dos/dos.h"
#include "pc/machine/virtual_clock.h"

namespace dostest {

// Keeps console traffic in memory. Suspending and resuming append "S" and "R" to one string, so a
// test checks both their number and their order: "SR" is one complete handover.
class CaptureConsole : public pc::ConsoleHost {
 public:
  void WriteStdout(std::string_view bytes) override { out += bytes; }
  void WriteStderr(std::string_view bytes) override { err += bytes; }
  // Lines are taken from the front and hold no line end of their own; an empty queue returns
  // false, the end of input.
  bool ReadStdinLine(std::string& line) override {
    if (input.empty()) return false;
    line = input.front();
    input.erase(input.begin());
    return true;
  }
  void SuspendForChild() override { events += "S"; }
  void ResumeAfterChild() override { events += "R"; }
  std::string out, err, events;
  std::vector<std::string> input;
};

inline std::string MakeTempDir() {
  std::string pattern = ::testing::TempDir() + "dos_test_XXXXXX";
  // mkdtemp writes the unique name over the six X's in place, so the same string is the result.
  // ADD_FAILURE is used because the ASSERT macros cannot return from a function that gives back a
  // value.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  return pattern;
}

// 10 March 2024, 14:30:00 local time.
inline const pc::DateTime kStart{2024, 3, 10, 0, 14, 30, 0, 0};

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c_root = MakeTempDir();
    d_root = MakeTempDir();
    Boot();
  }
  void TearDown() override {
    // With an error code, remove_all reports trouble instead of throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(c_root, ec);
    std::filesystem::remove_all(d_root, ec);
  }
  // Can be called again within a test: files and clock time stay, while the environment is taken
  // afresh. Drives count from A: as 0, so 2 is C: and 3 is D:.
  void Boot() {
    pc::PcConfig cfg;
    cfg.drives[2] = c_root;
    cfg.drives[3] = d_root;
    cfg.environment = environment;
    cfg.console = &console;
    pc::BootPc(&clock, cfg);
  }

  // Host files under C: (relative names).
  void Put(const std::string& rel, const std::string& bytes) {
    const std::filesystem::path p = std::filesystem::path(c_root) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // A missing file gives an empty string, just as an empty one does; HostExists tells them apart.
  std::string Get(const std::string& rel) {
    std::ifstream in(std::filesystem::path(c_root) / rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool HostExists(const std::string& rel) {
    return std::filesystem::exists(std::filesystem::path(c_root) / rel);
  }
  void MakeReadOnly(const std::string& rel) {
    chmod((std::filesystem::path(c_root) / rel).c_str(), 0444);
  }

  pc::VirtualClock clock{pc::LocalWallUsFromDateTime(kStart)};
  CaptureConsole console;
  std::map<std::string, std::string> environment;
  std::string c_root, d_root;
};

}  // namespace dostest
