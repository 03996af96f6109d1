// The exit confirmation box.
#include "ui/exit_confirm.h"

#include "config/config_block.h"
#include "core/key_codes.h"
#include "core/program.h"
#include "core/utc_clock.h"
#include "link/tono_commands.h"
#include "pc/rt/console.h"
#include "ui/answer_mark.h"
#include "ui/mouse.h"
#include "ui/screen/screen.h"
#include "ui/status_line.h"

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
      case kKeyCtrlK:
      case kKeyAltK:
        KillTransmitter();
        break;
      case kKeyUp:
      case kKeyDown:
      case kKeyEnter:
        break;
      case kKeyRight:
      case 'N':
      case kKeyEsc:
        Mark(kAnswerNo);
        break;
      case kKeyLeft:
      case 'Y':
        Mark(kAnswerYes);
        break;
      default:
        screen::ErrorBeep();
        break;
    }
    done = code == kKeyEnter || code == kKeyEsc || code == 'N' || code == 'Y';
  }

  menu_state().MenuBarDone = true;
  screen::RestoreRegion();
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();
  // The station log's closing step runs here once the log exists: with QuitRequested
  // set it may ask whether to log the contact in progress.
}

}  // namespace dorv
