// How a station on the band reads an over it heard from the unit: whether it was a CQ
// (or QRZ), which station it called ("<call> DE <mycall>"), the sender's call (the
// first call after a " DE ") and the AMTOR code it gave ("(KABC)" or "SELCAL: KABC").
#pragma once

#include <string>
#include <string_view>

namespace tono {

struct HeardOver {
  bool cq = false;
  int called_station = -1;  // index into kStations
  std::string sender_call;  // empty when no call followed a " DE "
  std::string code;         // empty when the over named none
};

HeardOver ParseOver(std::string_view text);

// A call sign as stations take one: 3 to 12 of "/", digits and letters, with a digit
// and a letter.
bool LooksLikeCall(std::string_view token);

}  // namespace tono
