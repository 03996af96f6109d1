// AMTOR mode B (FEC) as a stream of seven-unit combinations, one a 70 ms slot. Every
// character goes twice: first in a DX slot, then again in the RX slot five slots later,
// with four other slots between, so a burst that takes one copy leaves the other. The
// slots alternate DX, RX, DX, RX from the first.
//
//   phasing        kPhasingPairs pairs: RQ (phasing signal 2) in DX, alpha (phasing
//                  signal 1) in RX; RX slots that have no DX copy yet carry alpha too;
//   SEL-FEC        the four letters of the called station's selective code, with marks
//                  and spaces swapped (three marks: no station without the code
//                  prints them as text);
//   traffic        ITA2 through the Baudot encoder (shifts where the text needs them);
//                  with nothing to send, idle beta in DX;
//   end            three idle alpha in DX, and the RX copies still owed.
//
// The decoder takes the slots as the receiver reads them, finds which are DX (from the
// phasing, and from copies that match five slots apart), and of each character's two
// copies keeps the one that passes the four-of-seven check; with neither, it prints
// kMutilated. Pure: combinations in and out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "tono/modem/baudot.h"
#include "tono/modem/bounded_queue.h"

namespace tono::modem::amtor {

inline constexpr int kPhasingPairs = 16;
inline constexpr int kDiversitySlots = 5;
inline constexpr char kMutilated = '_';

class FecEncoder {
 public:
  // A new transmission: phasing, then for SEL-FEC the called station's code.
  void Start(const std::string& selcall = {});
  void Send(char c);
  // The transmission ends once what is queued has gone.
  void End() { ending_ = true; }
  bool Active() const { return active_; }
  std::size_t Queued() const { return dx_.size(); }
  // The next slot's combination; Active() turns false after the last.
  uint8_t Next();

 private:
  bool active_ = false;
  bool ending_ = false;
  int phasing_left_ = 0;
  int alphas_left_ = 0;
  int owed_rx_ = 0;  // RX copies still to send after the end's alphas
  uint64_t slot_ = 0;
  std::deque<uint8_t> dx_;    // traffic waiting for its DX slot
  std::deque<uint8_t> sent_;  // DX copies waiting for their RX slot (phasing as 0)
  BaudotEncoder encoder_{false};
};

class FecDecoder {
 public:
  // The unit's own SEL-FEC code: a SEL-FEC transmission is printed only when it calls it.
  void SetOwnCode(const std::string& code) { own_code_ = code; }
  void SetUsOnSpace(bool on) { baudot_.SetUsOnSpace(on); }
  // A new transmission: nothing of the last one is kept.
  void Reset();
  // The receiver lost the signal for a while: the slots are found again when it comes
  // back, but the transmission is the same (its shift, and a SEL-FEC's call, hold)
  // until the phasing of a new one shows.
  void Lost();
  void Slot(uint8_t code);
  bool Take(char& c);
  bool receiving() const { return dx_known_; }

 private:
  void Character(uint8_t dx, uint8_t rx);

  std::string own_code_;
  std::deque<uint8_t> slots_;  // the last few, newest at the back
  uint64_t count_ = 0;
  int votes_[2] = {};  // for each slot parity, evidence that it is DX
  bool dx_known_ = false;
  int dx_parity_ = 0;
  int alphas_ = 0;  // idle alpha in DX in a row
  bool traffic_ = false;
  std::string selcall_;
  bool muted_ = false;
  BaudotDecoder baudot_;
  BoundedQueue<char, 256> out_;
};

}  // namespace tono::modem::amtor
