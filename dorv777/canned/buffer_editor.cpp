#include "dorv777/canned/buffer_editor.h"

#include <string_view>

#include "dorv777/canned/buffer_file.h"
#include "dorv777/canned/pump_pass.h"
#include "dorv777/control/mode_control.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/message_line.h"
#include "dorv777/traffic/type_ahead.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr char kCr = '\r', kLf = '\n', kBel = '\a';
// A text this long takes nothing more; a CR below it still takes its LF.
constexpr std::size_t kEditLimit = kMessageBufferLength - 1;
constexpr uint8_t kWindowRows = kTaWindowBottom - kTaWindowTop + 1;
constexpr uint8_t kWindowColumns = kTaWindowRight - kTaWindowLeft + 1;

// Acts on one key; false when the editor is left (kept tells how).
bool EditKey(uint8_t code, MessageText& work, bool& kept) {
  switch (code) {
    case screen::kKeyBackspace:
      if (pc::rt::WhereX() != 1 && !work.empty()) {
        pc::rt::Write("\b \b");
        work.DropLast();
      } else {
        pc::rt::Write(kBel);
      }
      return true;
    case screen::kKeyCtrlK:
    case screen::kKeyAltK:
      KillTransmitter();
      return true;
    case screen::kKeyEsc:
      kept = false;
      return false;
    case screen::kKeyEnd:
      kept = true;
      return false;
    case screen::kKeyDel:
      work.Clear();
      pc::rt::ClrScr();
      return true;
    default:
      break;
  }
  const bool text_key = code == screen::kKeyEnter ||
                        (code >= screen::kKeyFirstPrintable && code <= screen::kKeyLastPrintable);
  if (!text_key || work.size() >= kEditLimit) {
    pc::rt::Write(kBel);
    return true;
  }
  work.Append(static_cast<char>(code));
  pc::rt::Write(static_cast<char>(code));
  if (code == kCr) {
    work.Append(kLf);
    pc::rt::Write(kLf);
  }
  return true;
}

}  // namespace

void PlayMessageBuffer(uint8_t n) {
  const MessageText& text = MessageBuffer(n);
  if (!IsTransmitMode() || text.empty()) {
    screen::ErrorBeep();
    return;
  }
  // A damaged file may hold other bytes; an ESC or a TAB among them would reach the
  // unit as a command or the end of the over, so only text goes out.
  for (const char c : text.view()) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == kCr || c == kLf ||
        (byte >= screen::kKeyFirstPrintable && byte <= screen::kKeyLastPrintable)) {
      PutTypeAhead(c);
    }
  }
}

void EditMessageBuffer(uint8_t n) {
  screen::PushWindow(kTaWindowLeft, kTaWindowTop, kTaWindowRight, kTaWindowBottom);
  screen::PushColour(Cfg().MessageForeground, Cfg().OverallBackground);
  screen::PushCursor(screen::CursorCode::kNormal);
  screen::SaveRegion(1, 1, kWindowColumns, kWindowRows);
  pc::rt::ClrScr();
  const char digit = static_cast<char>('3' + n);
  char title[] = "LOADING BUFFER F?";
  title[sizeof(title) - 2] = digit;
  ShowMessage(title);

  MessageText work = MessageBuffer(n);
  pc::rt::Write(work.view());
  bool kept = false;
  for (;;) {
    PumpOnePass();
    if (!pc::rt::KeyPressed()) continue;
    if (!EditKey(screen::ReadKeyCode(), work, kept)) break;
  }
  if (kept) MessageBuffer(n) = work;

  HideMessage();
  screen::RestoreRegion();
  screen::PopCursor();
  screen::PopColour();
  screen::PopWindow();
  if (kept) SaveMessageBuffers();
}

}  // namespace dorv
