#include <array>

#include "pc/bios/bios.h"

namespace pc::bios {
namespace {

struct DataArea {
  std::array<uint8_t, kDataAreaBytes> bytes{};
};
DataArea data_area;

}  // namespace

uint16_t DataAreaWord(uint16_t offset) {
  if (offset + 1u >= kDataAreaBytes) return 0;
  return static_cast<uint16_t>(data_area.bytes[offset] | (data_area.bytes[offset + 1u] << 8));
}

void SetDataAreaWord(uint16_t offset, uint16_t value) {
  if (offset + 1u >= kDataAreaBytes) return;
  data_area.bytes[offset] = static_cast<uint8_t>(value);
  data_area.bytes[offset + 1u] = static_cast<uint8_t>(value >> 8);
}

void ResetDataArea() {
  data_area = {};
}

}  // namespace pc::bios
