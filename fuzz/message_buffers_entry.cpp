// DORV777.BFR as a file of any length and content. Besides the sanitizers' checks:
// - decoding a 755-byte record keeps every length within 150 (a larger length byte cut
//   to 150) and takes each text's whole room from its own place in the record;
// - LoadMessageBuffers takes the decoded first record from a file of at least 755
//   bytes, and leaves five empty buffers for a shorter one;
// - saving the buffers writes exactly the 755-byte record they came from (lengths cut),
//   and loading that file gives the same buffers again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "dorv777/canned/buffer_file.h"
#include "dorv777/station/directories.h"
#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_pc.h"

namespace fuzz {
namespace {

using dorv::MessageBufferRecord;
constexpr std::size_t kRecord = dorv::kMessageBufferRecordSize;
constexpr std::size_t kField = sizeof(dorv::MessageText);
constexpr uint8_t kRoom = dorv::kMessageBufferLength;

void CheckDecoded(const uint8_t (&record)[kRecord], const MessageBufferRecord& decoded) {
  for (std::size_t i = 0; i < dorv::kMessageBufferCount; ++i) {
    const uint8_t* field = record + i * kField;
    const uint8_t want_length = field[0] <= kRoom ? field[0] : kRoom;
    Check(decoded[i].length == want_length, "a length not cut to 150, or taken wrongly");
    Check(std::memcmp(decoded[i].chars, field + 1, kRoom) == 0,
          "a text not taken from its own place in the record");
  }
}

bool SameBuffers(const MessageBufferRecord& a, const MessageBufferRecord& b) {
  return std::memcmp(&a, &b, sizeof(MessageBufferRecord)) == 0;
}

std::string ReadDriveC(const std::string& name) {
  std::ifstream in(DriveCFile(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void RunMessageBuffers(const uint8_t* data, std::size_t size) {
  MessageBufferRecord decoded{};
  const bool whole_record = size >= kRecord;
  if (whole_record) {
    uint8_t record[kRecord];
    std::memcpy(record, data, kRecord);
    dorv::DecodeMessageBuffers(record, decoded);
    CheckDecoded(record, decoded);
  }

  BootFuzzPc(nullptr);
  {
    std::ofstream file(DriveCFile("DORV777.BFR"), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  dorv::FindStartAndDataDirs();
  dorv::LoadMessageBuffers();
  const MessageBufferRecord loaded = dorv::message_buffers().MessageBuffers;
  Check(SameBuffers(loaded, decoded),
        "LoadMessageBuffers' buffers are neither the decoded record nor empty");

  Check(dorv::SaveMessageBuffers(), "saving the buffers failed");
  const std::string saved = ReadDriveC("DORV777.BFR");
  Check(saved.size() == kRecord, "the saved file is not one 755-byte record");
  Check(saved.size() == kRecord && std::memcmp(saved.data(), &loaded, kRecord) == 0,
        "the saved file is not the buffers byte for byte");
  dorv::LoadMessageBuffers();
  Check(SameBuffers(dorv::message_buffers().MessageBuffers, loaded),
        "the saved file does not load back as the same buffers");
}

}  // namespace fuzz
