#include "tono/modem/modem_air.h"

#include <algorithm>
#include <iterator>

namespace tono::modem {

ModemAir::ModemAir(double in_rate, double out_rate, uint8_t ascii_bits)
    : in_rate_(in_rate),
      ascii_bits_(ascii_bits),
      modulator_(out_rate),
      demodulator_(in_rate),
      cw_modulator_(out_rate),
      cw_demodulator_(in_rate) {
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
  if (s.code == AirCode::kNone || s.code == AirCode::kCw) modulator_.Abort();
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
  modulator_.Send(c);
}

void ModemAir::EndOver(uint64_t) {
  modulator_.End();
  cw_modulator_.End();
}

bool ModemAir::Heard(char& c) {
  if (heard_.empty()) return false;
  c = heard_.front();
  heard_.pop_front();
  return true;
}

void ModemAir::Receive(const float* in, std::size_t count) {
  if (settings_.code == AirCode::kNone) return;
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
    baudot_.Reset();
  }
  if (deaf_samples_ >= count) {
    deaf_samples_ -= count;
    return;
  }
  in += deaf_samples_;
  count -= deaf_samples_;
  deaf_samples_ = 0;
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
  float cw[256];
  for (std::size_t done = 0; done < count && cw_modulator_.Ptt();) {
    const std::size_t n = std::min(count - done, std::size(cw));
    cw_modulator_.Render(cw, n);
    for (std::size_t i = 0; i < n; ++i) out[done + i] += cw[i];
    done += n;
  }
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
