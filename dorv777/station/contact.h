// The contact in progress: the other station's call sign, name and AMTOR selective-call
// code. Filled by the call capture or by hand, used by the canned texts, the status line
// and the log, and cleared when the contact is closed.
#pragma once

#include "pc/rt/pstring.h"

namespace dorv {

struct ContactState {
  pc::rt::PString<12> HisCall;
  pc::rt::PString<12> HisName;
  pc::rt::PString<4> HisArqCode;
};
ContactState& contact();
void ResetContact();

}  // namespace dorv
