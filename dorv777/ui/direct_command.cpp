// Ctrl-T: a command typed for the unit directly.
#include "dorv777/ui/direct_command.h"

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/message_line.h"
#include "dorv777/ui/prompts.h"
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr uint8_t kMaxDirectCommand = 5;

}  // namespace

void EnterTonoCommand() {
  screen::PushWindow(1, 24, 80, 25);
  screen::PushColour(Cfg().MenuForeground, Cfg().SubMenuBackground);
  pc::rt::GotoXY(23, 2);
  pc::rt::Write(" Enter Tono Command: [Esc]+      ");
  pc::rt::GotoXY(50, 2);
  pc::rt::PString<kMaxDirectCommand> typed;
  bool chosen = true;
  EditLine(typed, kMaxDirectCommand, chosen);
  // The prompt sat on the screen frame's bottom edge.
  RedrawBottomEdge();
  screen::PopColour();
  screen::PopWindow();
  if (chosen) SendTonoCommand(typed.view());
}

}  // namespace dorv
