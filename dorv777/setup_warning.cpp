// The full-screen warning shown at start-up when no set-up file was read.
#include <string_view>

#include "dorv777/exit_handler.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/settings.h"
#include "pc/rt/console.h"
#include "pc/rt/exit.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

// The front frame (drawn last) and the one behind it, whose lines run into the front
// frame's edges; where they meet a junction joins them.
constexpr uint8_t kFrontX1 = 10, kFrontY1 = 5, kFrontX2 = 71, kFrontY2 = 11;
constexpr uint8_t kBackX1 = 15, kBackY1 = 3, kBackX2 = 76, kBackY2 = 9;
constexpr char kJunctionUp = static_cast<char>(202);  // ╩ back frame's left edge on the top edge
constexpr char kJunctionRight =
    static_cast<char>(204);  // ╠ back frame's bottom edge on the right edge
constexpr uint8_t kBlink = 128;

void WriteAt(uint8_t column, uint8_t row, std::string_view text) {
  pc::rt::GotoXY(column, row);
  pc::rt::Write(text);
}

void WriteBlinkingAt(uint8_t column, uint8_t row, std::string_view text) {
  const config::ConfigSettings& cfg = ConfigBlock.Settings;
  screen::PushColour(static_cast<uint8_t>(cfg.MessageForeground + kBlink), cfg.OverallBackground);
  WriteAt(column, row, text);
  screen::PopColour();
}

// A key, or the release of a mouse button; true for Esc or the left button alone.
bool WaitForAnswerIsExit() {
  for (;;) {
    if (pc::rt::KeyPressed()) return screen::ReadKeyCode() == screen::kKeyEsc;
    if (MouseActivity()) {
      const uint8_t code = MouseKey();
      if (code == screen::kMouseLeft) return true;
      if (code == screen::kMouseRight || code == screen::kMouseBoth) return false;
      // Movement is no answer.
    }
  }
}

}  // namespace

void ShowSetupWarning() {
  const config::ConfigSettings& cfg = ConfigBlock.Settings;
  screen::ErrorBeep();
  screen::PushWindow(1, 1, screen::kScreenColumns, screen::kScreenRows);
  screen::PushColour(cfg.MessageForeground, cfg.OverallBackground);
  screen::PushCursor(screen::CursorCode::kHidden);
  pc::rt::ClrScr();

  screen::DrawFrame(kBackX1, kBackY1, kBackX2, kBackY2);
  screen::DrawFrame(kFrontX1, kFrontY1, kFrontX2, kFrontY2);
  WriteAt(kBackX1, kFrontY1, std::string_view(&kJunctionUp, 1));
  WriteAt(kFrontX2, kBackY2, std::string_view(&kJunctionRight, 1));

  WriteAt(33, 6, "<<< WARNING >>>");
  WriteAt(38, 4, "<<< WARNING >>>");
  WriteBlinkingAt(37, 6, "WARNING");
  WriteBlinkingAt(42, 4, "WARNING");
  WriteAt(12, 8, "Configuration file (DORV777.CFG) not found on current path");
  WriteAt(27, 10, "TONO \xE9-777 NOT INITIALIZED");
  WriteAt(19, 16, "Press Esc to exit, any other key to continue");

  screen::FlushKeyboard();
  if (WaitForAnswerIsExit()) pc::rt::Halt(ExitDeclined);

  screen::PopCursor();
  screen::PopColour();
  screen::PopWindow();
}

}  // namespace dorv
