// The cast of the simulated band: the stations, the signal each works (its mode and
// speed), their AMTOR selective-call codes and the texts they send (CQ calls, the overs
// of a contact, RTTY garble).
//
// A code is made from a call as DORV777 makes it: the first letter of the call (after
// dropping a portable prefix or suffix) and its last three letters, so K1ABC gives
// KABC and OH6RT gives OHRT.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tono/air/air_mode.h"
#include "tono/band/prng.h"
#include "tono/band/reception.h"

namespace tono {

struct Station {
  const char* call;
  const char* name;
  const char* qth;
  const char* rig;
  // What it sends in and listens for; speed as in Emission (its receiver is set to it).
  Emission signal;
};

inline constexpr Station kStations[] = {
    {"W7RTY", "BOB", "BOISE IDAHO", "TS-850 100 W ES DIPOLE", {AirMode::kRtty, 4545}},
    {"G4FKX", "JOHN", "LEEDS", "FT-990 ES 3 EL BEAM", {AirMode::kAmtor, 0}},
    {"DL2ZAM", "KLAUS", "HAMBURG", "IC-751 ES G5RV", {AirMode::kAscii, 11000}},
    {"JA1TNO", "HIRO", "TOKYO", "TS-940 ES LOOP", {AirMode::kRtty, 4545}},
    {"VK3AMT", "BRUCE", "MELBOURNE", "FT-101 ES VERTICAL", {AirMode::kAmtor, 0}},
    {"OH6RT", "PEKKA", "OULU", "IC-735 ES LONG WIRE", {AirMode::kRtty, 5000}},
    {"PY2QRM", "JOSE", "SAO PAULO", "TS-430 ES INV VEE", {AirMode::kCw, 18}},
};
inline constexpr int kStationCount = static_cast<int>(std::size(kStations));

// The time one character of the station's takes on the air (AMTOR: a third of a block).
uint64_t StationCharTimeUs(int station);
// Whether the station copies this signal cleanly.
bool StationHears(int station, const Emission& signal);

// The selective-call code of a call; empty when the call has no letter.
std::string DeriveArqCode(std::string_view call);

// The station with this call or code; -1 when none.
int FindStationByCall(std::string_view call);
int FindStationByCode(std::string_view code);

// The texts. Line ends are CR LF as the unit sends them to the PC; no line is longer
// than the receive window's 78 columns. arq: the over ends with the change-over "+?"
// instead of K.
std::string CqText(int station, AirMode mode);
// The over of a contact at stage 0 (first answer), 1 or 2 (last, with SK).
std::string ContactText(int station, std::string_view his_call, int stage, bool arq,
                        Xorshift32& rng);
inline constexpr int kContactStages = 3;
std::string GarbleText(Xorshift32& rng);
// One character of garble, as a receiver prints a signal it cannot read.
char GarbleChar(Xorshift32& rng);

}  // namespace tono
