// AMTOR FEC on audio: the transmitter's signal read back by the receiver and the FEC
// decoder, at the rates a card runs at, on both tone pairs, through noise; noise alone
// prints nothing.
#include "tono/modem/amtor_modem.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/tono/modem/channel.h"

namespace tono::modem::amtor {
namespace {

constexpr const char* kText = "CQ CQ CQ DE DL1ABC DL1ABC PSE K\r\nRST 599 (73) +?";

std::vector<float> SendFec(const std::string& text, double rate, double mark, double space) {
  AmtorTransmitter tx(rate);
  tx.SetTones(mark, space);
  tx.fec().Start();
  for (char c : text) tx.fec().Send(c);
  tx.fec().End();
  return RenderTransmission(tx);
}

std::string ReceiveFec(const std::vector<float>& audio, double rate, double mark, double space) {
  AmtorReceiver rx(rate);
  rx.SetTones(mark, space);
  FecDecoder fec;
  std::string out;
  uint32_t losses = 0;
  for (std::size_t i = 0; i < audio.size(); i += 333) {
    rx.Process(audio.data() + i, std::min<std::size_t>(333, audio.size() - i));
    if (rx.losses() != losses) {
      losses = rx.losses();
      fec.Lost();
    }
    uint8_t code = 0;
    char c = 0;
    while (rx.Take(code)) fec.Slot(code);
    while (fec.Take(c)) out += c;
  }
  return out;
}

TEST(AmtorModem, FecCopiesExactly) {
  struct Case {
    double rate;
    double mark;
    double space;
    double snr_db;
    uint32_t seed;
    double lead_units;  // the signal starts this far off the receiver's unit clock
  };
  const Case cases[] = {
      {8000, 1275, 1445, 100, 1, 0},    {11025, 2125, 2295, 100, 1, 0.3},
      {48000, 1445, 1275, 100, 1, 0.5}, {8000, 1275, 1445, 6, 1, 0.5},
      {8000, 1275, 1445, 6, 2, 0.25},   {44100, 2125, 2295, 6, 3, 0.7},
      {8000, 1275, 1445, 0, 4, 0.45},
  };
  for (const Case& c : cases) {
    std::vector<float> clean(static_cast<std::size_t>(c.lead_units * c.rate / kBaud), 0.0F);
    const std::vector<float> signal = SendFec(kText, c.rate, c.mark, c.space);
    clean.insert(clean.end(), signal.begin(), signal.end());
    Channel ch;
    ch.snr_db = c.snr_db;
    ch.seed = c.seed;
    ch.mark_hz = c.mark;
    ch.space_hz = c.space;
    EXPECT_EQ(ReceiveFec(Apply(clean, c.rate, ch), c.rate, c.mark, c.space), kText)
        << c.rate << " Hz, tones " << c.mark << "/" << c.space << ", " << c.snr_db << " dB, "
        << c.lead_units << " units off";
  }
}

TEST(AmtorModem, TimingIsTheStandards) {
  // 100 baud: a slot of seven units is 70 ms; the phasing's 32 slots, the text's two
  // copies and the end's slots come to the exact length.
  const double rate = 8000;
  AmtorTransmitter tx(rate);
  tx.fec().Start();
  tx.fec().Send('E');  // LTRS and E: two DX characters
  tx.fec().End();
  FecEncoder count;
  count.Start();
  count.Send('E');
  count.End();
  int slots = 0;
  while (count.Active()) {
    count.Next();
    ++slots;
  }
  const std::vector<float> audio = RenderTransmission(tx);
  const double expect_ms =
      AmtorTransmitter::kPttLeadMs + slots * 70.0 + 5 + AmtorTransmitter::kPttTailMs;
  EXPECT_NEAR(static_cast<double>(audio.size()) * 1000 / rate, expect_ms, 256 * 1000 / rate);
}

TEST(AmtorModem, AbortEndsAFecTransmissionNeverEnded) {
  // A FEC that was never told to end idles on: an abort (a mode change, a power cycle)
  // must still unkey it, with text queued and without.
  for (const bool queued : {false, true}) {
    AmtorTransmitter tx(8000);
    tx.fec().Start();
    if (queued) tx.fec().Send('E');
    std::vector<float> out(800);
    tx.Render(out.data(), out.size());
    tx.Abort();
    EXPECT_EQ(tx.Queued(), 0U);
    int blocks = 0;
    while (tx.Ptt() && blocks < 100) {
      tx.Render(out.data(), out.size());
      ++blocks;
    }
    EXPECT_FALSE(tx.Ptt()) << (queued ? "text queued" : "idle");
  }
}

TEST(AmtorModem, NoiseAlonePrintsNothing) {
  const double rate = 8000;
  std::vector<float> noise(static_cast<std::size_t>(300 * rate));
  std::mt19937 rng(5);
  std::normal_distribution<float> gauss(0, 0.3F);
  for (float& x : noise) x = gauss(rng);
  EXPECT_EQ(ReceiveFec(noise, rate, 1275, 1445), "");
}

}  // namespace
}  // namespace tono::modem::amtor
