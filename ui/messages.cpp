// The message line, the line editor, the Yes/No question and the frame's bottom edge,
// all on screen row 25 (the second row of the window 1,24 - 80,25).
#include "ui/messages.h"

#include "config/config_block.h"
#include "core/key_codes.h"
#include "core/pumps.h"
#include "core/settings.h"
#include "link/tono_commands.h"
#include "pc/rt/console.h"
#include "ui/answer_mark.h"
#include "ui/mouse.h"
#include "ui/screen/screen.h"

namespace dorv {
namespace {

constexpr uint8_t kBottomWindowTop = 24;
constexpr uint8_t kRowInWindow = 2;  // screen row 25
constexpr char kBarHorizontal = static_cast<char>(205);

// The longest texts that fit row 25 with their surroundings and never reach column 80,
// whose writing would scroll the window.
constexpr std::size_t kMaxMessageLength = 77;
// At 70 the opening space is in column 1, the question in 2 to 71 and the eight characters of "
// (Y/N)? " in 72 to 79.
constexpr std::size_t kMaxQuestionLength = 70;

// Coordinates after this call are relative to the two-row window. The caller must pop it.
void PushBottomWindow() {
  screen::PushWindow(1, kBottomWindowTop, screen::kScreenColumns, screen::kScreenRows);
}

// Backspace only moves the cursor, so a space overwrites the character and a second backspace
// steps back again.
void EraseLast() {
  pc::rt::Write("\b \b");
}

}  // namespace

// The row saved here stays saved on return; HideMessage puts it back, so the two calls belong
// together.
void ShowMessage(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kMaxMessageLength));
  screen::PushCursor(screen::CursorCode::kHidden);
  PushBottomWindow();
  screen::PushColour(Cfg().MessageForeground, Cfg().OverallBackground);
  screen::SaveRow(kRowInWindow);
  // Centres the text: 11 characters give column 34 for the leading space and 35 to 45 for the
  // text. The longest, 77, starts at column 1 and ends with its trailing space in 79.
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

// Editing starts at the present cursor position and works on a copy, so Esc leaves the caller's
// text as it was, though the screen keeps the edited form.
void EditLine(pc::rt::PString<255>& text, uint8_t max_length, bool& chosen) {
  pc::rt::Write(text.view());
  pc::rt::PString<255> copy = text;
  screen::PushCursor(screen::CursorCode::kNormal);
  // Keys typed before the editor opened must not end up in the text.
  screen::FlushKeyboard();
  // Also keeps the loop going: Esc clears it, which ends the loop and tells the caller to
  // disregard the edit.
  chosen = true;
  uint8_t code = 0;
  do {
    PumpUntilInput();
    code = ReadInputCode(true);
    switch (code) {
      case kKeyCtrlK:
      case kKeyAltK:
        KillTransmitter();
        break;
      case kKeyEsc:
        chosen = false;
        break;
      case kKeyBackspace:
        if (!copy.empty()) {
          copy.DropLast();
          EraseLast();
        }
        break;
      case kKeyDel:
        while (!copy.empty()) {
          copy.DropLast();
          EraseLast();
        }
        break;
      default:
        // The limit applies to added characters only; an initial text longer than max_length is
        // not cut. Keys that do not fit are ignored without a beep.
        if (code >= kKeyFirstPrintable && code <= kKeyLastPrintable && copy.size() < max_length) {
          copy.Append(static_cast<char>(code));
          pc::rt::Write(static_cast<char>(code));
        }
        break;
    }
  } while (code != kKeyEnter && chosen);
  screen::PopCursor();
  if (chosen) text = copy.view();
}

char AskYesNo(bool default_yes, bool allow_f2, std::string_view question) {
  question = question.substr(0, std::min(question.size(), kMaxQuestionLength));
  screen::PushCursor(screen::CursorCode::kHidden);
  PushBottomWindow();
  screen::PushColour(Cfg().MenuForeground, Cfg().SubMenuBackground);
  screen::SaveRow(kRowInWindow);

  const auto length = static_cast<uint8_t>(question.size());
  const auto column = static_cast<uint8_t>(36 - length / 2);
  // The Y lies past the leading space, the question, a space and the bracket. For 10 characters
  // column is 31 and the Y is at 44.
  const auto y_column = static_cast<uint8_t>(column + length + 3);
  pc::rt::GotoXY(column, kRowInWindow);
  pc::rt::Write(' ');
  pc::rt::Write(question);
  pc::rt::Write(" (Y/N)? ");

  char answer = default_yes ? kAnswerYes : kAnswerNo;
  MarkAnswer(answer, y_column, kRowInWindow);
  bool done = false;
  while (!done) {
    PumpUntilInput();
    const uint8_t code = ReadInputCode(true);
    switch (code) {
      case kKeyF2: {
        const uint8_t mode = Settings().TonoMode;
        // F2 acts only if the caller allows it, in these three modes and while receiving.
        // Otherwise it is ignored without a beep, and the question stays open either way.
        if (allow_f2 && (mode == kAscii || mode == kBaudot || mode == kCw) && link().Receiving) {
          TogglePtt();
        }
        break;
      }
      case kKeyUp:
      case kKeyDown:
      // Enter keeps the marked answer, which is the default if nothing was moved. Up and down are
      // listed only to avoid the beep.
      case kKeyEnter:
        break;
      case kKeyRight:
      case 'N':
        answer = kAnswerNo;
        MarkAnswer(answer, y_column, kRowInWindow);
        break;
      case kKeyLeft:
      case 'Y':
        answer = kAnswerYes;
        MarkAnswer(answer, y_column, kRowInWindow);
        break;
      case kKeyEsc:
        // Esc gives a third result, which callers can tell from a plain No.
        answer = kAnswerEsc;
        break;
      case kKeyCtrlK:
      case kKeyAltK:
        KillTransmitter();
        break;
      default:
        screen::ErrorBeep();
        break;
    }
    // The arrows only move the mark, whereas Y and N also answer at once.
    done = code == kKeyEnter || code == kKeyEsc || code == 'N' || code == 'Y';
  }

  // The row is restored while the bottom window is still in place, as in HideMessage.
  screen::RestoreRow();
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();
  return answer;
}

void RedrawBottomEdge() {
  screen::PushCursor(screen::CursorCode::kHidden);
  PushBottomWindow();
  screen::PushColour(Cfg().MainMenuBackground, Cfg().OverallBackground);
  pc::rt::GotoXY(2, kRowInWindow);
  // Fills columns 2 to 79, leaving the corners alone and staying clear of column 80.
  pc::rt::Write(screen::RepeatChar(kBarHorizontal, screen::kScreenColumns - 2).view());
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();
}

}  // namespace dorv
