#include "tono/band/band_air.h"

#include <algorithm>

#include "tono/band/stations.h"

namespace tono {
namespace {

// The kind of signal the unit keys and listens for (BIT-INV hears RTTY).
AirMode ModeOf(AirCode code) {
  switch (code) {
    case AirCode::kAscii:
      return AirMode::kAscii;
    case AirCode::kCw:
      return AirMode::kCw;
    case AirCode::kAmtor:
      return AirMode::kAmtor;
    case AirCode::kNone:
    case AirCode::kBaudot:
      break;
  }
  return AirMode::kRtty;
}

}  // namespace

BandAir::BandAir(uint32_t seed, bool quiet, std::optional<uint64_t> first_call_us)
    : band_(seed, quiet, first_call_us), garble_(~seed) {}

void BandAir::Send(uint64_t now_us, char c) {
  band_.Hear(c);
  if (link_ != ArqLink::kIss) return;
  const bool change_over = prev_sent_ == '+' && c == '?';
  prev_sent_ = c;
  if (!change_over) return;
  LinkAs(ArqLink::kIrs);  // the linked station sends its over
  band_.ArqOverToStation(now_us, copy_.own_call);
}

void BandAir::EndOver(uint64_t) {
  band_.ForgetHeard();
}

bool BandAir::Heard(char& c) {
  if (heard_.empty()) return false;
  c = heard_.front();
  heard_.pop_front();
  return true;
}

void BandAir::OverDone(uint64_t now_us) {
  band_.OverEnded(now_us, Sending(), copy_.own_call);
}

uint64_t BandAir::NextEventUs() const {
  return std::min({answer_at_us_, change_over_at_us_, band_.NextUs()});
}

void BandAir::Advance(uint64_t now_us, bool listening) {
  now_us_ = std::max(now_us_, now_us);
  if (answer_at_us_ <= now_us) {
    answer_at_us_ = UINT64_MAX;
    LinkAs(ArqLink::kIss);  // the called station answered: the unit sends
    band_.ArqLinked(now_us, called_station_, true, copy_.own_call);
    called_station_ = -1;
    return;
  }
  if (change_over_at_us_ <= now_us) {
    change_over_at_us_ = UINT64_MAX;
    LinkAs(ArqLink::kIss);
    return;
  }
  if (band_.NextUs() <= now_us) StepBand(now_us, listening);
}

void BandAir::StepBand(uint64_t now_us, bool listening) {
  const BandEvent ev = band_.Step(now_us, BandView{listening});
  if (ev.kind == BandEventKind::kArqCall) {
    // Answered while the unit listens in ARQ's mode for this code (own_arq is set there
    // only).
    const bool answer = listening && settings_.own_arq.size() == 4 && ev.code == settings_.own_arq;
    if (!answer) return band_.ArqCallRefused();
    LinkAs(ArqLink::kIrs);
    band_.ArqLinked(now_us, ev.station, false, copy_.own_call);
    return;
  }
  if (ev.kind == BandEventKind::kChar) HearStation(ev, listening);
}

void BandAir::HearStation(const BandEvent& ev, bool listening) {
  const Reception reception = Hears(ev, listening);
  if (reception == Reception::kGarble) {
    // A signal the receiver cannot read: a character for most of the station's, none
    // for its line ends, so that the garble runs on as one line.
    if (ev.c == '\r' || ev.c == '\n' || garble_.Below(5) == 0) return;
    heard_.push_back(GarbleChar(garble_));
    return;
  }
  if (reception != Reception::kCopy) return;
  heard_.push_back(ev.c);
  if (!ev.arq) return;
  const bool change_over = prev_heard_ == '+' && ev.c == '?';
  prev_heard_ = ev.c;
  // The link changes over once the unit has the "+?" (an event of its own, right after).
  if (change_over) change_over_at_us_ = now_us_;
}

Reception BandAir::Hears(const BandEvent& ev, bool listening) const {
  if (ev.arq) {
    return link_ == ArqLink::kIrs && ev.station == band_.linked_station() ? Reception::kCopy
                                                                          : Reception::kNothing;
  }
  if (!listening) return Reception::kNothing;
  const Reception reception = Receive(Listening(), ev.signal);
  // Static prints as the garble it is, where anti-noise does not hold it back.
  if (ev.noise) {
    return reception != Reception::kNothing && !copy_.anti_noise ? Reception::kCopy
                                                                 : Reception::kNothing;
  }
  return reception;
}

// The receiver follows the speed it hears unless a speed was set.
Emission BandAir::Listening() const {
  const AirMode mode = ModeOf(settings_.code);
  const bool set_speed =
      !settings_.speed_auto && (mode == AirMode::kRtty || mode == AirMode::kAscii);
  return {mode, set_speed ? settings_.speed_centibaud : 0};
}

Emission BandAir::Sending() const {
  const AirMode mode = ModeOf(settings_.code);
  switch (mode) {
    case AirMode::kAmtor:
      return {AirMode::kAmtor, 0};
    case AirMode::kCw:
      return {AirMode::kCw, kCwStandardWpm};
    case AirMode::kAscii:
    case AirMode::kRtty:
      break;
  }
  return {mode, settings_.speed_centibaud};
}

void BandAir::ArqCall(const std::string& code) {
  band_.ForgetHeard();
  called_station_ = band_.AnswerArqCall(code);
  answer_at_us_ = called_station_ >= 0 ? now_us_ + kArqAnswerUs : UINT64_MAX;
  LinkAs(ArqLink::kCalling);
}

void BandAir::ArqBreak() {
  if (link_ != ArqLink::kIrs) return;
  band_.ArqBreakIn();  // the station's over is cut
  LinkAs(ArqLink::kIss);
}

// The band's link goes down at once either way: a station has nothing left to send.
void BandAir::ArqStop(bool) {
  if (link_ == ArqLink::kIss || link_ == ArqLink::kIrs) band_.ArqLinkDown();
  called_station_ = -1;
  answer_at_us_ = UINT64_MAX;
  change_over_at_us_ = UINT64_MAX;
  LinkAs(ArqLink::kStandby);
}

void BandAir::LinkAs(ArqLink link) {
  link_ = link;
  prev_sent_ = 0;
  prev_heard_ = 0;
}

}  // namespace tono
