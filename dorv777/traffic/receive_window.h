// The receive pump and the contact in progress.
//
// ShowReceivedChar moves at most one character from RxRing into the receive window
// (screen columns 2-79, rows 2-15), own echoed text in TxTextForeground and the other
// station's in RxTextForeground, and feeds it to the call capture, which takes the call
// sign that follows " DE " as HisCall once per contact. DeriveSelcal makes the 4-letter
// AMTOR selective-call code of a call sign. The captured call goes into the contact in
// progress (dorv777/station/contact.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/rt/pstring.h"

namespace dorv {

// The receive window, derived from the status row (16) below it.
inline constexpr uint8_t kRxWindowLeft = 2, kRxWindowRight = 79;
inline constexpr uint8_t kRxWindowTop = 2, kRxWindowBottom = 15;
inline constexpr uint8_t kRxWindowLines = kRxWindowBottom - kRxWindowTop + 1;  // 14

inline constexpr std::string_view kCallPattern = " DE ";
// CallMatchProgress once the whole pattern was seen.
inline constexpr uint8_t kCallPatternSeen = 5;
inline constexpr std::size_t kMaxCallCandidate = 13;

// ReplyState values (driven by the auto-CQ wait).
inline constexpr uint8_t kReplyIdle = 0, kReplyListening = 1, kReplyHeard = 2;

struct ReceiveWindowState {
  uint8_t RxCursorX = 1;               // window-relative
  uint8_t RxCursorY = kRxWindowLines;  // text enters at the bottom line
  uint8_t CallMatchProgress = 1;       // 1-4: next pattern character; 5: pattern seen
  pc::rt::PString<kMaxCallCandidate> CallCandidate;
  uint8_t ReplyState = kReplyIdle;
};
ReceiveWindowState& receive_window();
void ResetReceiveWindow();

void ShowReceivedChar();
uint16_t RingNext(uint16_t index);
uint16_t RingPrev(uint16_t index);
// The character at index, without the own-text bit.
char RingChar(uint16_t index);
void CaptureCallSign(char ch);
// The selective-call code of a call sign, or "" when it has no letter.
std::string DeriveSelcal(std::string_view call);
// The call without its portable prefix or suffix (a view into call).
std::string_view TrimPortableCall(std::string_view call);
void ToggleAutoCall();

}  // namespace dorv
