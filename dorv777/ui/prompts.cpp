// The line editor and the Yes/No question on screen row 25 (the second row of the
// window 1,24 - 80,25).
#include "dorv777/ui/prompts.h"

#include "dorv777/control/mode_control.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/message_line.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/waiting.h"
#include "dorv777/ui/answer_mark.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

// The longest question that fits row 25 with its surroundings and never reaches
// column 80, whose writing would scroll the window.
constexpr std::size_t kMaxQuestionLength = 70;

// A backspace only moves the cursor, so a blank wipes the character and a second backspace returns
// to its place.
void EraseLast() {
  pc::rt::Write("\b \b");
}

}  // namespace

// The cursor must already stand where the field begins. A text that comes in longer than
// max_length is not cut; it only takes no more characters until enough are erased.
void EditLine(pc::rt::PString<255>& text, uint8_t max_length, bool& chosen) {
  pc::rt::Write(text.view());
  pc::rt::PString<255> copy = text;
  screen::PushCursor(screen::CursorCode::kNormal);
  // Keys typed before the field appeared must not end up in it or end it.
  screen::FlushKeyboard();
  chosen = true;
  uint8_t code = 0;
  do {
    PumpUntilInput();
    code = ReadInputCode(true);
    switch (code) {
      case screen::kKeyCtrlK:
      case screen::kKeyAltK:
        KillTransmitter();
        break;
      case screen::kKeyEsc:
        chosen = false;
        break;
      case screen::kKeyBackspace:
        if (!copy.empty()) {
          copy.DropLast();
          EraseLast();
        }
        break;
      case screen::kKeyDel:
        // Del empties the whole field, from the end, one character at a time so that the screen
        // keeps step with the copy.
        while (!copy.empty()) {
          copy.DropLast();
          EraseLast();
        }
        break;
      default:
        // Everything else, Enter included, passes without effect or beep. With max_length 5, a
        // sixth character is dropped.
        if (code >= screen::kKeyFirstPrintable && code <= screen::kKeyLastPrintable &&
            copy.size() < max_length) {
          copy.Append(static_cast<char>(code));
          pc::rt::Write(static_cast<char>(code));
        }
        break;
    }
  } while (code != screen::kKeyEnter && chosen);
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
  // Centres the question and finds the Y of "(Y/N)". For 29 characters: 36 - 14 = 22, the blank;
  // the question fills 23 to 51 and the Y stands at 22 + 29 + 3 = 54. At the limit of 70 the line
  // runs from column 1 to 79.
  const auto column = static_cast<uint8_t>(36 - length / 2);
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
      case screen::kKeyF2: {
        const uint8_t mode = Settings().TonoMode;
        // F2 acts only while receiving in one of these three modes and only if the caller allows
        // it; otherwise it is ignored silently. The question stays open either way.
        if (allow_f2 && (mode == kAscii || mode == kBaudot || mode == kCw) && link().Receiving) {
          TogglePtt();
        }
        break;
      }
      case screen::kKeyUp:
      case screen::kKeyDown:
      case screen::kKeyEnter:
        break;
      // The arrows only move the mark, while N and Y also end the question, as decided at the foot
      // of the loop.
      case screen::kKeyRight:
      case 'N':
        answer = kAnswerNo;
        MarkAnswer(answer, y_column, kRowInWindow);
        break;
      case screen::kKeyLeft:
      case 'Y':
        answer = kAnswerYes;
        MarkAnswer(answer, y_column, kRowInWindow);
        break;
      case screen::kKeyEsc:
        answer = kAnswerEsc;
        break;
      case screen::kKeyCtrlK:
      case screen::kKeyAltK:
        KillTransmitter();
        break;
      default:
        screen::ErrorBeep();
        break;
    }
    // Enter returns the answer marked last: Left then Enter gives Y, and Enter alone gives the
    // default.
    done = code == screen::kKeyEnter || code == screen::kKeyEsc || code == 'N' || code == 'Y';
  }

  screen::RestoreRow();
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();
  return answer;
}

}  // namespace dorv
