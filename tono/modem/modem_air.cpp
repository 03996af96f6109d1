#include "tono/modem/modem_air.h"

#include <algorithm>
#include <iterator>

namespace tono::modem {
namespace {

// A second transmitter's audio added to what is in out already.
template <class Transmitter>
void AddRender(Transmitter& tx, float* out, std::size_t count) {
  float block[256];
  for (std::size_t done = 0; done < count && tx.Ptt();) {
    const std::size_t n = std::min(count - done, std::size(block));
    tx.Render(block, n);
    for (std::size_t i = 0; i < n; ++i) out[done + i] += block[i];
    done += n;
  }
}

// AMTOR outside a FEC transmission: the ARQ modem hears, keys and links.
bool OnArq(const AirSettings& s) {
  return s.code == AirCode::kAmtor && !s.fec;
}

}  // namespace

ModemAir::ModemAir(double in_rate, double out_rate, uint8_t ascii_bits)
    : in_rate_(in_rate),
      ascii_bits_(ascii_bits),
      modulator_(out_rate),
      demodulator_(in_rate),
      cw_modulator_(out_rate),
      cw_demodulator_(in_rate),
      amtor_tx_(out_rate),
      amtor_rx_(in_rate),
      arq_(in_rate, out_rate) {
  Tune(settings_);
}

void ModemAir::Tune(const AirSettings& settings) {
  AirSettings s = settings;
  s.ascii_bits = ascii_bits_;
  if (tuned_ && s == settings_) return;
  const AirSettings old = settings_;
  settings_ = s;
  const FskFormat rx = FormatOf(s, s.rx_inverted);
  const FskFormat old_rx = FormatOf(old, old.rx_inverted);
  const bool rx_changed = !tuned_ || s.code != old.code || s.speed_auto != old.speed_auto ||
                          rx.baud != old_rx.baud || rx.mark_hz != old_rx.mark_hz ||
                          rx.space_hz != old_rx.space_hz || rx.data_bits != old_rx.data_bits;
  if (rx_changed) demodulator_.SetFormat(rx, s.speed_auto);
  baudot_.SetUsOnSpace(s.us_on_space);
  modulator_.SetFormat(FormatOf(s, s.tx_inverted), s.diddle, s.us_on_space);
  if (s.code == AirCode::kNone || s.code == AirCode::kCw || s.code == AirCode::kAmtor) {
    modulator_.Abort();
  }
  TuneAmtor(old);
  if (s.code != AirCode::kCw) cw_modulator_.Abort();
  cw_modulator_.SetKeying(s.cw_wpm, kCwPitchHz);
  if (!tuned_ || s.cw_wpm != old.cw_wpm || (s.code == AirCode::kCw) != (old.code == AirCode::kCw)) {
    cw_demodulator_.SetKeying(s.cw_wpm, kCwPitchHz);
  }
  tuned_ = true;
}

void ModemAir::Send(uint64_t, char c) {
  if (settings_.code == AirCode::kNone) return;
  if (settings_.code == AirCode::kCw) return cw_modulator_.Send(c);
  if (settings_.code == AirCode::kAmtor) {
    if (amtor_tx_.fec().Active()) return amtor_tx_.fec().Send(c);
    if (arq_.station().state() != amtor::ArqStation::State::kStandby) arq_.station().Send(c);
    return;
  }
  modulator_.Send(c);
}

void ModemAir::EndOver(uint64_t) {
  modulator_.End();
  cw_modulator_.End();
  amtor_tx_.fec().End();  // (an ARQ link ends by ArqStop)
}

void ModemAir::ArqCall(const std::string& code) {
  if (OnArq(settings_)) arq_.station().Call(code);
}

void ModemAir::ArqBreak() {
  if (arq_.station().state() == amtor::ArqStation::State::kIrs) arq_.station().Break();
}

void ModemAir::ArqStop(bool at_once) {
  if (!at_once && arq_.station().state() == amtor::ArqStation::State::kIss) {
    return arq_.station().End();
  }
  arq_.station().Stop();
  arq_.Abort();
}

ArqLink ModemAir::ArqState() const {
  switch (arq_.station().state()) {
    case amtor::ArqStation::State::kStandby:
      return ArqLink::kStandby;
    case amtor::ArqStation::State::kCalling:
      return ArqLink::kCalling;
    case amtor::ArqStation::State::kIss:
      return ArqLink::kIss;
    case amtor::ArqStation::State::kIrs:
      return ArqLink::kIrs;
  }
  return ArqLink::kStandby;
}

bool ModemAir::Heard(char& c) {
  if (heard_.empty()) return false;
  c = heard_.front();
  heard_.pop_front();
  return true;
}

void ModemAir::Receive(const float* in, std::size_t count) {
  if (settings_.code == AirCode::kNone) return;
  if (OnArq(settings_)) {
    arq_.Receive(in, count);  // its own timing and deafness
    char c = 0;
    while (arq_.station().Take(c)) Hear(c);
  }
  const bool ptt = Ptt();
  if (ptt) {
    was_ptt_ = true;
    return;
  }
  if (was_ptt_) {
    was_ptt_ = false;
    deaf_samples_ = static_cast<std::size_t>(kRxHoldMs * in_rate_ / 1000);
    demodulator_.Reset();
    cw_demodulator_.Reset();
    amtor_rx_.Reset();
    fec_decoder_.Reset();
    baudot_.Reset();
  }
  if (deaf_samples_ >= count) {
    deaf_samples_ -= count;
    return;
  }
  in += deaf_samples_;
  count -= deaf_samples_;
  deaf_samples_ = 0;
  if (settings_.code == AirCode::kAmtor) return ReceiveAmtor(in, count);
  if (settings_.code == AirCode::kCw) {
    cw_demodulator_.Process(in, count);
    char c = 0;
    while (cw_demodulator_.Take(c)) Hear(c);
    return;
  }
  demodulator_.Process(in, count);
  uint16_t data = 0;
  while (demodulator_.Take(data)) Decode(data);
}

void ModemAir::Render(float* out, std::size_t count) {
  modulator_.Render(out, count);
  AddRender(cw_modulator_, out, count);
  AddRender(amtor_tx_, out, count);
  // Only the spans it heard, so its turns keep their place in the cycle it hears: time
  // in another mode or in FEC would put its transmitter ahead of its receiver, and its
  // turns would go out early, by as much as a span.
  if (!OnArq(settings_)) return;
  float block[256];
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(count - done, std::size(block));
    arq_.Render(block, n);
    for (std::size_t i = 0; i < n; ++i) out[done + i] += block[i];
    done += n;
  }
}

void ModemAir::TuneAmtor(const AirSettings& old) {
  const AirSettings& s = settings_;
  const FskFormat tx = FormatOf(s, s.tx_inverted);
  const FskFormat rx = FormatOf(s, s.rx_inverted);
  amtor_tx_.SetTones(tx.mark_hz, tx.space_hz);
  const FskFormat old_rx = FormatOf(old, old.rx_inverted);
  if (!tuned_ || rx.mark_hz != old_rx.mark_hz || rx.space_hz != old_rx.space_hz) {
    amtor_rx_.SetTones(rx.mark_hz, rx.space_hz);
  }
  fec_decoder_.SetOwnCode(s.own_selfec);
  arq_.SetTones(tx.mark_hz, tx.space_hz, rx.mark_hz, rx.space_hz);
  arq_.station().SetOwnCode(s.own_arq);
  if (!OnArq(s)) ArqStop(true);
  fec_decoder_.SetUsOnSpace(s.us_on_space);
  const bool fec = s.code == AirCode::kAmtor && s.fec;
  if (!fec) {
    if (s.code != AirCode::kAmtor)
      amtor_tx_.Abort();
    else
      amtor_tx_.fec().End();  // the unit's FEC is over: the rest goes, then the end
    return;
  }
  if (!amtor_tx_.fec().Active()) amtor_tx_.fec().Start(s.selcall);
}

void ModemAir::ReceiveAmtor(const float* in, std::size_t count) {
  amtor_rx_.Process(in, count);
  if (amtor_rx_.losses() != amtor_losses_) {
    amtor_losses_ = amtor_rx_.losses();
    fec_decoder_.Lost();
  }
  uint8_t code = 0;
  while (amtor_rx_.Take(code)) fec_decoder_.Slot(code);
  char c = 0;
  while (fec_decoder_.Take(c)) Hear(c);
}

void ModemAir::Decode(uint16_t data) {
  char c = 0;
  if (settings_.code == AirCode::kBaudot) {
    c = baudot_.Decode(static_cast<uint8_t>(data));
  } else {
    c = static_cast<char>(data & 0x7F);
  }
  Hear(c);
}

void ModemAir::Hear(char c) {
  const bool text = c == '\r' || c == '\n' || (c >= 32 && c < 127);
  if (!text) return;
  if (heard_.size() >= kHeardLimit) heard_.pop_front();
  heard_.push_back(c);
}

}  // namespace tono::modem
