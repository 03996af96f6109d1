// The shell and the editor as child programs.
#include "dorv777/ui/child_program.h"

#include <string>
#include <string_view>

#include "dorv777/station/program_flags.h"
#include "pc/rt/console.h"
#include "pc/rt/dosunit.h"
#include "pc/rt/files.h"
#include "screen/screen.h"

namespace dorv {
namespace {

EditorState g_editor;

constexpr std::string_view kEditorNames[] = {"EDITOR.EXE", "EDITOR.COM", "EDITOR.BAT"};
constexpr uint8_t kNormalAndReadOnly = pc::dos::kAttrReadOnly;

constexpr uint8_t kLightGrey = 7, kBlack = 0;
constexpr uint8_t kBannerColumn = 21;
constexpr std::string_view kBanner = "*** Type EXIT to continue DORV-777 ***";
constexpr uint8_t kErrorColumn = 27, kErrorRow = 13;
constexpr uint16_t kErrorShown_ms = 3000;

// Each push and the saved region are undone by AfterChild, so the two must be called as a pair.
// The window is opened to the full screen first so that ClrScr blanks all of it, and the region is
// saved before that.
void PrepareChild() {
  screen::PushWindow(1, 1, screen::kScreenColumns, screen::kScreenRows);
  screen::SaveRegion(1, 1, screen::kScreenColumns, screen::kScreenRows);
  screen::PushColour(kLightGrey, kBlack);
  pc::rt::ClrScr();
  screen::PushCursor(screen::CursorCode::kNormal);
}

void ReportExecError(uint16_t error) {
  if (error == 0) return;
  screen::ErrorBeep();
  pc::rt::GotoXY(kErrorColumn, kErrorRow);
  switch (error) {
    case pc::dos::kErrFileNotFound:
      pc::rt::Write("  ERROR: File Not Found");
      break;
    case pc::dos::kErrNotEnoughMemory:
      pc::rt::Write(" ERROR: Not Enough Memory");
      break;
    case pc::dos::kErrBadEnvironment:
      pc::rt::Write("ERROR: Invalid Environment");
      break;
    case pc::dos::kErrBadFormat:
      pc::rt::Write("  ERROR: Invalid Format");
      break;
    default:
      pc::rt::Write("DOS ERROR Number ");
      pc::rt::Write(std::to_string(error));
      break;
  }
  // AfterChild restores the screen right after this, so the message must be held here to be read.
  pc::rt::Delay(kErrorShown_ms);
}

// Undoes PrepareChild in reverse order. The second clear removes what the child left behind, so
// that an error message stands on a blank screen.
void AfterChild(uint16_t error) {
  screen::PopCursor();
  screen::PopColour();
  screen::PushColour(kLightGrey, kBlack);
  pc::rt::ClrScr();
  ReportExecError(error);
  screen::RestoreRegion();
  screen::PopColour();
  screen::PopWindow();
}

// The run-time's own vectors go back to DOS while the child runs.
uint16_t RunChild(std::string_view program) {
  pc::rt::SwapVectors();
  pc::rt::Exec(program, "");
  pc::rt::SwapVectors();
  // Tells whether the program could be started; the child's own exit code is not looked at.
  return pc::rt::DosError();
}

}  // namespace

EditorState& editor_state() {
  return g_editor;
}
void ResetEditor() {
  g_editor = {};
}

void FindEditor() {
  // Cleared before the search, so that a search without a match leaves no earlier editor in force.
  g_editor = {};
  program_state().EditorFound = false;
  // The order of the names is the order of preference: with both EDITOR.EXE and EDITOR.BAT
  // present, the EXE is taken and the search ends.
  for (const std::string_view name : kEditorNames) {
    std::string path(StartDir().view());
    // The name is joined on directly, so StartDir has to end with its separator.
    path += name;
    pc::rt::SearchRec found;
    pc::rt::FindFirst(path, kNormalAndReadOnly, found);
    if (pc::rt::DosError() == 0) {
      program_state().EditorFound = true;
      g_editor.EditorName = found.name;
      return;
    }
  }
}

void DosShell() {
  PrepareChild();
  pc::rt::GotoXY(kBannerColumn, 1);
  pc::rt::WriteLn(kBanner);
  pc::rt::WriteLn();
  // The child gets the host's own terminal, which shows standard output rather than
  // the video page: the banner goes there too, ahead of the shell's prompt.
  std::string line(kBannerColumn - 1, ' ');
  line += kBanner;
  line += "\r\n\r\n";
  pc::rt::WriteStdout(line);
  // The child has ended by the time AfterChild is entered, as its result is the argument.
  AfterChild(RunChild(pc::rt::GetEnv("COMSPEC")));
}

void RunEditor() {
  if (!program_state().EditorFound) return;
  PrepareChild();
  // The same directory prefix as in FindEditor, so the program started is the file that was found
  // there.
  std::string program(StartDir().view());
  program += g_editor.EditorName.view();
  AfterChild(RunChild(program));
}

}  // namespace dorv
