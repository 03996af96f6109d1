// The simulated band: a few stations, each working its own mode and speed, that call
// CQ now and then, answer the unit's CQ or a call to their call sign with the overs of
// a contact when they copy the unit's signal, answer an ARQ call to their code, call the
// unit by ARQ after its AMTOR CQ, and bursts of static. One channel: a station starts
// only when nobody else is sending, and nobody calls CQ while a contact with the unit
// is on (it ends with the station's last over, the link going down, or the unit
// leaving the station waiting for a few minutes). Every choice comes from the seed; a
// quiet band has nobody on it.
//
// The band hears the unit through Hear and OverEnded and the ARQ calls; it sends
// through Step, one character per event, at the pace of the signal (a character time
// in RTTY, ASCII and CW, blocks of three per 450 ms in AMTOR). Whether and how the unit
// copies a character is decided where the band meets the unit (band_air.h, reception.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tono/air/air_mode.h"
#include "tono/band/prng.h"
#include "tono/band/reception.h"
#include "tono/band/stations.h"

namespace tono {

// What the band needs to know of the unit to start a transmission.
struct BandView {
  bool listening = true;  // the unit is not sending, calling or linked
};

enum class BandEventKind : uint8_t { kNone, kChar, kArqCall };

struct BandEvent {
  BandEventKind kind = BandEventKind::kNone;
  char c = 0;
  Emission signal;     // what the character is sent in
  bool arq = false;    // traffic of an ARQ link with the unit
  bool noise = false;  // garble, not a station
  int station = -1;
  std::string code;  // kArqCall: the selective call code called
};

class Band {
 public:
  static constexpr std::size_t kHeardLimit = 2048;
  // How long a station in a contact waits for the unit's next over before it gives up.
  static constexpr uint64_t kContactWaitUs = 180'000'000;

  // first_call_us: when the band's first CQ comes; without it, the seed chooses.
  Band(uint32_t seed, bool quiet, std::optional<uint64_t> first_call_us = std::nullopt);

  uint64_t NextUs() const;
  // Handles the earliest thing due by now_us (call only when NextUs() <= now_us).
  BandEvent Step(uint64_t now_us, const BandView& view);

  // The unit's transmission, character by character, and the end of its over.
  void Hear(char c);
  void ForgetHeard() { heard_.clear(); }
  // signal: what the unit sent the over in.
  void OverEnded(uint64_t now_us, const Emission& signal, std::string_view unit_call);

  // ARQ: the station that answers a call to this code, or -1.
  int AnswerArqCall(std::string_view code) const;
  // A link is up; unit_sends: the unit called and is the sending side.
  void ArqLinked(uint64_t now_us, int station, bool unit_sends, std::string_view unit_call);
  // The unit's "+?" went out: the linked station sends its over.
  void ArqOverToStation(uint64_t now_us, std::string_view unit_call);
  void ArqBreakIn();
  void ArqLinkDown();
  void ArqCallRefused();

  int linked_station() const { return linked_; }
  // The station in a contact with the unit, or -1.
  int contact_station() const { return contact_; }
  bool Busy() const { return tx_.station >= 0 || tx_.noise; }

 private:
  struct Transmission {
    int station = -1;
    Emission signal;
    bool arq = false;
    bool noise = false;
    bool last_of_contact = false;
    std::string text;
    std::size_t next = 0;
    uint64_t start_us = 0;
    uint64_t char_time_us = 0;  // 0: AMTOR blocks
    uint64_t next_us = UINT64_MAX;
  };
  enum class Action : uint8_t { kNone, kReply, kArqCall, kArqReply };
  struct Pending {
    Action action = Action::kNone;
    int station = -1;
    uint64_t at_us = UINT64_MAX;
    std::string his_call;
    std::string code;
  };

  void Start(uint64_t now_us, int station, std::string text, bool arq);
  void StartNoise(uint64_t now_us);
  void Finished(uint64_t now_us);
  void BeginContact(int station);
  void EndContact(uint64_t now_us);
  uint64_t CharDueUs(const Transmission& t, std::size_t index) const;
  uint64_t DurationUs(const Transmission& t) const;
  std::string NextContactText(int station, std::string_view his_call, bool arq, bool& last);
  int StationHearing(const Emission& signal);
  bool ChannelFree() const { return !Busy() && pending_.action == Action::kNone; }

  Xorshift32 rng_;
  bool quiet_;
  Transmission tx_;
  Pending pending_;
  uint64_t next_cq_us_ = UINT64_MAX;
  uint64_t next_garble_us_ = UINT64_MAX;
  int stage_[kStationCount] = {};
  int linked_ = -1;
  int contact_ = -1;
  uint64_t contact_until_us_ = UINT64_MAX;  // the station gives up waiting
  std::string link_call_;
  std::string heard_;
};

}  // namespace tono
