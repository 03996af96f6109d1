// DORV777.EXE as CONFIGDO finds it: any contents and size, with the block scan, the read
// of the 15 bytes, the version check and, when those succeed, a save of changed
// settings. Besides the sanitizers' checks:
// - the load succeeds exactly when a whole marker starts at or after nine tenths of the
//   file with 15 bytes behind it, and then ConfigOffset and ConfigImage are those of the
//   first such marker; otherwise it fails with 251;
// - the version check passes exactly when those 15 bytes end in "8.07";
// - a failed load or check leaves the file as it was, and nothing is ever written then;
// - a save after a good load keeps the file's size and changes only the 11 settings
//   bytes, which then hold the edited values.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "config_block/config_block.h"
#include "configdo/config_file.h"
#include "configdo/items.h"
#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_pc.h"

namespace fuzz {
namespace {

std::string ReadBack(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Steps every item once, as the editor's space bar would.
void EditEveryItem() {
  for (uint8_t item = 1; item <= configdo::kItemCount; ++item) {
    uint8_t& value = configdo::ConfigImage()[item - 1];
    value = configdo::NextValue(item, value);
  }
}

}  // namespace

void RunConfigBlock(const uint8_t* data, std::size_t size) {
  BootFuzzPc(nullptr);
  configdo::ResetConfigFile();
  const std::string path = DriveCFile(configdo::kProgramFileName);
  const std::string original(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(original.data(), static_cast<std::streamsize>(size));
  }

  // Where the block must be found, by a plain search of the bytes.
  const std::size_t scan_start = configdo::ScanStart(static_cast<uint32_t>(size));
  const std::size_t marker_at = original.find(config::kConfigMarker, scan_start);
  const std::size_t settings_at = marker_at + config::kMarkerLength;
  const bool found = marker_at != std::string::npos && settings_at + configdo::kImageSize <= size;

  const int loaded = configdo::ReadConfigBlock();
  configdo::CloseProgramFileQuietly();
  Check(loaded == (found ? 0 : configdo::CfgErrNoMarker), "the load's result is not the search's");
  if (loaded != 0) {
    Check(ReadBack(path) == original, "a failed load changed the file");
    return;
  }
  Check(configdo::config_file().ConfigOffset == settings_at,
        "ConfigOffset is not behind the marker");
  const std::string_view image(reinterpret_cast<const char*>(configdo::ConfigImage().data()),
                               configdo::kImageSize);
  Check(image == std::string_view(original).substr(settings_at, configdo::kImageSize),
        "ConfigImage is not the 15 bytes behind the marker");

  const bool same_version = image.substr(configdo::kSettingsCount) == config::kProgramVersion;
  Check((configdo::CheckConfigVersion() == 0) == same_version, "the version check is wrong");
  if (!same_version) {
    Check(ReadBack(path) == original, "a failed version check changed the file");
    return;
  }

  EditEveryItem();
  Check(configdo::WriteConfigBlock() == 0, "a save after a good load failed");
  configdo::CloseProgramFileQuietly();
  std::string expected = original;
  expected.replace(settings_at, configdo::kSettingsCount,
                   reinterpret_cast<const char*>(configdo::ConfigImage().data()),
                   configdo::kSettingsCount);
  Check(ReadBack(path) == expected, "the save changed more than the settings bytes");
}

}  // namespace fuzz
