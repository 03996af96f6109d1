/*
 * Feeds a text file into the type-ahead buffer as fast as the buffer empties. SendOpenFile moves
 * the characters, and WaitForRoom holds it back by repeating SendService, which handles keys and
 * runs the pumps. A stop travels back up as true and SendOpenFile just returns, so the clean-up in
 * SendDiskFile runs after a stop, a read error or a normal end.
 */
#include "dorv777/canned/disk_file_send.h"

#include <cstdint>

#include "dorv777/canned/pump_pass.h"
#include "dorv777/control/mode_control.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/io_error.h"
#include "dorv777/station/message_line.h"
#include "dorv777/station/mouse.h"
#include "dorv777/traffic/type_ahead.h"
#include "dorv777/ui/prompts.h"
#include "pc/rt/console.h"
#include "pc/rt/files.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr uint16_t kRoomPerCharacter = 20;
constexpr char kCr = '\r';

bool Sendable(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return c == kCr || (byte >= screen::kKeyFirstPrintable && byte <= screen::kKeyLastPrintable);
}

bool MouseButtonPressed() {
  return MouseActivity() && mouse_state().ButtonEvent != 0;
}

// One pass of waiting during the send; true when the send is to stop.
bool SendService() {
  bool stop = false;
  const bool key = pc::rt::KeyPressed();
  if (key || MouseButtonPressed()) {
    // A mouse button gives kKeyNone, which matches neither a kill key nor F2 and so leads to the
    // question.
    const uint8_t code = key ? screen::ReadKeyCode() : screen::kKeyNone;
    if (code == screen::kKeyCtrlK || code == screen::kKeyAltK) {
      KillTransmitter();
      stop = true;
    } else if (code == screen::kKeyF2) {
      // Only for a receiving link: outside AMTOR, TogglePtt on a sending link would end the over
      // in mid-file.
      if (link().Receiving) TogglePtt();
    } else {
      screen::FlushKeyboard();
      if (AskYesNo(false, true, "Abort Transmission") == 'Y') {
        ClearTxBuffer();
        stop = true;
      }
      // Also stops when the buffer was cleared while the question was up, whatever the answer.
      stop = stop || link().ClearTxWindowPending;
    }
  }
  PumpOnePass();
  return stop;
}

// Waits for room for one more character and what it may bring; true when the send is
// to stop instead.
bool WaitForRoom() {
  // With 20 positions free it returns at once, without looking at the keyboard; with 19 it waits.
  while (TypeAheadFree() < kRoomPerCharacter) {
    if (SendService()) return true;
  }
  return false;
}

void SendOpenFile(pc::rt::Text& file) {
  if (WaitForRoom()) return;
  PutTypeAhead(kCr);
  for (;;) {
    const char c = file.ReadChar();
    if (ShowIoError()) return;
    if (WaitForRoom()) return;
    if (Sendable(c)) PutTypeAhead(c);
    if (file.Eof()) {
      // Needs no new wait: the last character and this CR take at most two positions each, 4 of
      // the 20 just checked.
      PutTypeAhead(kCr);
      return;
    }
  }
}

}  // namespace

void SendDiskFile() {
  if (!IsTransmitMode() || SendFileName().empty()) return;
  // Reading the result clears an older error, which would otherwise be taken for a failed open.
  pc::rt::IOResult();
  pc::rt::Text& file = TransferFile();
  file.Assign(SendFileName().view());
  file.Reset();
  if (ShowIoError()) return;
  screen::PushCursor(screen::CursorCode::kHidden);
  ShowMessage("SENDING DISK FILE");
  SendOpenFile(file);
  HideMessage();
  file.Close();
  pc::rt::IOResult();
  screen::PopCursor();
}

}  // namespace dorv
