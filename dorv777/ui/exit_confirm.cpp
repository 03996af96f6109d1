// The exit confirmation box.
#include "dorv777/ui/exit_confirm.h"

#include "dorv777/control/mode_control.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/menu_state.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/utc_clock.h"
#include "dorv777/status/status_line.h"
#include "dorv777/ui/answer_mark.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

// The box's window: screen columns 23 to 60 from row 3; its prompt line is screen row 20
// with the Y at screen column 46 and the N at 48.
constexpr uint8_t kBoxLeft = 23, kBoxTop = 3, kBoxRight = 60, kBoxBottom = 24;
constexpr uint8_t kPromptRow = 20 - kBoxTop + 1;
constexpr uint8_t kYColumn = 46 - kBoxLeft + 1;
constexpr uint8_t kBoxWidth = kBoxRight - kBoxLeft + 1;
constexpr std::string_view kPrompt = "        Exit Program  (Y/N)?        ";

void Mark(char answer) {
  MarkAnswer(answer, kYColumn, kPromptRow);
  QuitRequested() = answer == kAnswerYes;
}

}  // namespace

void ConfirmExit() {
  screen::PushCursor(screen::CursorCode::kHidden);
  screen::PushWindow(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  screen::PushColour(Cfg().MenuForeground, Cfg().SubMenuBackground);
  screen::SaveRegion(1, kPromptRow, kBoxWidth, kPromptRow);

  pc::rt::GotoXY(1, kPromptRow);
  pc::rt::WriteLn(kPrompt);
  Mark(kAnswerNo);
  menu_state().MenuBarDone = false;  // the mouse uses its menu thresholds

  bool done = false;
  while (!done) {
    // Only the clock runs while the box is open.
    while (!pc::rt::KeyPressed() && !MouseActivity()) ShowClock(false);
    const uint8_t code = ReadInputCode(true);
    switch (code) {
      case screen::kKeyCtrlK:
      case screen::kKeyAltK:
        KillTransmitter();
        break;
      case screen::kKeyUp:
      case screen::kKeyDown:
      case screen::kKeyEnter:
        break;
      case screen::kKeyRight:
      case 'N':
      case screen::kKeyEsc:
        Mark(kAnswerNo);
        break;
      case screen::kKeyLeft:
      case 'Y':
        Mark(kAnswerYes);
        break;
      default:
        screen::ErrorBeep();
        break;
    }
    done = code == screen::kKeyEnter || code == screen::kKeyEsc || code == 'N' || code == 'Y';
  }

  menu_state().MenuBarDone = true;
  screen::RestoreRegion();
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();
  // The station log's closing step follows in the command table, from the layer above:
  // with QuitRequested set it may ask whether to log the contact in progress.
}

}  // namespace dorv
