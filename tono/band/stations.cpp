/*
 * Builds what the band's stations send and finds stations in the fixed table kStations, where a
 * station is known by its index. Selective-call codes are derived from the call each time, so the
 * CQ text and the lookup by code agree. Functions that take an index use it unchecked: it must lie
 * in [0, kStationCount). Random texts draw from the caller's generator, so a change in the number
 * or order of draws changes everything the seed gives afterwards.
 */
#include "tono/band/stations.h"

namespace tono {
namespace {

bool IsLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

// The call without its portable part: of the two sides of the first "/", the longer.
std::string_view TrimPortable(std::string_view call) {
  const std::size_t slash = call.find('/');
  if (slash == std::string_view::npos) return call;
  const std::size_t before = slash;
  const std::size_t after = call.size() - slash - 1;
  return after < before ? call.substr(0, slash) : call.substr(slash + 1);
}

}  // namespace

std::string DeriveArqCode(std::string_view call) {
  const std::string_view t = TrimPortable(call);
  std::size_t first = 0;
  while (first < t.size() && !IsLetter(t[first])) ++first;
  if (first == t.size()) return {};
  // Each place starts as the first letter, so a call short of letters still fills the code: G4FK
  // gives GGFK. The loop then fills places 3 down to 1 from the call's end; for OH6RT that is T,
  // R, H, giving OHRT.
  std::string code(4, t[first]);
  int position = 3;
  for (std::size_t i = t.size(); i > 0 && position >= 1; --i) {
    if (i - 1 == 0) break;  // the scan stops at the first character
    if (IsLetter(t[i - 1])) code[static_cast<std::size_t>(position--)] = t[i - 1];
  }
  return code;
}

int FindStationByCall(std::string_view call) {
  for (int i = 0; i < kStationCount; ++i) {
    if (call == kStations[i].call) return i;
  }
  return -1;
}

int FindStationByCode(std::string_view code) {
  // Keeps an empty code from matching a call that yields none.
  if (code.size() != 4) return -1;
  for (int i = 0; i < kStationCount; ++i) {
    if (DeriveArqCode(kStations[i].call) == code) return i;
  }
  return -1;
}

std::string CqText(int station, AirMode mode) {
  const std::string call = kStations[station].call;
  if (mode == AirMode::kAmtor) {
    const std::string code = DeriveArqCode(call);
    return "\r\nCQ CQ CQ DE " + call + " " + call + " (" + code + ")\r\nSELCAL: " + code + " K\r\n";
  }
  return "\r\nCQ CQ CQ DE " + call + " " + call + " K\r\n";
}

std::string ContactText(int station, std::string_view his_call, int stage, bool arq,
                        Xorshift32& rng) {
  const Station& s = kStations[station];
  const std::string his(his_call);
  const std::string me = s.call;
  const std::string tail = his + " DE " + me;
  static constexpr const char* kGreetings[] = {"GM", "GA", "GE"};
  // An ARQ over has to end right at "+?": BandAir turns the link round once the "?" is copied, and
  // anything after it would go unheard.
  switch (stage) {
    case 0:
      return "\r\n" + his + " DE " + me + " " + me + "\r\n" + kGreetings[rng.Below(3)] +
             " OM TNX FER CALL\r\nUR RST 599 599 NAME IS " + s.name + " " + s.name + " QTH " +
             s.qth + "\r\nHW CPY? " + tail + (arq ? " +?" : " K\r\n");
    case 1:
      return "\r\nR R " + tail + "\r\nFB OM TNX FER RPT\r\nRIG HR IS " + s.rig +
             "\r\nWX HR FINE\r\nBTU " + tail + (arq ? " +?" : " K\r\n");
    default:
      return "\r\nR R TNX FER NICE QSO ES HPE CUAGN\r\n73 ES GUD DX\r\n" + tail +
             (arq ? " SK +?" : " SK\r\n");
  }
}

char GarbleChar(Xorshift32& rng) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-?:'(),./";
  // A space costs one draw, another character two; the -1 leaves out the string's closing NUL.
  return rng.Below(6) == 0 ? ' ' : kChars[rng.Below(sizeof kChars - 1)];
}

std::string GarbleText(Xorshift32& rng) {
  const auto length = rng.Between(6, 30);
  std::string text;
  for (uint64_t i = 0; i < length; ++i) text += GarbleChar(rng);
  return text;
}

uint64_t StationCharTimeUs(int station) {
  const Emission& signal = kStations[station].signal;
  switch (signal.mode) {
    case AirMode::kAmtor:
      return kAmtorBlockUs / 3;
    case AirMode::kCw:
      // Multiplying before dividing keeps the precision of the whole-number division; twice the
      // standard speed halves the time.
      return kCwCharUs * kCwStandardWpm / signal.speed;
    case AirMode::kAscii:
      return AsciiCharTimeUs(signal.speed);
    case AirMode::kRtty:
      break;
  }
  return BaudotCharTimeUs(signal.speed);
}

bool StationHears(int station, const Emission& signal) {
  return Receive(kStations[station].signal, signal) == Reception::kCopy;
}

}  // namespace tono
