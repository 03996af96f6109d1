/*
 * Draws the fixed parts of the screen from the frame inwards, with colours pushed and popped
 * around each part, and ends with a window and colour left on their stacks for the caller.
 */
#include "dorv777/main_screen.h"

#include "dorv777/station/config_block_data.h"
#include "dorv777/status/status_line.h"
#include "dorv777/traffic/type_ahead.h"
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace dorv {
namespace {

// The title's ten characters fill columns 36 to 45, leaving 35 free on either side.
constexpr uint8_t kTitleColumn = 36;
constexpr uint8_t kTitleRow = 1;

}  // namespace

void DrawMainScreen() {
  const config::ConfigSettings& cfg = ConfigBlock.Settings;
  screen::PushColour(cfg.MainMenuBackground, cfg.OverallBackground);
  screen::DrawFrame(1, 1, screen::kScreenColumns, screen::kScreenRows);
  screen::PopColour();

  screen::PushCursor(screen::CursorCode::kHidden);
  screen::PushColour(cfg.MessageForeground, cfg.OverallBackground);
  // Row 1 is the frame's top edge, so the title must follow DrawFrame.
  pc::rt::GotoXY(kTitleColumn, kTitleRow);
  pc::rt::Write(" DORV-777 ");
  screen::PopColour();
  screen::PopCursor();

  InitStatusRow();

  // Stays in force for the whole run: typed text is echoed here.
  screen::PushWindow(kTaWindowLeft, kTaWindowTop, kTaWindowRight, kTaWindowBottom);
  screen::PushColour(cfg.TxTextForeground, cfg.OverallBackground);
}

}  // namespace dorv
