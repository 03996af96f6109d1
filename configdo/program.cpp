/*
 * Runs the editor from reset to exit. The exit routine is installed after InitScreen, whose screen
 * it restores, and before LoadConfigBlock, the first step here that ends the program on a failed
 * read.
 */
#include "configdo/program.h"

#include "configdo/config_file.h"
#include "configdo/editor.h"
#include "configdo/editor_screen.h"
#include "configdo/exit_routine.h"
#include "pc/rt/console.h"
#include "pc/rt/exit.h"
#include "screen/screen.h"

namespace configdo {
namespace {

constexpr char kReadingText[] = "READING DORV777.EXE......";
// Row 9 is also item 5's row, but drawing that item leaves columns 44-45 untouched, so the notice
// needs erasing.
constexpr char kReadingErased[] = "                         ";
static_assert(sizeof kReadingText == sizeof kReadingErased);

void ResetModules() {
  screen::ResetScreen();
  ResetConfigFile();
  ResetEditor();
  ResetExitRoutine();
}

}  // namespace

int ConfigdoMain() {
  ResetModules();
  screen::InitScreen();
  InstallExitRoutine();
  screen::PushCursor(screen::CursorCode::kHidden);
  pc::rt::ClrScr();
  DrawEditorFrame();

  WriteAt(kReadingColumn, kReadingRow, kReadingText);
  LoadConfigBlock();
  WriteAt(kReadingColumn, kReadingRow, kReadingErased);
  // The version is checked with the screen cleared of the reading notice.
  if (const int err = CheckConfigVersion(); err != 0) pc::rt::Halt(err);

  RunEditor();
  return 0;
}

}  // namespace configdo
