#include "tono/band.h"

#include <algorithm>

#include "tono/over_parser.h"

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

uint64_t Band::CharTimeFor(AirMode mode, const BandView& view) const {
  if (mode == view.mode) return view.char_time_us;
  switch (mode) {
    case AirMode::kAscii:
      return 100'000;
    case AirMode::kCw:
      return kCwCharUs;
    case AirMode::kAmtor:
      return kAmtorBlockUs / 3;
    case AirMode::kRtty:
      break;
  }
  return 165'000;
}

uint64_t Band::CharDueUs(const Transmission& t, std::size_t index) const {
  if (t.char_time_us == 0) return t.start_us + (index / 3 + 1) * kAmtorBlockUs;
  return t.start_us + (index + 1) * t.char_time_us;
}

uint64_t Band::DurationUs(const Transmission& t) const {
  return t.text.empty() ? 0 : CharDueUs(t, t.text.size() - 1) - t.start_us;
}

void Band::Start(uint64_t now_us, int station, AirMode mode, std::string text, bool arq, bool noise,
                 const BandView& view) {
  tx_ = {};
  tx_.station = station;
  tx_.mode = mode;
  tx_.arq = arq;
  tx_.noise = noise;
  tx_.text = std::move(text);
  tx_.start_us = now_us;
  tx_.char_time_us = mode == AirMode::kAmtor ? 0 : CharTimeFor(mode, view);
  tx_.next_us = tx_.text.empty() ? UINT64_MAX : CharDueUs(tx_, 0);
}

std::string Band::NextContactText(int station, std::string_view his_call, bool arq) {
  const int stage = stage_[station];
  stage_[station] = (stage + 1) % kContactStages;
  return ContactText(station, his_call, stage, arq, rng_);
}

BandEvent Band::Step(uint64_t now_us, const BandView& view) {
  BandEvent ev;
  if (tx_.next_us <= now_us && tx_.next_us <= pending_.at_us) {
    ev.kind = BandEventKind::kChar;
    ev.c = tx_.text[tx_.next];
    ev.mode = tx_.mode;
    ev.arq = tx_.arq;
    ev.noise = tx_.noise;
    ev.station = tx_.station;
    if (++tx_.next >= tx_.text.size()) {
      tx_ = {};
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
    switch (p.action) {
      case Action::kReply:
        Start(now_us, p.station, p.mode, NextContactText(p.station, p.his_call, false), false,
              false, view);
        break;
      case Action::kArqCall:
        link_call_ = p.his_call;
        ev.kind = BandEventKind::kArqCall;
        ev.station = p.station;
        ev.code = p.code;
        ev.mode = AirMode::kAmtor;
        break;
      case Action::kArqReply:
        if (linked_ == p.station) {
          Start(now_us, p.station, AirMode::kAmtor, NextContactText(p.station, link_call_, true),
                true, false, view);
        }
        break;
      case Action::kNone:
        break;
    }
    return ev;
  }
  if (next_cq_us_ <= now_us && next_cq_us_ <= next_garble_us_) {
    if (view.listening && ChannelFree() && linked_ < 0) {
      const int station = static_cast<int>(rng_.Below(kStationCount));
      Start(now_us, station, view.mode, CqText(station, view.mode), false, false, view);
      next_cq_us_ = now_us + DurationUs(tx_) + rng_.Between(kCqGapMinUs, kCqGapMaxUs);
    } else {
      next_cq_us_ = now_us + rng_.Between(kRetryMinUs, kRetryMaxUs);
    }
    return ev;
  }
  if (next_garble_us_ <= now_us) {
    if (view.mode == AirMode::kRtty && view.listening && ChannelFree() && linked_ < 0) {
      Start(now_us, -1, AirMode::kRtty, GarbleText(rng_), false, true, view);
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

void Band::OverEnded(uint64_t now_us, AirMode mode, std::string_view unit_call) {
  const HeardOver over = ParseOver(heard_);
  heard_.clear();
  if (quiet_) return;
  int station = over.called_station;
  if (station < 0 && over.cq) {
    station = static_cast<int>(rng_.Below(kStationCount));
    stage_[station] = 0;  // a new contact
  }
  if (station < 0) return;
  std::string his_call = over.sender_call;
  if (his_call.empty() && LooksLikeCall(unit_call)) his_call = unit_call;
  if (his_call.empty() || FindStationByCall(his_call) >= 0) return;
  if (mode == AirMode::kAmtor) {
    const std::string code = over.code.empty() ? DeriveArqCode(his_call) : over.code;
    pending_ = {
        Action::kArqCall, station, now_us + rng_.Between(kArqCallMinUs, kArqCallMaxUs), mode,
        his_call,         code};
  } else {
    pending_ = {Action::kReply, station,  now_us + rng_.Between(kReplyMinUs, kReplyMaxUs),
                mode,           his_call, {}};
  }
}

int Band::AnswerArqCall(std::string_view code) const {
  return quiet_ ? -1 : FindStationByCode(code);
}

void Band::ArqLinked(uint64_t now_us, int station, bool unit_sends, std::string_view unit_call) {
  linked_ = station;
  heard_.clear();
  if (unit_sends) {
    stage_[station] = 0;
    link_call_ = LooksLikeCall(unit_call) ? std::string(unit_call) : std::string();
    return;
  }
  pending_ = {Action::kArqReply, station, now_us + kArqTurnUs, AirMode::kAmtor, {}, {}};
}

void Band::ArqOverToStation(uint64_t now_us, std::string_view unit_call) {
  const HeardOver over = ParseOver(heard_);
  heard_.clear();
  if (linked_ < 0) return;
  if (!over.sender_call.empty() && FindStationByCall(over.sender_call) < 0) {
    link_call_ = over.sender_call;
  }
  if (link_call_.empty()) link_call_ = LooksLikeCall(unit_call) ? std::string(unit_call) : "QRZ";
  pending_ = {Action::kArqReply, linked_, now_us + kArqTurnUs, AirMode::kAmtor, {}, {}};
}

void Band::ArqBreakIn() {
  if (tx_.arq) tx_ = {};
  if (pending_.action == Action::kArqReply) pending_ = {};
}

void Band::ArqLinkDown() {
  linked_ = -1;
  link_call_.clear();
  heard_.clear();
  if (tx_.arq) tx_ = {};
  if (pending_.action == Action::kArqReply) pending_ = {};
}

}  // namespace tono
