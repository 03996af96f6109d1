#include "pc/bios/bios.h"
#include "pc/board/devices.h"

namespace pc::bios {

namespace {
void (*video_mode_hook)() = nullptr;
}  // namespace

void SetVideoModeHook(void (*hook)()) {
  video_mode_hook = hook;
}

namespace {

constexpr uint8_t kSetMode = 0x00, kSetCursorShape = 0x01, kSetCursorPosition = 0x02,
                  kReadCursor = 0x03, kGetMode = 0x0F, kEgaFunctions = 0x12;
constexpr uint16_t kVgaStateBufferSize = 0x1C00, kVgaVideoAddressing = 0x1200;
constexpr uint8_t kEgaInformation = 0x10, kVgaEnableCpuAccess = 0x32;
constexpr uint8_t kVgaSupported12h = 0x12, kVgaSupported1Ch = 0x1C;
constexpr uint8_t kModeDontClearBit = 0x80;
constexpr uint8_t kColumns = 80;
// EGA information: 256 KiB of memory, feature bits 0, switches as an EGA on a colour
// display sets them.
constexpr uint8_t kEgaMemory256k = 0x03, kEgaSwitches = 0x09;
// Blocks of 64 bytes for a saved video state of all kinds (CX = 7).
constexpr uint16_t kVgaStateBlocks = 0x000C;

}  // namespace

void Int10(Regs& r) {
  machine().Service();
  Video& video = devices().video;
  const bool vga = video.adapter() == Adapter::kVga;
  const bool ega_or_vga = vga || video.adapter() == Adapter::kEga;
  if (r.ax == kVgaStateBufferSize) {
    if (vga) {
      r.set_al(kVgaSupported1Ch);
      r.bx = kVgaStateBlocks;
    }
    return;
  }
  switch (r.ah()) {
    case kSetMode:
      video.SetMode(static_cast<uint8_t>(r.al() & ~kModeDontClearBit));
      if (video_mode_hook != nullptr) video_mode_hook();
      return;
    case kSetCursorShape:
      video.SetCursorShape(r.cx);
      return;
    case kSetCursorPosition:
      if (r.bh() == 0) video.SetCursorPosition(r.dh(), r.dl());
      return;
    case kReadCursor:
      r.cx = video.cursor_shape();
      r.dx = r.bh() == 0 ? static_cast<uint16_t>((video.cursor_row() << 8) | video.cursor_column())
                         : 0;
      return;
    case kGetMode:
      r.set_al(video.mode());
      r.set_ah(kColumns);
      r.set_bh(0);
      return;
    case kEgaFunctions:
      if (r.bl() == kVgaEnableCpuAccess && r.ax == kVgaVideoAddressing) {
        if (vga) r.set_al(kVgaSupported12h);
      } else if (r.bl() == kEgaInformation) {
        if (ega_or_vga) {
          r.set_bh(video.mode() == 7 ? 1 : 0);
          r.set_bl(kEgaMemory256k);
          r.cx = kEgaSwitches;
        }
      }
      return;
    default:
      return;  // other services are not used; registers stay as they were
  }
}

}  // namespace pc::bios
