// The air as a modem on audio samples: the unit's characters become FSK audio and PTT,
// the receiver's audio becomes characters. The receiver is deaf while the transmitter
// is keyed and for kRxHoldMs after (no copy of its own signal), and starts afresh then.
// Baudot is decoded with the unit's US-on-space setting; ASCII passes the 7 bits of
// text. CW goes to its own transmitter and receiver, at kCwPitchHz; AMTOR to the FEC
// transmitter (keyed while the unit's FEC transmission is on) and the FEC receiver,
// on the unit's tone pair; AMTOR ARQ to the ARQ modem, which calls, answers the unit's
// own ARQ code and keeps its own timing and deafness. Pure: audio in and
// out through the two calls, PTT read from Ptt().
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "tono/air/air.h"
#include "tono/modem/amtor_arq_modem.h"
#include "tono/modem/amtor_fec.h"
#include "tono/modem/amtor_modem.h"
#include "tono/modem/baudot.h"
#include "tono/modem/cw_demodulator.h"
#include "tono/modem/cw_modulator.h"
#include "tono/modem/demodulator.h"
#include "tono/modem/modulator.h"

namespace tono::modem {

class ModemAir final : public Air {
 public:
  static constexpr double kRxHoldMs = 150;
  static constexpr std::size_t kHeardLimit = 256;
  static constexpr double kCwPitchHz = 700;

  // ascii_bits: how many data bits ASCII characters go out with (7 or 8).
  ModemAir(double in_rate, double out_rate, uint8_t ascii_bits = 7);

  void Tune(const AirSettings& settings) override;
  void Send(uint64_t now_us, char c) override;
  void EndOver(uint64_t now_us) override;
  bool Heard(char& c) override;
  void ArqCall(const std::string& code) override;
  void ArqBreak() override;
  void ArqStop(bool at_once) override;
  ArqLink ArqState() const override;

  // The receiver's next samples, and the transmitter's for the same span.
  void Receive(const float* in, std::size_t count);
  void Render(float* out, std::size_t count);
  bool Ptt() const {
    return modulator_.Ptt() || cw_modulator_.Ptt() || amtor_tx_.Ptt() || arq_.Ptt();
  }
  std::size_t Queued() const {
    return modulator_.Queued() + cw_modulator_.Queued() + amtor_tx_.Queued();
  }
  const Demodulator& demodulator() const { return demodulator_; }

 private:
  void Decode(uint16_t data);
  void Hear(char c);
  void TuneAmtor(const AirSettings& old);
  void ReceiveAmtor(const float* in, std::size_t count);

  double in_rate_;
  uint8_t ascii_bits_;
  AirSettings settings_;
  bool tuned_ = false;
  Modulator modulator_;
  Demodulator demodulator_;
  CwModulator cw_modulator_;
  CwDemodulator cw_demodulator_;
  amtor::AmtorTransmitter amtor_tx_;
  amtor::AmtorReceiver amtor_rx_;
  amtor::FecDecoder fec_decoder_;
  amtor::ArqModem arq_;
  uint32_t amtor_losses_ = 0;
  BaudotDecoder baudot_;
  std::size_t deaf_samples_ = 0;  // receiver still muted after the transmitter
  bool was_ptt_ = false;
  std::deque<char> heard_;
};

}  // namespace tono::modem
