// The entry fields of the set-Up, Speed, Mode, Buffer and sEnd menus.
#include "dorv777/ui/entry_fields.h"

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/settings.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/ui/entry_field.h"
#include "dorv777/ui/prompts.h"
#include "screen/screen.h"

namespace dorv {
namespace {

// The single instance behind entry_fields(). AskSaveSetUp is the only field here that writes to
// it, and the value stays until that question is answered again or ResetEntryFields runs.
EntryFieldState state;

constexpr uint8_t kAmtorCodeLength = 4;
constexpr uint8_t kSelcalCodeLength = 16;
constexpr uint8_t kStationCallLength = 10;
constexpr uint8_t kSpeedLength = 4;
constexpr uint8_t kBitPatternLength = 5;

// The edit column follows from the prompt: 14 characters up to the blank behind the colon,
// starting at column 31, put the first typed character at 31 + 14 = 45. The trailing blanks clear
// the edit area.
constexpr FieldPlace kSpeedField{" Enter Speed:      ", 31, 45, kSpeedLength};
constexpr FieldPlace kFilenameField{
    " Enter Filename:                                                        ", 5, 22,
    kFileNameLength};
constexpr FieldPlace kSelcalOnField{" Enter SELCAL On Code:                  ", 20, 43,
                                    kSelcalCodeLength};
constexpr FieldPlace kSelcalOffField{" Enter SELCAL Off Code:                  ", 20, 44,
                                     kSelcalCodeLength};
constexpr FieldPlace kSelFecField{" Enter SEL-FEC code:      ", 27, 48, kAmtorCodeLength};
constexpr FieldPlace kArqField{" Enter ARQ code:      ", 29, 46, kAmtorCodeLength};
constexpr FieldPlace kStationCallField{" Enter Station Call:            ", 24, 45,
                                       kStationCallLength};
constexpr FieldPlace kBitInversionField{" Enter Bit Inversion Code:       ", 24, 51,
                                        kBitPatternLength};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Asks until check passes or the user escapes; the text keeps what was typed.
template <std::size_t N>
void AskUntil(const FieldPlace& field, pc::rt::PString<N>& text, bool (*check)(std::string_view),
              bool& chosen) {
  for (;;) {
    AskInField(field, text, chosen);
    // The escape is tested before the check, so a user can leave even with a refused text in the
    // field. That text may then still hold an earlier refused entry.
    if (!chosen || check(text.view())) return;
    screen::ErrorBeep();
  }
}

// An AMTOR code field: edits a copy, stores it once it is valid.
void EnterAmtorCode(const FieldPlace& field, pc::rt::PString<kAmtorCodeLength>& code,
                    bool& chosen) {
  // With the code "ABCD", typing "AB" gives a beep, and Esc then leaves "AB" in the copy while the
  // stored code is still "ABCD".
  pc::rt::PString<kAmtorCodeLength> copy = code;
  AskUntil(field, copy, IsAmtorCode, chosen);
  if (chosen) code = copy;
}

}  // namespace

EntryFieldState& entry_fields() {
  return state;
}
void ResetEntryFields() {
  state = {};
}

bool SpeedFormOk(std::string_view t) {
  // The length test comes first, so t[0] and t[1] are read only when they exist. "1200" fails
  // later because its third character is no point. Only the form is checked: "000" passes.
  if (t.size() < 3 || t.size() > kSpeedLength || !IsDigit(t[0]) || !IsDigit(t[1])) return false;
  if (t.size() == 3) return IsDigit(t[2]);
  return t[2] == '.' && IsDigit(t[3]);
}

bool IsAmtorCode(std::string_view code) {
  // Accepting an empty text lets the user clear a stored code.
  if (code.empty()) return true;
  if (code.size() != kAmtorCodeLength) return false;
  for (const char c : code) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

bool ValidAmtorCode(std::string_view code) {
  const bool valid = IsAmtorCode(code);
  // EnterAmtorCode passes IsAmtorCode to AskUntil instead of this function, because AskUntil beeps
  // itself and a refused code would sound twice.
  if (!valid) screen::ErrorBeep();
  return valid;
}

bool BitPatternOk(std::string_view text) {
  // An empty pattern is refused, unlike an empty AMTOR code.
  if (text.size() != kBitPatternLength) return false;
  for (const char c : text) {
    if (c != '0' && c != '1') return false;
  }
  return true;
}

void EnterSpeed(bool& chosen) {
  // Each attempt starts empty; SpeedText changes only when a speed is accepted, so
  // escaping keeps the last one.
  for (;;) {
    pc::rt::PString<kSpeedLength> typed;
    AskInField(kSpeedField, typed, chosen);
    if (!chosen) return;
    if (SpeedFormOk(typed.view())) {
      link().SpeedText = typed;
      return;
    }
    screen::ErrorBeep();
  }
}

void EnterFilename(pc::rt::PString<kFileNameLength>& name, bool& chosen) {
  AskInField(kFilenameField, name, chosen);
}

void EnterSelcalOnCode(bool& chosen) {
  // Without a check there is no second round that could leave a refused text behind, so the
  // setting is edited in place.
  AskInField(kSelcalOnField, Settings().SelcalOnCode, chosen);
}

void EnterSelcalOffCode(bool& chosen) {
  AskInField(kSelcalOffField, Settings().SelcalOffCode, chosen);
}

void EnterSelFecCode(bool& chosen) {
  EnterAmtorCode(kSelFecField, Settings().SelFecCode, chosen);
}

void EnterArqCode(bool& chosen) {
  EnterAmtorCode(kArqField, Settings().ArqCode, chosen);
}

void EnterStationCall(bool& chosen) {
  StationSettings& s = Settings();
  do {
    AskInField(kStationCallField, s.StationCall, chosen);
    if (!chosen) return;
    screen::UpperCaseString(s.StationCall);
    // Stored before the ARQ field opens, because EnterArqCode starts from the stored code. This
    // replaces an ARQ code entered earlier.
    s.ArqCode = DeriveSelcal(s.StationCall.view());
    // The flag is used again here: an escape from the ARQ field makes it false and repeats the
    // loop, so the loop ends normally only with both fields accepted.
    EnterArqCode(chosen);
  } while (!chosen);
}

void EnterBitInversion(bool& chosen) {
  pc::rt::PString<kBitPatternLength> copy = link().BitInvertPattern;
  AskUntil(kBitInversionField, copy, BitPatternOk, chosen);
  if (chosen) link().BitInvertPattern = copy;
}

void AskSaveSetUp(bool& chosen) {
  const char answer = AskYesNo(false, false, "Save Set Up");
  if (answer == kAnswerEsc) {
    // SaveSetUpConfirmed keeps its earlier value on this path, so it says something about this
    // question only when chosen is still true.
    chosen = false;
    return;
  }
  state.SaveSetUpConfirmed = answer == 'Y';
}

}  // namespace dorv
