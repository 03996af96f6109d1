// DORV777.CFG as a file of any length and content. Besides the sanitizers' checks:
// - the decoded record keeps every string length within its room and every value in
//   its range and every string's text in printable ASCII (nothing the unit would take
//   as a command), and equals the record with exactly the documented repairs (a length
//   byte cut to its room, an out-of-range value or a string holding a byte the entry
//   fields could never produce replaced by its default);
// - decoding what would be saved again changes nothing;
// - LoadSetup finds the settings only in a file of at least 63 bytes, and then they are
//   the decoded first record; otherwise every default stays.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "dorv777/station/directories.h"
#include "dorv777/station/settings.h"
#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_pc.h"

namespace fuzz {
namespace {

using dorv::StationSettings;
constexpr std::size_t kRecord = dorv::kSetupRecordSize;

using Bytes = uint8_t[kRecord];

void BytesOf(const StationSettings& s, Bytes& out) {
  std::memcpy(out, &s, kRecord);
}

struct StringField {
  std::size_t offset;
  uint8_t room;
};
constexpr StringField kStrings[] = {{offsetof(StationSettings, StationCall), 10},
                                    {offsetof(StationSettings, SelcalOnCode), 16},
                                    {offsetof(StationSettings, SelcalOffCode), 16},
                                    {offsetof(StationSettings, SelFecCode), 4},
                                    {offsetof(StationSettings, ArqCode), 4}};
constexpr std::size_t kSwitches[] = {
    offsetof(StationSettings, AutoCall), offsetof(StationSettings, AntiNoise),
    offsetof(StationSettings, UsOnSpace), offsetof(StationSettings, WordMode)};
constexpr std::size_t kTone = offsetof(StationSettings, ToneDigit);
constexpr std::size_t kMode = offsetof(StationSettings, TonoMode);

int16_t UtcOf(const Bytes& b) {
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
}

void CheckInRange(const Bytes& b) {
  for (const StringField& f : kStrings) {
    Check(b[f.offset] <= f.room, "a string length beyond its room");
    for (std::size_t i = 1; i <= b[f.offset] && i <= f.room; ++i)
      Check(b[f.offset + i] >= 32 && b[f.offset + i] <= 126, "a string with a non-printable byte");
  }
  Check(UtcOf(b) >= -12 && UtcOf(b) <= 11, "UtcOffset outside -12..11");
  Check(b[kTone] >= '1' && b[kTone] <= '6', "ToneDigit outside 1..6");
  for (std::size_t s : kSwitches) Check(b[s] <= 1, "a switch other than 0 or 1");
  Check(b[kMode] <= 6, "TonoMode outside 0..6");
}

// The record as the decoder must leave it: the file's bytes, repaired field by field.
void Repaired(const Bytes& in, Bytes& out) {
  Bytes defaults;
  BytesOf(StationSettings{}, defaults);
  std::memcpy(out, in, kRecord);
  for (const StringField& f : kStrings) {
    if (out[f.offset] > f.room) out[f.offset] = f.room;
    for (std::size_t i = 1; i <= out[f.offset]; ++i) {
      if (in[f.offset + i] < 32 || in[f.offset + i] > 126) {
        std::memcpy(out + f.offset, defaults + f.offset, f.room + 1u);
        break;
      }
    }
  }
  if (UtcOf(in) < -12 || UtcOf(in) > 11) std::memcpy(out, defaults, 2);
  if (in[kTone] < '1' || in[kTone] > '6') out[kTone] = defaults[kTone];
  for (std::size_t s : kSwitches) {
    if (in[s] > 1) out[s] = defaults[s];
  }
  if (in[kMode] > 6) out[kMode] = defaults[kMode];
}

void CheckDecoder(const Bytes& record, StationSettings& decoded) {
  dorv::DecodeStationSettings(record, decoded);
  Bytes got, want;
  BytesOf(decoded, got);
  CheckInRange(got);
  Repaired(record, want);
  Check(std::memcmp(got, want, kRecord) == 0, "the decoded record differs from the repaired one");

  StationSettings again;
  dorv::DecodeStationSettings(got, again);
  Bytes twice;
  BytesOf(again, twice);
  Check(std::memcmp(twice, got, kRecord) == 0, "decoding a saved record changes it");
}

void CheckLoadSetup(const uint8_t* data, std::size_t size, const StationSettings* decoded) {
  BootFuzzPc(nullptr);
  {
    std::ofstream file(DriveCFile("DORV777.CFG"), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  dorv::FindStartAndDataDirs();
  dorv::LoadSetup();
  Check(dorv::SetupFound() == (decoded != nullptr), "SetupFound does not follow the file's length");
  Bytes got, want;
  BytesOf(dorv::Settings(), got);
  BytesOf(decoded != nullptr ? *decoded : StationSettings{}, want);
  Check(std::memcmp(got, want, kRecord) == 0,
        "LoadSetup's settings are neither the decoded record nor the defaults");
}

}  // namespace

void RunSetupFile(const uint8_t* data, std::size_t size) {
  StationSettings decoded;
  const bool whole_record = size >= kRecord;
  if (whole_record) {
    Bytes record;
    std::memcpy(record, data, kRecord);
    CheckDecoder(record, decoded);
  }
  CheckLoadSetup(data, size, whole_record ? &decoded : nullptr);
}

}  // namespace fuzz
