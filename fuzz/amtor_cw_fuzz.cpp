// The unit's AMTOR and CW receivers on arbitrary input. The first byte chooses what is
// fed: audio samples to the modem air in CW or in AMTOR (tones, inversion, rate, own
// SEL-FEC code from the next bytes; in AMTOR also an ARQ code to answer and a call of its
// own, so ARQ's framing reads them), or the bytes themselves as seven-unit combinations
// straight to the FEC decoder and, three at a time, to an ARQ station that may have a
// link. Besides the sanitizers' checks: what comes out is text and bounded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_audio.h"
#include "tono/modem/amtor_arq.h"
#include "tono/modem/amtor_fec.h"
#include "tono/modem/modem_air.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool IsText(char c) {
  return c == '\r' || c == '\n' || (c >= 32 && c < 127);
}

void Combinations(const uint8_t* data, std::size_t size) {
  tono::modem::amtor::FecDecoder fec;
  fec.SetOwnCode("DLAB");
  std::size_t out = 0;
  char c = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF) fec.Reset();
    fec.Slot(data[i] & 0x7F);
    while (fec.Take(c)) {
      Check(IsText(c) || c == tono::modem::amtor::kMutilated);
      ++out;
    }
  }
  Check(out <= size);  // at most one character for each two slots read

  // An ARQ station hearing the bytes as blocks and control signals, in whatever state
  // they drive it to; when it calls, it answers with its calls.
  tono::modem::amtor::ArqStation arq;
  arq.SetOwnCode("DLAB");
  if ((size & 1) != 0) arq.Call("WXYZ");
  std::size_t heard = 0;
  for (std::size_t i = 0; i < size; i += 3) {
    const std::size_t n = std::min<std::size_t>(size - i, data[i] % 4);
    arq.Heard(tono::modem::amtor::ArqStation::Signals(data + i, data + i + n));
    Check(arq.Transmit().size() <= 3);
    while (arq.Take(c)) {
      Check(IsText(c));
      ++heard;
    }
  }
  Check(heard <= size);
}

void Samples(const uint8_t* data, std::size_t size) {
  tono::AirSettings s;
  s.code = (data[0] & 2) != 0 ? tono::AirCode::kAmtor : tono::AirCode::kCw;
  s.tone_digit = static_cast<char>('1' + data[1] % 6);
  s.rx_inverted = (data[1] & 0x40) != 0;
  s.cw_wpm = static_cast<uint8_t>(5 + data[1] % 50);
  s.own_selfec = (data[1] & 0x80) != 0 ? "DLAB" : "";
  s.own_arq = (data[0] & 4) != 0 ? "WXYZ" : "";  // ARQ's standby search for a call
  const double rate = fuzz::kAudioRates[data[2] % std::size(fuzz::kAudioRates)];
  tono::modem::ModemAir air(rate, rate);
  air.Tune(s);
  if ((data[0] & 8) != 0) air.ArqCall("DLAB");  // its read of an answer, then of a link
  const std::vector<float> samples = fuzz::SamplesFrom(data, 3, size);
  std::size_t at = 0;
  std::size_t block = 1 + data[1] % 97;
  std::size_t heard = 0;
  std::vector<float> out;
  char c = 0;
  while (at < samples.size()) {
    const std::size_t n = std::min(block, samples.size() - at);
    air.Receive(samples.data() + at, n);
    out.resize(n);
    air.Render(out.data(), n);  // (ARQ keys its turns as it renders)
    at += n;
    block = block * 7 % 509 + 1;
    while (air.Heard(c)) {
      Check(IsText(c));
      ++heard;
    }
  }
  Check(heard <= samples.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  if ((data[0] & 1) != 0) {
    Combinations(data + 1, size - 1);
  } else {
    Samples(data, size);
  }
  return 0;
}
