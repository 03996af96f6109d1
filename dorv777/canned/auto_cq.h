// The automatic CQ in AMTOR (the sEnd menu's "Auto CQ" and "Auto CQ DX"): a CQ, 5 s for
// the unit to finish it, then about 30 s waiting for a reply, over and over until the
// wait ends early. The wait shows a box in the type-ahead window counting the seconds
// down from 30; a key or a mouse button ends it, and so does text received once the
// first second or two are over (what comes at once is still the end of the own CQ).
// A reply sounds the alarm; a kill (Ctrl-K, Alt-K) stops everything.
//
// WaitForReply: the wait alone; true when it ended early.
#pragma once

namespace dorv {

bool WaitForReply();
void AutoCq(bool dx);

// The sEnd menu's items 4 and 5 in AMTOR.
inline void AutoPlainCq() {
  AutoCq(false);
}
inline void AutoDxCq() {
  AutoCq(true);
}

}  // namespace dorv
