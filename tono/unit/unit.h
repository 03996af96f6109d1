// The unit stand-in as a whole, on the serial line: it reads the PC's commands and
// text, follows them in its settings, keys its transmitter and echoes what goes on
// air, runs the AMTOR side (FEC, SEL-FEC, ARQ calls and links with "+?" change-overs,
// following the air's own link), brings what the air hears to the PC, drives CTS from
// its transmit buffer and keeps DSR and DCD on. Pure: time comes in as now_us, nothing
// else is read.
//
// The unit's own serial side is 1200 bit/s 8N1; a PC set otherwise reads and sends
// garbage as a real mismatch would (see line_framing.h). It sends nothing unless the
// PC holds DTR and RTS on; it takes the PC's bytes regardless.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/hw/serial_line.h"
#include "tono/air/air.h"
#include "tono/unit/command_parser.h"
#include "tono/unit/on_air_text.h"
#include "tono/unit/pc_output.h"
#include "tono/unit/transmitter.h"
#include "tono/unit/unit_settings.h"

namespace tono {

class Unit final : public pc::SerialLine {
 public:
  // How long an ARQ call goes out before the unit gives up.
  static constexpr uint64_t kArqCallTimeoutUs = 20'000'000;

  // air: what the unit sends into and hears from, kept with the unit; without one it
  // hears nothing and what it sends goes nowhere.
  explicit Unit(std::unique_ptr<Air> air = nullptr);

  void Configure(const pc::LineSettings& settings) override;
  void SetControl(bool dtr, bool rts) override;
  pc::ModemLines Modem() const override;
  bool Receive(uint64_t now_us, pc::RxByte& out) override;
  void Transmit(uint64_t now_us, uint8_t byte) override;
  void Advance(uint64_t now_us) override;
  uint64_t NextEventUs() const override;

  // Switched off and on again: the unit forgets what the PC set, drops its buffers and
  // any link, and starts in its power-on state. The air goes on.
  void PowerCycle();

  const UnitSettings& settings() const { return settings_; }
  AmtorState amtor_state() const { return amtor_; }
  const Transmitter& transmitter() const { return tx_; }

  // unit_air.cpp: the air the unit talks to from now on, in place of the one it was
  // made with; kept by its owner, who keeps it for as long as the unit.
  void AttachAir(Air* air);
  // A fault of the unit's own (its PTT, its audio) shown to the PC as a line of text.
  void ReportToPc(const std::string& text);

 private:
  // unit.cpp: time and events.
  void Run(uint64_t now_us);
  uint64_t AmtorNextUs() const;
  void StepTransmitter(uint64_t now_us);
  bool Listening() const;
  void UpdatePacing(uint64_t now_us);
  void Echo(uint64_t now_us, char c);
  void CopyToPc(uint64_t now_us, char c);

  // unit_commands.cpp: what each command does.
  void HandleByte(uint64_t now_us, uint8_t byte);
  void Execute(uint64_t now_us, const Command& command);
  void SelectMode(uint64_t now_us, char digit);
  void Switch(char digit);
  void TakeText(uint64_t now_us, char c);
  void StartFec(uint64_t now_us);
  void StartArqCall(uint64_t now_us, const std::string& code);
  // at_once: an air's own link is cut (else, as ISS, its text goes out first).
  void ToStandby(uint64_t now_us, bool at_once = true);
  void FollowAirLink(uint64_t now_us);
  void QueueTestText(uint64_t now_us, const std::string& text, bool cw);

  // unit_air.cpp: the attached air kept tuned, keyed and heard.
  void TuneAir(uint64_t now_us);
  void HearAir(uint64_t now_us);

  UnitSettings settings_;
  CommandParser parser_;
  Transmitter tx_;
  PcOutput output_;
  EchoFormatter echo_;
  pc::LineSettings pc_line_ = kUnitLine;
  bool dtr_ = false;
  bool rts_ = false;
  uint64_t now_us_ = 0;

  AmtorState amtor_ = AmtorState::kStandby;
  uint64_t call_end_us_ = UINT64_MAX;  // calling: when the unit gives up
  std::string selfec_target_;          // code of the running SEL-FEC transmission

  std::unique_ptr<Air> own_air_;
  Air* air_ = nullptr;
  bool air_keyed_ = false;
  ArqLink air_link_ = ArqLink::kStandby;  // the air's own ARQ link, as last seen
};

}  // namespace tono
