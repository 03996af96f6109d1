// AMTOR ARQ on audio: an ArqStation's turns as bursts of the AMTOR transmitter's
// 100 baud FSK, timed to the 450 ms cycle, and what the AMTOR receiver reads framed
// where the other station's turn ends.
//
//   master   keys its turn (a block of three combinations, 210 ms, or one control
//            signal, 70 ms) at the start of every cycle; the slave's answer comes a
//            round trip after the master's turn ends, learnt from the answer to the
//            call (the clearest CS1 read for sure and clear of the noise) and followed
//            from then on
//   slave    in standby looks every millisecond for a call's first block to its own
//            code read for sure; from then on it reads the master's turn where it ends
//            one cycle on, follows its timing, and answers kTurnMs after its end
//
// A turn is framed from the receiver's decisions at the ends of its units, where they
// are clearest within kSearchMs of where it was due to end; the timing follows turns
// read for sure, a little at a time (a unit's slip would frame other combinations that
// pass the check). One that does not stand above the noise floor is nothing heard (noise
// alone passes the check too often to be taken for a turn), and so is one not read for
// sure: each combination's margin, the sum of its least sure mark's and space's
// decisions (a valid combination read wrong has one of each turned), must reach kSure.
// Text must reach kCertain, or be read the same twice (the IRS asks for the block again
// and reads it alongside the first read). Where the master was due a block and did not
// read one, it tries a control signal (a change-over asked again). While its PTT is on a
// station hears nothing. Both turns and the round trip fit the cycle while the round
// trip (both ways, with the sound cards' and radios' latencies) is at most
// kMaxRoundTripMs. Pure: samples in and out, the receiver's and the transmitter's for
// the same spans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "tono/modem/amtor_arq.h"
#include "tono/modem/amtor_modem.h"

namespace tono::modem::amtor {

class ArqModem {
 public:
  static constexpr double kPttLeadMs = 20;
  static constexpr double kPttTailMs = 5;
  static constexpr double kTurnMs = 35;    // the slave: the end it heard to its first unit
  static constexpr double kDecideMs = 10;  // a turn is read this long after its end
  static constexpr double kSearchMs = 3;
  static constexpr double kMaxRoundTripMs = 110;
  // A turn stands this far above the noise, or nothing was heard: its units' energy
  // over the lower quartile of the last units heard where the other station's turn
  // was not due (before a link: all of them, the other's bursts under half the cycle;
  // noise alone has a unit's energy at about twice its lower quartile on the mean).
  static constexpr double kPresence = 5;
  // A frame is read for sure when every combination's margin (below) is at least this;
  // one that is not counts as not received (the block repeated, the signal asked again).
  static constexpr double kSure = 0.8;
  // Text is read for certain at this margin; below it, only as the same twice (below).
  static constexpr double kCertain = 1.0;

  ArqModem(double in_rate, double out_rate);
  void SetTones(double tx_mark_hz, double tx_space_hz, double rx_mark_hz, double rx_space_hz);
  ArqStation& station() { return station_; }
  const ArqStation& station() const { return station_; }

  void Receive(const float* in, std::size_t count);
  void Render(float* out, std::size_t count);
  bool Ptt() const { return tx_.Ptt(); }
  // Stops at once: nothing more keyed, the station as it is.
  void Abort();

 private:
  struct Frame {
    ArqStation::Signals codes;
    double end_ms = 0;
    double clarity = 0;  // the mean size of the decisions
    double energy = 0;   // the units' mean
    // How near the weakest combination came to another of the code: its least sure
    // mark's decision and its least sure space's, added (a combination read wrong but
    // valid has one of each turned).
    double margin = 0;
    std::vector<float> soft;  // the units' decisions
    bool valid = false;
  };

  double RxMs() const { return static_cast<double>(rx_samples_) * 1000 / in_rate_; }
  bool MasterRole() const;
  void Step();
  void LookForCall();
  void MasterTurn();
  void SlaveTurn();
  Frame FrameEnding(double end_ms, int codes) const;
  // The clearest frame ending within search_ms of end_ms.
  Frame Clearest(double end_ms, int codes, double search_ms) const;
  // Where it was due, or else a control signal if or_signal (see above).
  // A block of text not read for certain decides with the next read (see above).
  Frame TurnEnding(double start_ms, int due, bool or_signal);
  Frame Answer(int due);
  Frame SearchAnswer() const;
  // The combinations, their check and margin from the units' decisions.
  static void Decide(Frame& f);
  static bool Sure(const Frame& f);
  // How far the timing moves for a turn read off_ms from where it was due.
  static double Learnt(double off_ms);
  // Whether a frame stands clear of the noise of the cycle before end_ms.
  bool Present(const Frame& f) const;
  bool OtherMayBeOn(double ms) const;
  void Key(const ArqStation::Signals& codes, double sound_ms);

  double in_rate_;
  double out_rate_;
  ArqStation station_;
  AmtorTransmitter tx_;
  AmtorReceiver rx_;
  double rx_mark_hz_ = 0;
  double rx_space_hz_ = 0;
  uint64_t rx_samples_ = 0;
  uint64_t tx_samples_ = 0;
  uint64_t listened_ = 0;    // samples since it was last deaf
  std::deque<float> floor_;  // units' energies, the noise's mostly
  Frame unsure_;             // the last block of text heard but not read for certain

  // The master.
  bool cycling_ = false;
  double next_ms_ = 0;  // where its next turn's first unit goes out
  double sent_ms_ = 0;  // where its last turn began, 0 for none
  int sent_codes_ = 0;  // and how long it was
  int answer_due_ = 0;  // the answer's length expected
  double gap_ms_ = 0;   // its turn's end to the answer's start

  // The slave.
  bool tracking_ = false;
  double start_ms_ = 0;  // where the master's last turn began

  // A turn to key: PTT on at this output sample.
  bool pending_ = false;
  uint64_t pending_at_ = 0;
  ArqStation::Signals pending_codes_;
};

}  // namespace tono::modem::amtor
