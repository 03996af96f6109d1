// The standard exchanges, built from this station's call and ARQ code and the other
// station's call and name, and queued for sending through the type-ahead buffer; and the
// entries of his call and name on row 25.
//
// SendHisCallDeMyCall (F1): "<his call or QRZ> DE <call> " on a new line; in AMTOR
//   after QRZ also "(<ARQ code>) ".
// SendHisName (F3): " <his name> "; without a name, or outside a transmit mode, the
//   error beep.
// SendCq (plain or DX) and SendInitialCallUp (Alt-F3): a whole over. The link goes to
//   transmit first (in AMTOR the FEC opening), then the call lines, then the over ends.
//   A kill during it (Ctrl-K, Alt-K) stops it. A CQ starts a new contact: his call,
//   name and code are cleared.
// EnterHisCall / EnterHisName: edit the call or name (12 characters); a new call gets
//   its derived selective-call code, and an emptied call empties the name too.
#pragma once

namespace dorv {

void SendHisCallDeMyCall();
void SendHisName();
void SendCq(bool dx);
void SendInitialCallUp();
void EnterHisCall();
void EnterHisName();

// The sEnd menu's items 2 and 3.
inline void SendPlainCq() {
  SendCq(false);
}
inline void SendDxCq() {
  SendCq(true);
}

}  // namespace dorv
