// The AMTOR link procedures that the operator starts with one key: the FEC opening
// before a CQ or call-up, the ARQ, FEC and SEL-FEC calls, and the link-down message.
// The unit runs the links; these send its commands straight to the port and queue any
// text through the type-ahead buffer.
//
// SendFecIdle: ESC "B", then 6 s of "*** IDLE ***" on the message line while the unit
//   sends FEC idle (Ctrl-K or Alt-K kill the transmitter and end the wait).
// SendArqCall / SendSelFecCall: ask for the code on row 25 (four letters or nothing; an
//   invalid code beeps and is asked again, Esc sends nothing), leave AMTOR-L for AMTOR,
//   then ESC "A" or ESC "C" and the code. After an ARQ call this side sends, so the
//   unit's echo is own text until the first change-over.
// SendFec: ESC "B" (AMTOR-L switched to AMTOR first).
// SendLinkDown: "<his call> DE <call> SK  ... LINK DOWN AT hh:mm:ss UTC ..." on a new
//   line, then the end of the over.
#pragma once

#include "pc/rt/pstring.h"

namespace dorv {

struct AmtorCallState {
  pc::rt::PString<4> SelFecCallCode;  // the code of the last SEL-FEC call
};
AmtorCallState& amtor_calls();
void ResetAmtorCalls();

void SendFecIdle();
void SendArqCall();
void SendFec();
void SendSelFecCall();
void SendLinkDown();

}  // namespace dorv
