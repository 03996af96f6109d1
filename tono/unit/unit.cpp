#include "tono/unit/unit.h"

#include <algorithm>
#include <utility>

#include "tono/unit/line_framing.h"

namespace tono {

Unit::Unit(std::unique_ptr<Air> air) : own_air_(std::move(air)) {
  UpdatePacing(0);
  if (own_air_ != nullptr) AttachAir(own_air_.get());
}

void Unit::Configure(const pc::LineSettings& settings) {
  pc_line_ = settings;
  output_.Configure(settings);
}

void Unit::SetControl(bool dtr, bool rts) {
  dtr_ = dtr;
  rts_ = rts;
  output_.SetFlow(dtr && rts, now_us_);
}

pc::ModemLines Unit::Modem() const {
  pc::ModemLines lines;
  lines.cts = tx_.Cts();
  lines.dsr = true;
  lines.dcd = true;
  return lines;
}

bool Unit::Receive(uint64_t now_us, pc::RxByte& out) {
  Run(now_us);
  return output_.Take(now_us, out);
}

void Unit::Transmit(uint64_t now_us, uint8_t byte) {
  Run(now_us);
  if (MatchesUnitLine(pc_line_)) {
    HandleByte(now_us_, byte);
    return;
  }
  // The unit's receiver at 1200 8N1 reading a PC set otherwise: what it makes of the
  // character, less what fails its framing check.
  pc::RxByte framed[kMaxFramedBytes];
  const int count = ReframeByte(byte, pc_line_, kUnitLine, framed);
  for (int i = 0; i < count; ++i) {
    if (!framed[i].framing_error) HandleByte(now_us_, framed[i].value);
  }
}

void Unit::PowerCycle() {
  settings_ = {};
  parser_ = {};
  tx_ = {};
  output_.Drop();
  echo_.Reset();
  ToStandby(now_us_);  // the link, if any, goes down with it
  TuneAir(now_us_);    // and what was on air with the transmitter
}

void Unit::Advance(uint64_t now_us) {
  Run(now_us);
}

uint64_t Unit::NextEventUs() const {
  const uint64_t air = air_ != nullptr ? air_->NextEventUs() : UINT64_MAX;
  return std::min({output_.NextUs(), parser_.DeadlineUs(), AmtorNextUs(), tx_.NextUs(), air});
}

void Unit::Run(uint64_t now_us) {
  now_us = std::max(now_us, now_us_);  // time never runs back
  while (true) {
    const uint64_t t_parser = parser_.DeadlineUs();
    const uint64_t t_amtor = AmtorNextUs();
    const uint64_t t_tx = tx_.NextUs();
    const uint64_t t_air = air_ != nullptr ? air_->NextEventUs() : UINT64_MAX;
    const uint64_t t = std::min({t_parser, t_amtor, t_tx, t_air});
    if (t > now_us || t == UINT64_MAX) break;
    now_us_ = std::max(now_us_, t);
    if (t == t_parser) {
      const Parsed parsed = parser_.Expire(t);
      for (int i = 0; i < parsed.count; ++i) Execute(t, parsed.items[i]);
      TuneAir(t);
    } else if (t == t_amtor) {
      ToStandby(t);  // nobody answered the call
    } else if (t == t_tx) {
      StepTransmitter(t);
    } else {
      air_->Advance(t, Listening());
      HearAir(t);
    }
  }
  now_us_ = now_us;
  if (air_ != nullptr) air_->Advance(now_us, Listening());  // nothing due: the time only
  HearAir(now_us);
  TuneAir(now_us);
}

uint64_t Unit::AmtorNextUs() const {
  return amtor_ == AmtorState::kCalling ? call_end_us_ : UINT64_MAX;
}

void Unit::StepTransmitter(uint64_t now_us) {
  const TxOut out = tx_.Step(now_us);
  for (int i = 0; i < out.count; ++i) {
    Echo(now_us, out.chars[i]);
    if (air_ != nullptr) air_->Send(now_us, out.chars[i]);
  }
  // The unit's own change-over comes first; the air's link then agrees.
  if (out.change_over && amtor_ == AmtorState::kIss) {
    amtor_ = AmtorState::kIrs;
    UpdatePacing(now_us);
  }
  if (!out.over_end) return;
  if (!IsAmtorMode(settings_.mode)) {
    if (air_ != nullptr) air_->OverDone(now_us);
  } else if (amtor_ == AmtorState::kFec) {
    if (air_ != nullptr) air_->OverDone(now_us);
    ToStandby(now_us);
  } else if (amtor_ == AmtorState::kIss) {
    ToStandby(now_us, false);  // the end of the over ends the link
  }
}

// The receiver is open: the transmitter off and, in AMTOR, no FEC, call or link.
bool Unit::Listening() const {
  return !tx_.Keyed() && (!IsAmtorMode(settings_.mode) || amtor_ == AmtorState::kStandby);
}

void Unit::UpdatePacing(uint64_t now_us) {
  Pacing pacing = Pacing::kHold;
  if (IsTransmitMode(settings_.mode)) {
    if (!IsAmtorMode(settings_.mode)) {
      pacing = Pacing::kChars;
    } else if (amtor_ == AmtorState::kFec) {
      pacing = Pacing::kFecBlocks;
    } else if (amtor_ == AmtorState::kIss) {
      pacing = Pacing::kArqBlocks;
    }
  }
  tx_.SetPacing(now_us, pacing, CharTimeUs(settings_), settings_.mode == UnitMode::kCw);
}

void Unit::Echo(uint64_t now_us, char c) {
  char bytes[2];
  const int count = echo_.Format(c, bytes);
  for (int i = 0; i < count; ++i) output_.Push(now_us, static_cast<uint8_t>(bytes[i]));
}

void Unit::CopyToPc(uint64_t now_us, char c) {
  if (settings_.lower_case && settings_.mode != UnitMode::kAscii && c >= 'A' && c <= 'Z') {
    c = static_cast<char>(c - 'A' + 'a');
  }
  output_.Push(now_us, static_cast<uint8_t>(c));
}

}  // namespace tono
