// The one board of the virtual PC: its devices and the configuration it was booted with.
#include "pc/board/config.h"
#include "pc/board/devices.h"

namespace pc {
namespace {

struct Board {
  Devices devices;
  PcConfig config;
};
Board& board() {
  static Board state;
  return state;
}

}  // namespace

Devices& devices() {
  return board().devices;
}
const PcConfig& config() {
  return board().config;
}
void SetConfig(const PcConfig& config) {
  board().config = config;
}

}  // namespace pc
