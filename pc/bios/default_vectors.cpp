#include "pc/bios/bios.h"
#include "pc/hw/pic.h"
#include "pc/machine/machine.h"

namespace pc::bios {
namespace {

constexpr uint16_t kMasterCommand = 0x20, kSlaveCommand = 0xA0;
constexpr uint8_t kMasterVectorBase = 0x08, kSlaveVectorBase = 0x70, kVectorsPerPic = 8;

void UnclaimedMasterIrq() {
  Out(kMasterCommand, kPicNonSpecificEoi);
}

void UnclaimedSlaveIrq() {
  Out(kSlaveCommand, kPicNonSpecificEoi);
  Out(kMasterCommand, kPicNonSpecificEoi);
}

}  // namespace

void InstallDefaultVectors() {
  for (uint8_t i = 0; i < kVectorsPerPic; ++i) {
    SetVector(static_cast<uint8_t>(kMasterVectorBase + i), UnclaimedMasterIrq);
    SetVector(static_cast<uint8_t>(kSlaveVectorBase + i), UnclaimedSlaveIrq);
  }
}

}  // namespace pc::bios
