// Test support for the program's tests: the set-up record built byte by byte, and the
// speaker's beeps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dorv777/station/config_block_data.h"
#include "dorv777/station/settings.h"
#include "tests/harness/harness.h"

namespace coretest {

// Restores the in-memory configuration block a test changed (as CONFIGDO would have
// changed the program file).
class ConfigBlockGuard {
 public:
  ConfigBlockGuard() : saved_(dorv::ConfigBlock.Settings) {}
  ~ConfigBlockGuard() { dorv::ConfigBlock.Settings = saved_; }
  ConfigBlockGuard(const ConfigBlockGuard&) = delete;
  ConfigBlockGuard& operator=(const ConfigBlockGuard&) = delete;

 private:
  config::ConfigSettings saved_;
};

// A DORV777.CFG record written field by field, independent of the struct's layout.
struct CfgRecord {
  std::string bytes = std::string(63, '\0');

  CfgRecord() {
    Utc(0);
    Str(2, 10, "");
    Str(13, 16, "");
    Str(30, 16, "");
    Str(47, 4, "CQCQ");
    Str(52, 4, "");
    bytes[57] = '1';
    bytes[58] = 1;
    bytes[59] = 0;
    bytes[60] = 1;
    bytes[61] = 1;
    bytes[62] = 2;
  }
  CfgRecord& Utc(int16_t hours) {
    const auto u = static_cast<uint16_t>(hours);
    bytes[0] = static_cast<char>(u & 0xFF);
    bytes[1] = static_cast<char>(u >> 8);
    return *this;
  }
  CfgRecord& Str(std::size_t offset, std::size_t room, std::string_view text) {
    bytes[offset] = static_cast<char>(text.size());
    for (std::size_t i = 0; i < room; ++i) bytes[offset + 1 + i] = i < text.size() ? text[i] : '\0';
    return *this;
  }
  CfgRecord& Call(std::string_view call) { return Str(2, 10, call); }
  CfgRecord& Arq(std::string_view code) { return Str(52, 4, code); }
  CfgRecord& Byte(std::size_t offset, uint8_t value) {
    bytes[offset] = static_cast<char>(value);
    return *this;
  }
  CfgRecord& Mode(uint8_t mode) { return Byte(62, mode); }
};

// A set-up file with the own call and ARQ code, so that the unit's initialisation ends
// without a warning.
inline std::string StationCfg() {
  return CfgRecord{}.Call("DL1ABC").Arq("DABC").bytes;
}

// Error beeps (1000 Hz then 500 Hz) in the speaker log from entry `from` on.
inline int ErrorBeepsSince(const harness::Pc& pc, std::size_t from) {
  const auto& log = pc.tones();
  int beeps = 0;
  for (std::size_t i = from; i + 1 < log.size(); ++i) {
    if (log[i].hz == 1000 && log[i + 1].hz == 500) ++beeps;
  }
  return beeps;
}

}  // namespace coretest
