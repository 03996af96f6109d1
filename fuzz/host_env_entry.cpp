// The environment table of the host runner: the input is lines of NAME=VALUE (a line
// without '=' is a name with an empty value), the first byte's bit 0 whether the
// terminal shows colours. Besides the sanitizers' checks:
// - every COM port is "sim", "none", a registered line kind, or exactly the value the
//   environment gave (a device path, kept as typed);
// - drive C: is always a directory (the start directory unless given), COMSPEC never
//   empty: the variable, else SHELL, else /bin/sh;
// - every warning is one line of printable text, whatever bytes the values hold.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"
#include "pc/host/run/host_settings.h"
#include "pc/host/serial/line_kinds.h"

namespace fuzz {
namespace {

std::map<std::string, std::string> EnvironmentOf(const uint8_t* data, std::size_t size) {
  std::map<std::string, std::string> env;
  std::string line;
  const auto take = [&] {
    const std::size_t eq = line.find('=');
    env[line.substr(0, eq)] = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    line.clear();
  };
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == '\n') {
      take();
    } else {
      line.push_back(static_cast<char>(data[i]));
    }
  }
  if (!line.empty()) take();
  return env;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

void RunHostEnvironment(const uint8_t* data, std::size_t size) {
  const std::map<std::string, std::string> env = EnvironmentOf(data, size);
  const auto get = [&](const char* name) -> const char* {
    const auto it = env.find(name);
    // A value with a NUL byte is cut there, as the C environment would cut it.
    return it == env.end() ? nullptr : it->second.c_str();
  };
  pc::host::HostFacts facts;
  facts.start_directory = "/station";
  facts.terminal_has_colours = size > 0 && (data[0] & 1) != 0;
  const pc::host::HostSettings s = pc::host::ReadHostSettings(get, facts);

  for (std::size_t i = 0; i < s.com.size(); ++i) {
    const char* given = get(("DORV_COM" + std::to_string(i + 1)).c_str());
    const std::string value = given != nullptr ? given : "";
    const std::string& com = s.com[i];
    Check(!com.empty(), "a COM port with no setting");
    const bool kind = com == "sim" || com == "none" || pc::host::FindLineKind(com) != nullptr;
    Check(kind || com == value, "a COM port's device path differs from the one given");
    Check(!kind || value.empty() || Lower(value) == com, "a COM port's kind not from its value");
  }
  Check(!s.drives[2].empty(), "drive C: without a directory");
  const char* comspec = get("COMSPEC");
  const char* shell = get("SHELL");
  const std::string want = comspec != nullptr && *comspec != '\0' ? comspec
                           : shell != nullptr && *shell != '\0'   ? shell
                                                                  : "/bin/sh";
  Check(s.comspec == want, "COMSPEC is not the variable, SHELL or /bin/sh");
  for (const std::string& w : s.warnings) {
    for (char c : w) {
      const auto b = static_cast<unsigned char>(c);
      Check(b >= 0x20 && b < 0x7F, "a warning with a control or non-ASCII byte");
    }
  }
}

}  // namespace fuzz
