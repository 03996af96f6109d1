#include "dorv777/exit_handler.h"

#include "dorv777/link/serial_port.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/text.h"
#include "pc/rt/files.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr char kBel = 7;

// Closes a file whatever state it is in; a file that is not open is no error here.
template <typename FileVariable>
void CloseQuietly(FileVariable& file) {
  pc::rt::IOResult();  // a pending result would make the close do nothing
  file.Close();
  pc::rt::IOResult();
}

}  // namespace

std::string LastLine(int exit_code) {
  std::string line = "\r\n";
  if (exit_code == 0) {
    line += "<<< End of DORV-777 >>>";
  } else {
    line += kBel;
    line += "*** ERROR: DORV-777 Aborted ";
    if (exit_code == ExitAborted) {
      line += "- COM";
      line += DecimalText(ConfigBlock.Settings.TonoPort).view();
      line += " hardware not detected";
    }
  }
  return line + "\r\n";
}

ExitHandlerState& exit_handler_state() {
  static ExitHandlerState state;
  return state;
}

void ResetExitHandler() {
  exit_handler_state() = {};
}

void InstallExitHandler() {
  exit_handler_state().PreviousExitProc = pc::rt::ExitProc();
  pc::rt::ExitProc() = &ExitHandler;
}

void ExitHandler() {
  // "C:\" gives "C:", which leaves that drive's current directory as it is.
  if (!StartDir().empty()) {
    pc::rt::IOResult();
    pc::rt::ChDir(WithoutTrailingBackslash(StartDir()).view());
    pc::rt::IOResult();
  }
  CloseTonoPort();
  screen::RestoreScreen();
  CloseQuietly(setup_state().SetupFile);
  CloseQuietly(TransferFile());
  pc::rt::WriteStdout(LastLine(pc::rt::ExitCode()));
  pc::rt::ExitProc() = exit_handler_state().PreviousExitProc;
}

}  // namespace dorv
