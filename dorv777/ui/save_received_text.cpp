// Saving received text, with the overwrite question and the safe replacement.
#include "dorv777/ui/save_received_text.h"

#include <string>

#include "dorv777/link/serial_port.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/io_error.h"
#include "dorv777/station/message_line.h"
#include "dorv777/traffic/browse.h"
#include "dorv777/traffic/received_text_file.h"
#include "dorv777/ui/answer_mark.h"
#include "dorv777/ui/prompts.h"
#include "pc/dos/dos.h"
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr uint16_t kFirstCriticalError = 150;
constexpr uint16_t kResumeDelay_ms = 500;
constexpr std::string_view kOverwriteQuestion = "File Exists - Ok to Overwrite";

enum class Existing { kNo, kYes, kFailed };

// Whether the file exists, by opening it for reading; a critical error (drive not
// ready, write-protected disk) is tried once more, then reported.
Existing TestExisting(pc::rt::Text& file) {
  uint16_t result = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    file.Reset();
    result = pc::rt::IOResult();
    if (result < kFirstCriticalError) break;
  }
  if (result == 0) {
    file.Close();
    (void)pc::rt::IOResult();
    return Existing::kYes;
  }
  if (result < kFirstCriticalError) return Existing::kNo;
  pc::rt::SetIOResult(result);
  ShowIoError();
  return Existing::kFailed;
}

// The scratch name in the directory of name (after its last "\", "/" or ":").
std::string ScratchNameBeside(std::string_view name) {
  const std::size_t cut = name.find_last_of("\\/:");
  std::string scratch(cut == std::string_view::npos ? std::string_view() : name.substr(0, cut + 1));
  scratch += kScratchSaveName;
  return scratch;
}

// Creates file under its assigned name and writes the span; true when every byte and
// the close went through. Errors are reported.
bool WriteFile(pc::rt::Text& file, const ReceivedTextSpan& span) {
  file.Rewrite();
  if (ShowIoError()) return false;
  const bool written = WriteReceivedText(file, span);
  // Closing writes what is still buffered, so its error counts too.
  file.Close();
  return !ShowIoError() && written;
}

void EraseFile(std::string_view name) {
  pc::rt::File f;
  f.Assign(name);
  f.Erase();
}

// The new text goes to the scratch file; only when it is complete is the old file
// erased and the scratch file given its name.
void ReplaceFile(pc::rt::Text& file, std::string_view name, const ReceivedTextSpan& span) {
  const std::string scratch = ScratchNameBeside(name);
  file.Assign(scratch);
  if (WriteFile(file, span)) {
    EraseFile(name);
    if (!ShowIoError()) {
      pc::rt::File written;
      written.Assign(scratch);
      written.Rename(name);
      if (!ShowIoError()) return;
    }
  }
  EraseFile(scratch);
  (void)pc::rt::IOResult();
}

void ShowSavingMessage(uint16_t count) {
  std::string text = "SAVING ";
  text += std::to_string(count);
  text += " BYTE(S)";
  ShowMessage(text);
}

}  // namespace

void SaveReceivedText() {
  const pc::rt::PString<kFileNameLength> name = SaveFileName();
  if (name.empty()) return;
  screen::PushCursor(screen::CursorCode::kHidden);
  // A name DOS would refuse is reported as DOS reports it.
  if (!IsDosPathName(name.view())) {
    pc::rt::SetIOResult(pc::dos::kErrPathNotFound);
    ShowIoError();
    screen::PopCursor();
    return;
  }
  pc::rt::Text& file = TransferFile();
  file.Assign(name.view());

  bool message_shown = false;
  const Existing existing = TestExisting(file);
  bool go_on = existing != Existing::kFailed;
  if (existing == Existing::kYes) {
    screen::ErrorBeep();
    go_on = AskYesNo(false, false, kOverwriteQuestion) == kAnswerYes;
  }
  if (go_on) {
    SetRts(false);
    const ReceivedTextSpan span = ReceivedTextRange();
    ShowSavingMessage(span.Count);
    message_shown = true;
    if (span.Count != 0) {
      if (existing == Existing::kYes) {
        ReplaceFile(file, name.view(), span);
      } else {
        WriteFile(file, span);
      }
    }
  }

  file.Close();
  (void)pc::rt::IOResult();
  // Both marks go, each as Esc would remove it.
  while (browse_state().BlockMark1 != kNoMark || browse_state().BlockMark2 != kNoMark) {
    ClearBlockMarks();
  }
  SetRxInterrupt(true);
  SetRts(true);
  pc::rt::Delay(kResumeDelay_ms);
  if (message_shown) HideMessage();
  screen::PopCursor();
}

}  // namespace dorv
