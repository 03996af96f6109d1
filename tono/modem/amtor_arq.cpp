#include "tono/modem/amtor_arq.h"

#include <algorithm>

#include "tono/modem/amtor_code.h"

namespace tono::modem::amtor {
namespace {

bool AllValid(const ArqStation::Signals& s, std::size_t count) {
  return s.size() == count && std::all_of(s.begin(), s.end(), IsValid);
}

uint8_t LetterCode(char c) {
  BaudotEncoder e;
  uint8_t codes[2];
  const int n = e.Encode(c, codes);
  return n > 0 ? FromBaudot(codes[n - 1]) : kRq;
}

// A call's block: the code's letters from first on, three of them.
ArqStation::Signals CallLetters(const std::string& code, int first) {
  return {LetterCode(code[first]), LetterCode(code[first + 1]), LetterCode(code[first + 2])};
}

uint8_t Other(uint8_t cs) {
  return cs == kCs1 ? kCs2 : kCs1;  // (after CS3 the count starts again at CS1)
}

}  // namespace

bool ArqStation::Call(const std::string& code) {
  if (code.size() != 4 || code == own_code_) return false;
  for (char c : code) {
    if (c < 'A' || c > 'Z') return false;
  }
  if (state_ == State::kIss || state_ == State::kIrs) return false;
  called_ = code;
  state_ = State::kCalling;
  master_ = true;
  lost_ = false;
  call_cycles_ = 0;
  call_turn_ = 0;
  output_ = CallBlock();
  return true;
}

ArqStation::Signals ArqStation::CallBlock() const {
  return CallLetters(called_, call_turn_ % 2);  // (1, 2, 3), then (2, 3, 4)
}

bool ArqStation::HearsCall(const Signals& signals) const {
  return own_code_.size() == 4 && signals == CallLetters(own_code_, 0);
}

void ArqStation::Send(char c) {
  uint8_t codes[2];
  const int n = encoder_.Encode(c, codes);
  for (int i = 0; i < n; ++i) text_.push_back(FromBaudot(codes[i]));
}

ArqStation::Signals ArqStation::Transmit() {
  return output_;
}

void ArqStation::ToStandby(bool lost) {
  state_ = State::kStandby;
  lost_ = lost;
  master_ = false;
  output_.clear();
  failures_ = 0;
  call_seen_ = 0;
  ending_ = false;
  ended_ = false;
  break_ = false;
}

void ArqStation::LinkUp(bool master) {
  master_ = master;
  lost_ = false;
  failures_ = 0;
  repeats_ = 0;
  rqs_ = 0;
  decoder_.Reset();
  encoder_.Reset();
  if (master) {
    BecomeIss();
  } else {
    BecomeIrs();
    hearing_call_ = true;
  }
}

void ArqStation::BecomeIrs() {
  state_ = State::kIrs;
  last_cs_ = kCs1;
  hearing_call_ = false;
  prev_ = 0;
  break_ = false;
  changing_over_ = false;
  output_ = {last_cs_};
}

void ArqStation::BecomeIss() {
  state_ = State::kIss;
  next_ack_ = kCs2;
  ended_ = false;
  NextBlock();
}

void ArqStation::NextBlock() {
  block_.clear();
  if (text_.empty() && ending_) {
    block_.assign(kBlockChars, kAlpha);  // the end of the link
    ended_ = true;
  }
  while (block_.size() < static_cast<std::size_t>(kBlockChars)) {
    if (text_.empty()) {
      block_.push_back(kBeta);
      continue;
    }
    block_.push_back(text_.front());
    text_.pop_front();
  }
  output_ = block_;
}

void ArqStation::Heard(const Signals& s) {
  switch (state_) {
    case State::kStandby: {
      // A call: our code's first block, then its second.
      if (own_code_.size() != 4 || !AllValid(s, kBlockChars)) {
        call_seen_ = 0;
        return;
      }
      if (call_seen_ == 1 && s == CallLetters(own_code_, 1)) return LinkUp(false);
      call_seen_ = HearsCall(s) ? 1 : 0;
      return;
    }
    case State::kCalling:
      if (AllValid(s, 1) && s[0] == kCs1 && call_turn_ % 2 == 1) return LinkUp(true);
      ++call_turn_;
      if (++call_cycles_ >= kCallCycles) return ToStandby(true);
      output_ = CallBlock();
      return;
    case State::kIss:
      return HeardAsIss(s);
    case State::kIrs:
      return HeardAsIrs(s);
  }
}

void ArqStation::Failed() {
  if (++failures_ >= kLostCycles) ToStandby(true);
}

void ArqStation::HeardAsIss(const Signals& s) {
  if (!AllValid(s, 1)) {
    output_.assign(kBlockChars, kRq);  // say it again
    ++rqs_;
    return Failed();
  }
  failures_ = 0;
  const uint8_t cs = s[0];
  if (cs == kCs3) {
    // Change-over (CS3 also acknowledges the block): beta alpha beta tells the other
    // station to send.
    BecomeIrs();
    output_ = {kBeta, kAlpha, kBeta};
    changing_over_ = true;
    return;
  }
  if (cs == next_ack_) {
    if (ended_) return ToStandby(false);  // the end acknowledged
    next_ack_ = Other(next_ack_);
    return NextBlock();
  }
  if (cs == Other(next_ack_)) {
    output_ = block_;  // the block again
    ++repeats_;
    return;
  }
  output_.assign(kBlockChars, kRq);  // not a signal an IRS sends
  ++rqs_;
  Failed();
}

void ArqStation::HeardAsIrs(const Signals& s) {
  if (changing_over_ && AllValid(s, 1) && s[0] == kCs3) {
    output_ = {kBeta, kAlpha, kBeta};  // the other station missed it
    return;
  }
  if (!AllValid(s, kBlockChars)) {
    output_ = {last_cs_};  // repeat the block
    return Failed();
  }
  failures_ = 0;
  changing_over_ = false;
  if (hearing_call_ && (s == CallLetters(own_code_, 0) || s == CallLetters(own_code_, 1))) {
    output_ = {last_cs_};  // the caller missed our answer
    return;
  }
  hearing_call_ = false;
  if (std::find(s.begin(), s.end(), kRq) != s.end()) {
    output_ = {last_cs_};  // a block of RQ (one read wrong as text is still one)
    return;
  }
  if (s == Signals{kBeta, kAlpha, kBeta}) {  // our CS3 was taken: we send now
    return BecomeIss();
  }
  if (s == Signals{kAlpha, kAlpha, kAlpha}) {
    output_ = {Other(last_cs_)};
    state_ = State::kStandby;  // the link ends; our acknowledgement goes out first
    master_ = false;
    return;
  }
  if (std::find(s.begin(), s.end(), kAlpha) != s.end()) {
    output_ = {last_cs_};  // alpha only ends a link or turns it over: a block read wrong
    return Failed();
  }
  bool change_over = false;
  for (const uint8_t code : s) {
    const char c = Deliver(code);
    if (c == 0) continue;
    if (prev_ == '+' && c == '?') change_over = true;
    prev_ = c;
  }
  // CS3 acknowledges the block and asks for the change-over; it is repeated until the
  // other station answers.
  last_cs_ = change_over || break_ ? kCs3 : Other(last_cs_);
  output_ = {last_cs_};
}

char ArqStation::Deliver(uint8_t code) {
  uint8_t ita2 = 0;
  if (!ToBaudot(code, ita2)) return 0;  // alpha, beta
  const char c = decoder_.Decode(ita2);
  if (c != 0) out_.Push(c);
  return c;
}

bool ArqStation::Take(char& c) {
  return out_.Take(c);
}

}  // namespace tono::modem::amtor
