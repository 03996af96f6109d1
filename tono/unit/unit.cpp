#include "tono/unit/unit.h"

#include <algorithm>

#include "tono/unit/line_framing.h"

namespace tono {

Unit::Unit(const SimOptions& options)
    : band_(options.seed, options.quiet, options.first_call_us), garble_(~options.seed) {
  UpdatePacing(0);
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
  band_.ForgetHeard();
  settings_ = {};
  parser_ = {};
  tx_ = {};
  output_.Drop();
  echo_.Reset();
  prev_rx_ = 0;
  ToStandby(now_us_);  // the link, if any, goes down with it
}

void Unit::Advance(uint64_t now_us) {
  Run(now_us);
}

uint64_t Unit::NextEventUs() const {
  return std::min(
      {output_.NextUs(), parser_.DeadlineUs(), AmtorNextUs(), tx_.NextUs(), band_.NextUs()});
}

void Unit::Run(uint64_t now_us) {
  now_us = std::max(now_us, now_us_);  // time never runs back
  while (true) {
    const uint64_t t_parser = parser_.DeadlineUs();
    const uint64_t t_amtor = AmtorNextUs();
    const uint64_t t_tx = tx_.NextUs();
    const uint64_t t_band = band_.NextUs();
    const uint64_t t = std::min({t_parser, t_amtor, t_tx, t_band});
    if (t > now_us || t == UINT64_MAX) break;
    now_us_ = std::max(now_us_, t);
    if (t == t_parser) {
      const Parsed parsed = parser_.Expire(t);
      for (int i = 0; i < parsed.count; ++i) Execute(t, parsed.items[i]);
    } else if (t == t_amtor) {
      StepAmtor(t);
    } else if (t == t_tx) {
      StepTransmitter(t);
    } else {
      StepBand(t);
    }
  }
  now_us_ = now_us;
  HearAir(now_us);
  TuneAir(now_us);
}

uint64_t Unit::AmtorNextUs() const {
  return amtor_ == AmtorState::kCalling ? std::min(link_at_us_, call_end_us_) : UINT64_MAX;
}

void Unit::StepAmtor(uint64_t now_us) {
  if (now_us >= link_at_us_) {
    amtor_ = AmtorState::kIss;
    linked_ = link_station_;
    link_at_us_ = UINT64_MAX;
    call_end_us_ = UINT64_MAX;
    band_.ArqLinked(now_us, linked_, true, settings_.station_call);
    UpdatePacing(now_us);
  } else {
    ToStandby(now_us);  // nobody answered the call
  }
}

void Unit::StepTransmitter(uint64_t now_us) {
  const TxOut out = tx_.Step(now_us);
  for (int i = 0; i < out.count; ++i) {
    Echo(now_us, out.chars[i]);
    band_.Hear(out.chars[i]);
    if (air_ != nullptr) air_->Send(now_us, out.chars[i]);
  }
  if (out.change_over && amtor_ == AmtorState::kIss) {
    amtor_ = AmtorState::kIrs;
    prev_rx_ = 0;
    UpdatePacing(now_us);
    band_.ArqOverToStation(now_us, settings_.station_call);
  }
  if (!out.over_end) return;
  if (!IsAmtorMode(settings_.mode)) {
    band_.OverEnded(now_us, Sending(), settings_.station_call);
  } else if (amtor_ == AmtorState::kFec) {
    band_.OverEnded(now_us, Sending(), settings_.station_call);
    ToStandby(now_us);
  } else if (amtor_ == AmtorState::kIss) {
    ToStandby(now_us, false);  // the end of the over ends the link
  }
}

void Unit::StepBand(uint64_t now_us) {
  const BandEvent ev = band_.Step(now_us, View());
  if (ev.kind == BandEventKind::kArqCall) {
    const bool answer = settings_.mode == UnitMode::kAmtor && amtor_ == AmtorState::kStandby &&
                        settings_.arq_code.size() == 4 && ev.code == settings_.arq_code;
    if (!answer) {
      band_.ArqCallRefused();
      return;
    }
    amtor_ = AmtorState::kIrs;
    linked_ = ev.station;
    prev_rx_ = 0;
    UpdatePacing(now_us);
    band_.ArqLinked(now_us, ev.station, false, settings_.station_call);
    return;
  }
  if (ev.kind != BandEventKind::kChar) return;
  const Reception reception = Hears(ev);
  if (reception == Reception::kGarble) return GarbleToPc(now_us, ev.c);
  if (reception != Reception::kCopy) return;
  CopyToPc(now_us, ev.c);
  if (ev.arq) {
    const bool change_over = prev_rx_ == '+' && ev.c == '?';
    prev_rx_ = ev.c;
    if (change_over) {
      amtor_ = AmtorState::kIss;
      UpdatePacing(now_us);
    }
  }
}

Reception Unit::Hears(const BandEvent& ev) const {
  if (ev.arq) {
    return amtor_ == AmtorState::kIrs && ev.station == linked_ ? Reception::kCopy
                                                               : Reception::kNothing;
  }
  if (tx_.Keyed()) return Reception::kNothing;
  if (IsAmtorMode(settings_.mode) && amtor_ != AmtorState::kStandby) return Reception::kNothing;
  const Reception reception = tono::Receive(Listening(), ev.signal);
  // Static prints as the garble it is, where anti-noise does not hold it back.
  if (ev.noise) {
    return reception != Reception::kNothing && !settings_.anti_noise ? Reception::kCopy
                                                                     : Reception::kNothing;
  }
  return reception;
}

// The receiver follows the speed it hears unless a speed was set.
Emission Unit::Listening() const {
  const AirMode mode = AirModeOf(settings_.mode);
  const bool set_speed =
      !settings_.speed_auto && (mode == AirMode::kRtty || mode == AirMode::kAscii);
  return {mode, set_speed ? settings_.speed_centibaud : 0};
}

Emission Unit::Sending() const {
  switch (AirModeOf(settings_.mode)) {
    case AirMode::kAmtor:
      return {AirMode::kAmtor, 0};
    case AirMode::kCw:
      return {AirMode::kCw, kCwStandardWpm};
    case AirMode::kAscii:
    case AirMode::kRtty:
      break;
  }
  return {AirModeOf(settings_.mode), BaudotSpeedCentibaud(settings_)};
}

BandView Unit::View() const {
  BandView view;
  view.listening = !tx_.Keyed() && (!IsAmtorMode(settings_.mode) || amtor_ == AmtorState::kStandby);
  return view;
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

// A signal the receiver cannot read: a character for most of the station's, none for
// its line ends, so that the garble runs on as one line.
void Unit::GarbleToPc(uint64_t now_us, char c) {
  if (c == '\r' || c == '\n' || garble_.Below(5) == 0) return;
  CopyToPc(now_us, GarbleChar(garble_));
}

void Unit::CopyToPc(uint64_t now_us, char c) {
  if (settings_.lower_case && settings_.mode != UnitMode::kAscii && c >= 'A' && c <= 'Z') {
    c = static_cast<char>(c - 'A' + 'a');
  }
  output_.Push(now_us, static_cast<uint8_t>(c));
}

}  // namespace tono
