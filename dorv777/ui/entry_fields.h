// The entry fields that the menus open on row 25, each editing one variable that another
// module owns and acts on: the speed, a file name, the SELCAL on and off codes, the
// SEL-FEC and ARQ codes, the station call (followed by its ARQ code), the bit inversion
// pattern, and the "Save Set Up" question. The date, time and zone fields are in
// date_time_fields.h.
//
// Each takes the menu's Chosen flag: the user escaping from the field clears it and
// leaves the field's variable as it was. A field whose check fails sounds the error beep
// and asks again with the typed text still in it (the speed field starts empty again).
#pragma once

#include <cstdint>
#include <string_view>

#include "dorv777/station/directories.h"
#include "pc/rt/pstring.h"

namespace dorv {

struct EntryFieldState {
  // "Save Set Up" was answered Y; the set-Up menu's item saves only then.
  bool SaveSetUpConfirmed = false;
};
EntryFieldState& entry_fields();
void ResetEntryFields();

// Three digits, or two digits, a point and a digit ("045", "45.5").
bool SpeedFormOk(std::string_view text);
// Exactly four letters A-Z, or nothing. ValidAmtorCode also sounds the error beep when
// the code is neither.
bool IsAmtorCode(std::string_view code);
bool ValidAmtorCode(std::string_view code);
// Exactly five characters, each 0 or 1.
bool BitPatternOk(std::string_view text);

void EnterSpeed(bool& chosen);  // SpeedText
void EnterFilename(pc::rt::PString<kFileNameLength>& name, bool& chosen);
void EnterSelcalOnCode(bool& chosen);
void EnterSelcalOffCode(bool& chosen);
void EnterSelFecCode(bool& chosen);
void EnterArqCode(bool& chosen);
// The call, upper case, and the ARQ code derived from it are stored at once; the ARQ
// code field follows with that code, and escaping from it brings the call back.
void EnterStationCall(bool& chosen);
void EnterBitInversion(bool& chosen);  // BitInvertPattern
void AskSaveSetUp(bool& chosen);

}  // namespace dorv
