// The file-name field in the window 1,24 - 80,25.
#include "dorv777/ui/filename_field.h"

#include "dorv777/station/config_block_data.h"
#include "dorv777/station/message_line.h"
#include "dorv777/ui/prompts.h"
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr uint8_t kPromptColumn = 5;
// The prompt's 17 characters start at column 5, so the name begins right behind them at 5 + 17 =
// 22.
constexpr uint8_t kEditColumn = 22;
constexpr std::string_view kPrompt = " Enter Filename: ";
constexpr uint8_t kEditAreaBlanks = 55;

}  // namespace

void EnterFilename(pc::rt::PString<kFileNameLength>& name, bool& chosen) {
  PushBottomWindow();
  screen::PushColour(Cfg().MenuForeground, Cfg().SubMenuBackground);
  pc::rt::GotoXY(kPromptColumn, kRowInWindow);
  pc::rt::Write(kPrompt);
  // The blanks wipe columns 22 to 76 before EditLine runs, so nothing from the frame row shows
  // behind a short name.
  pc::rt::Write(screen::RepeatChar(' ', kEditAreaBlanks).view());
  pc::rt::GotoXY(kEditColumn, kRowInWindow);
  EditLine(name, kFileNameLength, chosen);
  RedrawBottomEdge();
  screen::PopColour();
  screen::PopWindow();
}

}  // namespace dorv
