// CW for the modem's tests and benchmarks: the transmitter's audio for a text, and the
// receiver's text for audio, with silence after it so the last character ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tests/tono/modem/channel.h"
#include "tono/modem/cw_demodulator.h"
#include "tono/modem/cw_modulator.h"

namespace tono::modem {

inline std::vector<float> TransmitCw(std::string_view text, double wpm, double pitch_hz,
                                     double rate) {
  CwModulator m(rate);
  m.SetKeying(wpm, pitch_hz);
  for (char c : text) m.Send(c);
  m.End();
  return RenderTransmission(m);
}

// The words of a text: line ends made spaces, runs of spaces made one, none at the end.
inline std::string Words(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n' || c == '\r') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// What the receiver, expecting start_wpm, makes of the audio followed by a second of
// silence; spaces at either end dropped.
inline std::string ReceiveCw(const std::vector<float>& audio, double start_wpm, double pitch_hz,
                             double rate) {
  CwDemodulator d(rate);
  d.SetKeying(start_wpm, pitch_hz);
  std::string heard;
  char c = 0;
  const std::vector<float> silence(static_cast<std::size_t>(rate), 0.0F);
  for (const std::vector<float>* part : {&audio, &silence}) {
    for (std::size_t i = 0; i < part->size(); i += 512) {
      d.Process(part->data() + i, std::min<std::size_t>(512, part->size() - i));
      while (d.Take(c)) heard += c;
    }
  }
  const auto first = heard.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return heard.substr(first, heard.find_last_not_of(' ') - first + 1);
}

}  // namespace tono::modem
