// The simulated band as the unit's air: the band's stations hear what the unit sends
// and answer it, on virtual time, and what the unit's receiver makes of their signals
// is decided here, from how the unit is tuned and whether it listens: a station's
// signal in the unit's own mode (at its speed, once a speed is set) is copied, another
// frequency-shift signal prints as garble, static prints unless anti-noise holds it
// back, and nothing is heard while the unit sends, calls or is linked (but the linked
// station's ARQ traffic while the unit receives).
//
// The band links by itself as an AMTOR station would: a call to a station's code is
// answered after kArqAnswerUs (ISS), a station's call to the unit's own ARQ code is
// answered while the unit listens in AMTOR (IRS), and the link changes over on the
// unit's "+?" and on the station's, and on a break-in. EndOver (the transmitter off)
// forgets what the unit sent since its last complete over (OverDone): a mode change, a
// kill or the power switch cut it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "tono/air/air.h"
#include "tono/band/band.h"
#include "tono/band/prng.h"
#include "tono/band/reception.h"

namespace tono {

class BandAir final : public Air {
 public:
  // How long a station takes to answer an ARQ call to its code.
  static constexpr uint64_t kArqAnswerUs = 3'000'000;

  // first_call_us: when the band's first CQ comes; without it, the seed chooses.
  BandAir(uint32_t seed, bool quiet, std::optional<uint64_t> first_call_us = std::nullopt);

  void Tune(const AirSettings& settings) override { settings_ = settings; }
  void TuneCopy(const CopySettings& settings) override { copy_ = settings; }
  void Send(uint64_t now_us, char c) override;
  void EndOver(uint64_t now_us) override;
  bool Heard(char& c) override;
  void OverDone(uint64_t now_us) override;
  uint64_t NextEventUs() const override;
  void Advance(uint64_t now_us, bool listening) override;
  void ArqCall(const std::string& code) override;
  void ArqBreak() override;
  void ArqStop(bool at_once) override;
  ArqLink ArqState() const override { return link_; }

  // The band's station in a contact with the unit, or -1.
  int contact_station() const { return band_.contact_station(); }

 private:
  void StepBand(uint64_t now_us, bool listening);
  void HearStation(const BandEvent& ev, bool listening);
  Reception Hears(const BandEvent& ev, bool listening) const;
  Emission Listening() const;
  Emission Sending() const;
  void LinkAs(ArqLink link);

  Band band_;
  Xorshift32 garble_;  // what a signal the unit cannot read prints as
  AirSettings settings_;
  CopySettings copy_;
  uint64_t now_us_ = 0;
  ArqLink link_ = ArqLink::kStandby;
  int called_station_ = -1;                  // calling: the station that answers, or -1
  uint64_t answer_at_us_ = UINT64_MAX;       // calling: when it answers
  uint64_t change_over_at_us_ = UINT64_MAX;  // the station's "+?" was copied
  char prev_sent_ = 0;                       // the unit's last character as ISS
  char prev_heard_ = 0;                      // the last character copied as IRS
  std::deque<char> heard_;
};

}  // namespace tono
