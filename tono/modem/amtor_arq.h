// AMTOR mode A (ARQ) as the exchange of one station, a pure state machine with no clock
// of its own: each 450 ms cycle the master transmits first, the slave answers what it
// heard, and each calls Heard with what reached it (empty when nothing did, so the loss
// counts). The information sending station (ISS) sends blocks of three combinations
// (210 ms), the information receiving station (IRS) answers each with one control
// signal (70 ms):
//
//   IRS   a block that passes the check: its text delivered, and the other of CS1/CS2
//         than last time (send the next); a block in error or none: the same one
//         again (repeat it); a block of RQ (any RQ in it: the ISS sends them only
//         three together): its last signal again; alpha elsewhere than in the end
//         or beta alpha beta: a block in error; CS3 for a change-over, when the text
//         carried "+?" or the operator breaks in;
//   ISS   the other CS1/CS2: the next block; the same one: the block again; one it
//         cannot read or none: a block of RQ (say it again); CS3: the block beta
//         alpha beta, and it becomes the IRS (the other station the ISS);
//   call  the master sends the called station's code in two blocks, (1, 2, 3) and
//         (2, 3, 4), in turns; the station whose own code that is answers CS1 and
//         the link is up, the master the ISS (until the first other block the IRS
//         answers the call's blocks with CS1 again, should the master have missed it,
//         and delivers nothing of them);
//   end   the ISS sends three alpha once its text is sent; the IRS acknowledges and
//         both go to standby;
//   loss  kLostCycles cycles in a row without a good exchange, or a call unanswered
//         for kCallCycles: standby, and lost() says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "tono/modem/baudot.h"
#include "tono/modem/bounded_queue.h"

namespace tono::modem::amtor {

inline constexpr double kArqCycleMs = 450;
inline constexpr int kBlockChars = 3;

class ArqStation {
 public:
  static constexpr int kLostCycles = 32;
  static constexpr int kCallCycles = 44;  // about 20 s

  enum class State : uint8_t { kStandby, kCalling, kIss, kIrs };
  using Signals = std::vector<uint8_t>;

  void SetOwnCode(const std::string& code) { own_code_ = code; }
  // An ARQ call to code: false for a code that is not four letters, or our own.
  bool Call(const std::string& code);
  void Send(char c);
  // The IRS takes the link over at its next control signal.
  void Break() { break_ = true; }
  // The ISS ends the link once its text is sent.
  void End() { ending_ = true; }
  // Standby at once, whatever was going on.
  void Stop() { ToStandby(false); }

  // What the station transmits in its turn of the cycle (empty: it stays silent).
  Signals Transmit();
  void Heard(const Signals& signals);
  bool Take(char& c);
  // Whether signals are the first block of a call to our own code.
  bool HearsCall(const Signals& signals) const;

  State state() const { return state_; }
  bool master() const { return master_; }
  bool lost() const { return lost_; }
  std::size_t Queued() const { return text_.size(); }
  // As ISS since the last link came up: blocks sent again on a repeat, and blocks of
  // RQ for a control signal not read.
  int repeats() const { return repeats_; }
  int rqs() const { return rqs_; }

 private:
  void ToStandby(bool lost);
  void LinkUp(bool master);
  void BecomeIrs();
  void BecomeIss();
  Signals CallBlock() const;
  void NextBlock();
  void HeardAsIrs(const Signals& s);
  void HeardAsIss(const Signals& s);
  void Failed();
  char Deliver(uint8_t code);  // the character it was, 0 for none

  std::string own_code_;
  std::string called_;
  State state_ = State::kStandby;
  bool master_ = false;
  bool lost_ = false;
  int failures_ = 0;
  int call_cycles_ = 0;
  int call_turn_ = 0;
  int call_seen_ = 0;  // standby: the call's first block heard last turn
  int repeats_ = 0;
  int rqs_ = 0;

  // ISS.
  std::deque<uint8_t> text_;  // combinations waiting, shifts put in
  BaudotEncoder encoder_;
  Signals block_;
  uint8_t next_ack_ = 0;  // the control signal that asks for the next block
  bool ending_ = false;
  bool ended_ = false;  // the three alpha are out

  // IRS.
  uint8_t last_cs_ = 0;
  bool break_ = false;
  bool changing_over_ = false;  // beta alpha beta sent, the other station to send
  bool hearing_call_ = false;   // linked on a call and no text yet: the caller may call on
  BaudotDecoder decoder_;
  char prev_ = 0;
  BoundedQueue<char, 256> out_;

  Signals output_;
};

}  // namespace tono::modem::amtor
