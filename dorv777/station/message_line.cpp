// The message line on row 25 (the second row of the window 1,24 - 80,25), and the
// frame's bottom edge under it.
#include "dorv777/station/message_line.h"

#include <algorithm>

#include "dorv777/station/config_block_data.h"
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr char kBarHorizontal = static_cast<char>(205);

// The longest text that fits row 25 with its surroundings and never reaches column 80,
// whose writing would scroll the window.
constexpr std::size_t kMaxMessageLength = 77;

}  // namespace

void PushBottomWindow() {
  screen::PushWindow(1, kBottomWindowTop, screen::kScreenColumns, screen::kScreenRows);
}

void ShowMessage(std::string_view text) {
  PushBottomWindow();
  screen::SaveRow(kRowInWindow);
  screen::PopWindow();
  DrawMessage(text);
}

void DrawMessage(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kMaxMessageLength));
  screen::PushCursor(screen::CursorCode::kHidden);
  PushBottomWindow();
  screen::PushColour(Cfg().MessageForeground, Cfg().OverallBackground);
  pc::rt::GotoXY(static_cast<uint8_t>(39 - text.size() / 2), kRowInWindow);
  pc::rt::Write(' ');
  pc::rt::Write(text);
  pc::rt::Write(' ');
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();
}

void HideMessage() {
  PushBottomWindow();
  screen::RestoreRow();
  screen::PopWindow();
}

void RedrawBottomEdge() {
  screen::PushCursor(screen::CursorCode::kHidden);
  PushBottomWindow();
  screen::PushColour(Cfg().MainMenuBackground, Cfg().OverallBackground);
  pc::rt::GotoXY(2, kRowInWindow);
  pc::rt::Write(screen::RepeatChar(kBarHorizontal, screen::kScreenColumns - 2).view());
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();
}

}  // namespace dorv
