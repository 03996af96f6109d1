// The devices on the virtual PC's board, one of each as the machine has them: the
// interrupt controller, four UARTs (present or not), the video adapter, the keyboard
// buffer, the speaker, two printer ports and the mouse. Booting resets and maps them;
// the BIOS and the programs' drivers reach them through devices().
#pragma once

#include <array>

#include "pc/hw/keyboard.h"
#include "pc/hw/mouse.h"
#include "pc/hw/pic.h"
#include "pc/hw/printer.h"
#include "pc/hw/serial_line.h"
#include "pc/hw/speaker.h"
#include "pc/hw/uart.h"
#include "pc/hw/video.h"

namespace pc {

struct Devices {
  Pic8259 pic;
  std::array<Uart8250, 4> uart;
  std::array<bool, 4> uart_present{};
  Video video;
  Keyboard keyboard;
  Speaker speaker;
  std::array<PrinterPort, 2> lpt;
  Mouse mouse;
  NoLine no_line;
};
Devices& devices();

}  // namespace pc
