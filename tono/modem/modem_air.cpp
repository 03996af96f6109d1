#include "tono/modem/modem_air.h"

namespace tono::modem {

ModemAir::ModemAir(double in_rate, double out_rate, uint8_t ascii_bits)
    : in_rate_(in_rate), ascii_bits_(ascii_bits), modulator_(out_rate), demodulator_(in_rate) {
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
  if (s.code == AirCode::kNone) modulator_.Abort();
  tuned_ = true;
}

void ModemAir::Send(uint64_t, char c) {
  if (settings_.code == AirCode::kNone) return;
  modulator_.Send(c);
}

void ModemAir::EndOver(uint64_t) {
  modulator_.End();
}

bool ModemAir::Heard(char& c) {
  if (heard_.empty()) return false;
  c = heard_.front();
  heard_.pop_front();
  return true;
}

void ModemAir::Receive(const float* in, std::size_t count) {
  if (settings_.code == AirCode::kNone) return;
  const bool ptt = modulator_.Ptt();
  if (ptt) {
    was_ptt_ = true;
    return;
  }
  if (was_ptt_) {
    was_ptt_ = false;
    deaf_samples_ = static_cast<std::size_t>(kRxHoldMs * in_rate_ / 1000);
    demodulator_.Reset();
    baudot_.Reset();
  }
  if (deaf_samples_ >= count) {
    deaf_samples_ -= count;
    return;
  }
  in += deaf_samples_;
  count -= deaf_samples_;
  deaf_samples_ = 0;
  demodulator_.Process(in, count);
  uint16_t data = 0;
  while (demodulator_.Take(data)) Decode(data);
}

void ModemAir::Render(float* out, std::size_t count) {
  modulator_.Render(out, count);
}

void ModemAir::Decode(uint16_t data) {
  char c = 0;
  if (settings_.code == AirCode::kBaudot) {
    c = baudot_.Decode(static_cast<uint8_t>(data));
  } else {
    c = static_cast<char>(data & 0x7F);
  }
  const bool text = c == '\r' || c == '\n' || (c >= 32 && c < 127);
  if (!text) return;
  if (heard_.size() >= kHeardLimit) heard_.pop_front();
  heard_.push_back(c);
}

}  // namespace tono::modem
