#include "tono/band/band.h"

#include <algorithm>

#include "tono/band/over_parser.h"

namespace tono {
namespace {

constexpr uint64_t kSecondUs = 1'000'000;
// A station calls CQ this long after the band was last busy with one.
constexpr uint64_t kCqGapMinUs = 40 * kSecondUs, kCqGapMaxUs = 120 * kSecondUs;
// Retry when the unit is busy or the channel taken.
constexpr uint64_t kRetryMinUs = 5 * kSecondUs, kRetryMaxUs = 20 * kSecondUs;
constexpr uint64_t kGarbleGapMinUs = 60 * kSecondUs, kGarbleGapMaxUs = 240 * kSecondUs;
// How long a station takes to come back after an over.
constexpr uint64_t kReplyMinUs = 2 * kSecondUs, kReplyMaxUs = 5 * kSecondUs;
constexpr uint64_t kArqCallMinUs = 3 * kSecondUs, kArqCallMaxUs = 6 * kSecondUs;
constexpr uint64_t kArqTurnUs = 1 * kSecondUs;

}  // namespace

Band::Band(uint32_t seed, bool quiet, std::optional<uint64_t> first_call_us)
    : rng_(seed), quiet_(quiet) {
  if (quiet_) return;
  next_cq_us_ = rng_.Between(kCqGapMinUs, kCqGapMaxUs);
  // Drawn all the same, so a given first call leaves the rest of the band as the seed has it.
  if (first_call_us) next_cq_us_ = *first_call_us;
  next_garble_us_ = rng_.Between(kGarbleGapMinUs, kGarbleGapMaxUs);
}

uint64_t Band::NextUs() const {
  return std::min({tx_.next_us, pending_.at_us, next_cq_us_, next_garble_us_});
}

uint64_t Band::CharDueUs(const Transmission& t, std::size_t index) const {
  if (t.char_time_us == 0) return t.start_us + (index / 3 + 1) * kAmtorBlockUs;
  return t.start_us + (index + 1) * t.char_time_us;
}

uint64_t Band::DurationUs(const Transmission& t) const {
  return t.text.empty() ? 0 : CharDueUs(t, t.text.size() - 1) - t.start_us;
}

void Band::Start(uint64_t now_us, int station, std::string text, bool arq) {
  tx_ = {};
  tx_.station = station;
  tx_.signal = kStations[station].signal;
  tx_.arq = arq;
  tx_.text = std::move(text);
  tx_.start_us = now_us;
  tx_.char_time_us = tx_.signal.mode == AirMode::kAmtor ? 0 : StationCharTimeUs(station);
  tx_.next_us = tx_.text.empty() ? UINT64_MAX : CharDueUs(tx_, 0);
}

// Static: a crash of garble at RTTY's pace, heard in whatever the receiver listens for
// as the unit decides.
void Band::StartNoise(uint64_t now_us) {
  tx_ = {};
  tx_.noise = true;
  tx_.signal = {AirMode::kRtty, kBaudotStandardCentibaud};
  tx_.text = GarbleText(rng_);
  tx_.start_us = now_us;
  tx_.char_time_us = BaudotCharTimeUs(kBaudotStandardCentibaud);
  tx_.next_us = CharDueUs(tx_, 0);
}

// A transmission's last character went out.
void Band::Finished(uint64_t now_us) {
  const Transmission done = std::move(tx_);
  tx_ = {};
  if (done.station < 0 || done.station != contact_ || done.arq) return;
  if (done.last_of_contact) return EndContact(now_us);
  contact_until_us_ = now_us + kContactWaitUs;
}

void Band::BeginContact(int station) {
  contact_ = station;
  contact_until_us_ = UINT64_MAX;  // until the station has sent its over
}

void Band::EndContact(uint64_t now_us) {
  contact_ = -1;
  contact_until_us_ = UINT64_MAX;
  // The channel stays quiet a little before somebody calls again.
  next_cq_us_ = std::max(next_cq_us_, now_us + rng_.Between(kRetryMinUs, kRetryMaxUs));
}

std::string Band::NextContactText(int station, std::string_view his_call, bool arq, bool& last) {
  const int stage = stage_[station];
  stage_[station] = (stage + 1) % kContactStages;
  last = stage == kContactStages - 1;
  return ContactText(station, his_call, stage, arq, rng_);
}

// One of the stations that copy the signal, or -1 when none does.
int Band::StationHearing(const Emission& signal) {
  int hearing[kStationCount];
  int count = 0;
  for (int i = 0; i < kStationCount; ++i) {
    if (StationHears(i, signal)) hearing[count++] = i;
  }
  return count == 0 ? -1 : hearing[rng_.Below(static_cast<uint32_t>(count))];
}

BandEvent Band::Step(uint64_t now_us, const BandView& view) {
  BandEvent ev;
  if (tx_.next_us <= now_us && tx_.next_us <= pending_.at_us) {
    ev.kind = BandEventKind::kChar;
    ev.c = tx_.text[tx_.next];
    ev.signal = tx_.signal;
    ev.arq = tx_.arq;
    ev.noise = tx_.noise;
    ev.station = tx_.station;
    if (++tx_.next >= tx_.text.size()) {
      Finished(now_us);
    } else {
      tx_.next_us = CharDueUs(tx_, tx_.next);
    }
    return ev;
  }
  if (pending_.at_us <= now_us) {
    Pending p = pending_;
    if (p.action == Action::kReply && Busy()) {
      pending_.at_us = now_us + kSecondUs;  // wait for the channel
      return ev;
    }
    pending_ = {};
    bool last = false;
    switch (p.action) {
      case Action::kReply:
        Start(now_us, p.station, NextContactText(p.station, p.his_call, false, last), false);
        tx_.last_of_contact = last;
        break;
      case Action::kArqCall:
        link_call_ = p.his_call;
        ev.kind = BandEventKind::kArqCall;
        ev.station = p.station;
        ev.code = p.code;
        ev.signal = kStations[p.station].signal;
        break;
      case Action::kArqReply:
        if (linked_ == p.station) {
          Start(now_us, p.station, NextContactText(p.station, link_call_, true, last), true);
        }
        break;
      case Action::kNone:
        break;
    }
    return ev;
  }
  if (next_cq_us_ <= now_us && next_cq_us_ <= next_garble_us_) {
    if (contact_ >= 0 && now_us >= contact_until_us_ && pending_.action == Action::kNone) {
      EndContact(now_us);  // the unit never came back to the station
      return ev;
    }
    if (view.listening && ChannelFree() && linked_ < 0 && contact_ < 0) {
      const int station = static_cast<int>(rng_.Below(kStationCount));
      Start(now_us, station, CqText(station, kStations[station].signal.mode), false);
      next_cq_us_ = now_us + DurationUs(tx_) + rng_.Between(kCqGapMinUs, kCqGapMaxUs);
    } else {
      next_cq_us_ = now_us + rng_.Between(kRetryMinUs, kRetryMaxUs);
    }
    return ev;
  }
  if (next_garble_us_ <= now_us) {
    if (view.listening && ChannelFree() && linked_ < 0 && contact_ < 0) {
      StartNoise(now_us);
      next_garble_us_ = now_us + DurationUs(tx_) + rng_.Between(kGarbleGapMinUs, kGarbleGapMaxUs);
    } else {
      next_garble_us_ = now_us + rng_.Between(kRetryMinUs, kRetryMaxUs);
    }
  }
  return ev;
}

void Band::Hear(char c) {
  heard_ += c;
  if (heard_.size() > kHeardLimit) heard_.erase(0, heard_.size() - kHeardLimit);
}

void Band::OverEnded(uint64_t now_us, const Emission& signal, std::string_view unit_call) {
  const HeardOver over = ParseOver(heard_);
  heard_.clear();
  if (quiet_) return;
  int station = over.called_station;
  if (station >= 0 && !StationHears(station, signal)) return;  // it cannot read the call
  if (station < 0 && over.cq) {
    station = StationHearing(signal);
    if (station < 0) return;
    stage_[station] = 0;  // a new contact
  }
  if (station < 0) return;
  std::string his_call = over.sender_call;
  if (his_call.empty() && LooksLikeCall(unit_call)) his_call = unit_call;
  if (his_call.empty() || FindStationByCall(his_call) >= 0) return;
  BeginContact(station);
  if (signal.mode == AirMode::kAmtor) {
    const std::string code = over.code.empty() ? DeriveArqCode(his_call) : over.code;
    pending_ = {Action::kArqCall, station, now_us + rng_.Between(kArqCallMinUs, kArqCallMaxUs),
                his_call, code};
  } else {
    pending_ = {
        Action::kReply, station, now_us + rng_.Between(kReplyMinUs, kReplyMaxUs), his_call, {}};
  }
}

int Band::AnswerArqCall(std::string_view code) const {
  const int station = quiet_ ? -1 : FindStationByCode(code);
  if (station < 0 || kStations[station].signal.mode != AirMode::kAmtor) return -1;
  return station;
}

void Band::ArqLinked(uint64_t now_us, int station, bool unit_sends, std::string_view unit_call) {
  linked_ = station;
  BeginContact(station);
  heard_.clear();
  if (unit_sends) {
    stage_[station] = 0;
    link_call_ = LooksLikeCall(unit_call) ? std::string(unit_call) : std::string();
    return;
  }
  pending_ = {Action::kArqReply, station, now_us + kArqTurnUs, {}, {}};
}

void Band::ArqOverToStation(uint64_t now_us, std::string_view unit_call) {
  const HeardOver over = ParseOver(heard_);
  heard_.clear();
  if (linked_ < 0) return;
  if (!over.sender_call.empty() && FindStationByCall(over.sender_call) < 0) {
    link_call_ = over.sender_call;
  }
  if (link_call_.empty()) link_call_ = LooksLikeCall(unit_call) ? std::string(unit_call) : "QRZ";
  pending_ = {Action::kArqReply, linked_, now_us + kArqTurnUs, {}, {}};
}

void Band::ArqBreakIn() {
  if (tx_.arq) tx_ = {};
  if (pending_.action == Action::kArqReply) pending_ = {};
}

void Band::ArqCallRefused() {
  link_call_.clear();
  contact_ = -1;
  contact_until_us_ = UINT64_MAX;
}

void Band::ArqLinkDown() {
  if (linked_ >= 0 && linked_ == contact_) {
    contact_ = -1;
    contact_until_us_ = UINT64_MAX;
  }
  linked_ = -1;
  link_call_.clear();
  heard_.clear();
  if (tx_.arq) tx_ = {};
  if (pending_.action == Action::kArqReply) pending_ = {};
}

}  // namespace tono
