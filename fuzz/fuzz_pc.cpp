#include "fuzz/fuzz_pc.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "dorv777/reset_modules.h"
#include "pc/boot/pc.h"
#include "pc/machine/virtual_clock.h"
#include "screen/screen.h"

namespace fuzz {
namespace {

// Standard output goes nowhere: the entries check state, not messages.
class NullConsole : public pc::ConsoleHost {
 public:
  void WriteStdout(std::string_view) override {}
};

struct FuzzPcState {
  pc::VirtualClock clock;
  NullConsole console;
  std::string drive_c;
};

FuzzPcState& state() {
  static FuzzPcState s;
  return s;
}

void RemoveDriveC() {
  std::error_code ignored;
  std::filesystem::remove_all(state().drive_c, ignored);
}

const std::string& DriveC() {
  FuzzPcState& s = state();
  if (s.drive_c.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dorv-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no directory for drive C:");
    s.drive_c = pattern;
    std::atexit(RemoveDriveC);
  }
  return s.drive_c;
}

}  // namespace

void BootFuzzPc(pc::SerialLine* com1, bool mouse) {
  FuzzPcState& s = state();
  s.clock = pc::VirtualClock{};
  pc::PcConfig config;
  config.com[0] = com1;
  config.mouse = mouse;
  config.drives['C' - 'A'] = DriveC();
  config.console = &s.console;
  pc::BootPc(&s.clock, config);
  dorv::ResetAllModules();
  screen::InitScreen();
}

std::string DriveCFile(const std::string& name) {
  return (std::filesystem::path(DriveC()) / name).string();
}

}  // namespace fuzz
