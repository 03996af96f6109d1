#include "tono/modem/amtor_arq_modem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tono/modem/amtor_code.h"

namespace tono::modem::amtor {
namespace {

constexpr double kCodeMs = 1000.0 * kUnits / kBaud;
constexpr double kSearchStepMs = 0.25;
constexpr std::size_t kFloorKept = 45;  // a cycle's units
constexpr double kLearnMostMs = 1;      // and at most this far a turn
constexpr double kLearn = 0.25;         // how far a turn's timing follows what it read clearly

}  // namespace

ArqModem::ArqModem(double in_rate, double out_rate)
    : in_rate_(in_rate), out_rate_(out_rate), tx_(out_rate), rx_(in_rate) {
  tx_.SetPttTimes(kPttLeadMs, kPttTailMs);
  rx_.KeepDecisions(static_cast<std::size_t>(in_rate * 1.5));
}

void ArqModem::SetTones(double tx_mark_hz, double tx_space_hz, double rx_mark_hz,
                        double rx_space_hz) {
  tx_.SetTones(tx_mark_hz, tx_space_hz);
  if (rx_mark_hz == rx_mark_hz_ && rx_space_hz == rx_space_hz_) return;  // (no restart)
  rx_mark_hz_ = rx_mark_hz;
  rx_space_hz_ = rx_space_hz;
  rx_.SetTones(rx_mark_hz, rx_space_hz);
}

void ArqModem::Abort() {
  tx_.Abort();
  pending_ = false;
  cycling_ = false;
  tracking_ = false;
  sent_codes_ = 0;
  unsure_ = {};
}

bool ArqModem::MasterRole() const {
  const auto s = station_.state();
  return s == ArqStation::State::kCalling ||
         ((s == ArqStation::State::kIss || s == ArqStation::State::kIrs) && station_.master());
}

void ArqModem::Receive(const float* in, std::size_t count) {
  static constexpr std::size_t kPiece = 64;
  const float silence[kPiece] = {};
  const std::size_t piece = std::clamp<std::size_t>(static_cast<std::size_t>(in_rate_ / 1000), 1,
                                                    kPiece);  // about a millisecond
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(piece, count - done);
    const bool deaf = tx_.Ptt();
    rx_.Process(deaf ? silence : in + done, n);  // deaf to itself
    rx_samples_ += n;
    done += n;
    // The noise floor: a unit's energy every unit while listening (not just after the
    // silence, which the sums still hold) and the other station's turn is not due.
    listened_ = deaf ? 0 : listened_ + n;
    if (listened_ >= static_cast<uint64_t>(2 * in_rate_ / kBaud) && !OtherMayBeOn(RxMs()) &&
        rx_samples_ % static_cast<uint64_t>(in_rate_ / kBaud) < n) {
      floor_.push_back(rx_.DecisionAt(rx_samples_).energy);
      if (floor_.size() > kFloorKept) floor_.pop_front();
    }
    LookForCall();
    Step();
  }
}

void ArqModem::Render(float* out, std::size_t count) {
  std::size_t done = 0;
  if (pending_ && pending_at_ < tx_samples_ + count) {
    done = pending_at_ > tx_samples_ ? static_cast<std::size_t>(pending_at_ - tx_samples_) : 0;
    tx_.Render(out, done);
    tx_.Burst(pending_codes_);
    pending_ = false;
  }
  tx_.Render(out + done, count - done);
  tx_samples_ += count;
}

void ArqModem::Key(const ArqStation::Signals& codes, double sound_ms) {
  const auto at = std::llround((sound_ms - kPttLeadMs) * out_rate_ / 1000);
  pending_at_ = std::max<uint64_t>(tx_samples_, static_cast<uint64_t>(std::max(0LL, at)));
  pending_codes_ = codes;
  pending_ = true;
}

void ArqModem::Step() {
  if (station_.state() != ArqStation::State::kIrs) unsure_ = {};
  if (MasterRole() || cycling_) {
    tracking_ = false;
    return MasterTurn();
  }
  if (tracking_) SlaveTurn();
}

void ArqModem::LookForCall() {
  if (MasterRole() || tracking_ || station_.state() != ArqStation::State::kStandby) return;
  // (a little behind, so the clearest frame near it has all its units in)
  const double end = RxMs() - kSearchMs;
  const Frame f = FrameEnding(end, kBlockChars);
  if (!f.valid || !station_.HearsCall(f.codes)) return;
  const Frame g = Clearest(end, kBlockChars, kSearchMs);
  // (the call's letters read for sure are test enough: the noise floor here has the
  // call's own bursts in it)
  if (!Sure(g) || !station_.HearsCall(g.codes)) return;
  station_.Heard(g.codes);
  tracking_ = true;
  start_ms_ = g.end_ms - kBlockChars * kCodeMs;
}

void ArqModem::MasterTurn() {
  const double now = RxMs();
  if (!cycling_) {
    cycling_ = true;
    next_ms_ = now + kPttLeadMs;
    sent_codes_ = 0;
  }
  if (now < next_ms_ - kPttLeadMs) return;
  const bool was_linked = MasterRole();
  if (sent_codes_ > 0) station_.Heard(Answer(answer_due_).codes);
  sent_codes_ = 0;
  const bool master = MasterRole();
  const auto codes = station_.Transmit();
  if (!codes.empty() && (master || was_linked)) {  // (the last acknowledgement of an end)
    Key(codes, next_ms_);
    sent_ms_ = next_ms_;
    sent_codes_ = static_cast<int>(codes.size());
    answer_due_ = station_.state() == ArqStation::State::kIrs ? kBlockChars : 1;
  }
  cycling_ = master;
  next_ms_ += kArqCycleMs;
}

void ArqModem::SlaveTurn() {
  const int due = station_.state() == ArqStation::State::kIss ? 1 : kBlockChars;
  const double start = start_ms_ + kArqCycleMs;
  if (RxMs() < start + due * kCodeMs + kSearchMs + kDecideMs) return;
  const Frame f = TurnEnding(start, due, false);
  const int heard = f.valid ? static_cast<int>(f.codes.size()) : due;
  start_ms_ = start;
  if (f.valid) start_ms_ += Learnt(f.end_ms - heard * kCodeMs - start);
  const bool was_linked = station_.state() != ArqStation::State::kStandby;
  station_.Heard(f.codes);
  const bool linked = station_.state() != ArqStation::State::kStandby;
  const auto codes = station_.Transmit();
  if (!codes.empty() && (linked || was_linked)) {
    Key(codes, start_ms_ + heard * kCodeMs + kTurnMs);
  }
  tracking_ = linked;
}

ArqModem::Frame ArqModem::FrameEnding(double end_ms, int codes) const {
  Frame f;
  const int units = codes * kUnits;
  double sum = 0;
  for (int i = 0; i < units; ++i) {
    const double at = end_ms - (units - 1 - i) * 1000 / kBaud;
    const auto d = rx_.DecisionAt(static_cast<uint64_t>(std::max(0.0, at * in_rate_ / 1000)));
    f.soft.push_back(d.decision);
    sum += std::abs(d.decision);
    f.energy += d.energy / static_cast<double>(units);
  }
  f.end_ms = end_ms;
  f.clarity = sum / units;
  Decide(f);
  return f;
}

void ArqModem::Decide(Frame& f) {
  f.codes.clear();
  f.valid = true;
  f.margin = 2;
  for (std::size_t k = 0; k + kUnits <= f.soft.size(); k += kUnits) {
    uint8_t code = 0;
    double least_mark = 1;
    double least_space = 1;
    for (std::size_t u = k; u < k + kUnits; ++u) {
      const bool mark = f.soft[u] > 0;
      code = static_cast<uint8_t>((code << 1) | (mark ? 1 : 0));
      double& least = mark ? least_mark : least_space;
      least = std::min(least, static_cast<double>(std::abs(f.soft[u])));
    }
    f.codes.push_back(code);
    f.valid = f.valid && IsValid(code);
    f.margin = std::min(f.margin, least_mark + least_space);
  }
}

ArqModem::Frame ArqModem::Clearest(double end_ms, int codes, double search_ms) const {
  Frame best = FrameEnding(end_ms, codes);
  for (double off = -search_ms; off <= search_ms; off += kSearchStepMs) {
    Frame f = FrameEnding(end_ms + off, codes);
    if (f.clarity > best.clarity) best = f;
  }
  return best;
}

ArqModem::Frame ArqModem::TurnEnding(double start_ms, int due, bool or_signal) {
  Frame f = Clearest(start_ms + due * kCodeMs, due, kSearchMs);
  if (!Present(f)) return {};  // nothing but noise: nothing heard
  if (due != kBlockChars || station_.state() != ArqStation::State::kIrs) {
    if (Sure(f)) return f;
  } else if (Sure(f) && f.margin >= kCertain) {
    unsure_ = {};
    return f;
  } else {
    // Text not read for certain: the block again (a repeat asked for) decides, read the
    // same for sure, or the two reads' decisions averaged read for certain. (Had the
    // other station sent another block, the two differ, and where they differ the
    // average comes out near zero.)
    if (unsure_.soft.size() == f.soft.size()) {
      if (Sure(f) && Sure(unsure_) && f.codes == unsure_.codes) {
        unsure_ = {};
        return f;
      }
      Frame both = f;
      for (std::size_t i = 0; i < f.soft.size(); ++i) {
        both.soft[i] = (f.soft[i] + unsure_.soft[i]) / 2;
      }
      Decide(both);
      if (Sure(both) && both.margin >= kCertain) {
        unsure_ = {};
        return both;
      }
    }
    unsure_ = f;
  }
  if (or_signal) {
    Frame g = Clearest(start_ms + kCodeMs, 1, kSearchMs);
    if (Sure(g) && Present(g)) return g;
  }
  return {};  // heard but not read for sure: as good as not heard (repeated)
}

ArqModem::Frame ArqModem::Answer(int due) {
  const double own_end = sent_ms_ + sent_codes_ * kCodeMs;
  if (station_.state() == ArqStation::State::kCalling) {
    Frame f = SearchAnswer();
    if (f.valid) gap_ms_ = f.end_ms - kCodeMs - own_end;
    return f.valid ? f : Frame{};
  }
  const double start = own_end + gap_ms_;
  Frame f = TurnEnding(start, due, due == kBlockChars);
  if (f.valid) gap_ms_ += Learnt(f.end_ms - static_cast<double>(f.codes.size()) * kCodeMs - start);
  return f;
}

ArqModem::Frame ArqModem::SearchAnswer() const {
  // The first answer: the clearest CS1 after the turn's end, read for sure (framed a
  // unit off, its units would read another combination).
  const double from = sent_ms_ + sent_codes_ * kCodeMs + kTurnMs + kCodeMs - 1000 / kBaud;
  Frame best;
  for (double end = from; end <= RxMs(); end += kSearchStepMs) {
    Frame f = FrameEnding(end, 1);
    if (f.codes[0] == kCs1 && Sure(f) && f.clarity > best.clarity && Present(f)) best = f;
  }
  return best;
}

bool ArqModem::Sure(const Frame& f) {
  return f.valid && f.margin >= kSure;
}

double ArqModem::Learnt(double off_ms) {
  return std::clamp(kLearn * off_ms, -kLearnMostMs, kLearnMostMs);
}

bool ArqModem::Present(const Frame& f) const {
  if (floor_.size() < kFloorKept / 2) return false;
  std::vector<float> floor(floor_.begin(), floor_.end());
  auto quartile = floor.begin() + static_cast<long>(floor.size() / 4);
  std::nth_element(floor.begin(), quartile, floor.end());
  return f.energy > kPresence * *quartile;
}

bool ArqModem::OtherMayBeOn(double ms) const {
  // Where the other station's turn began, a cycle or more ago, and how long it is.
  double start = 0;
  int codes = kBlockChars;
  if (tracking_) {
    start = start_ms_;
    if (station_.state() == ArqStation::State::kIss) codes = 1;
  } else if (cycling_ && sent_codes_ > 0 && station_.state() != ArqStation::State::kCalling) {
    start = sent_ms_ + sent_codes_ * kCodeMs + gap_ms_;  // (the round trip known)
    codes = answer_due_;
  } else {
    return false;
  }
  const double phase = std::fmod(ms - start + 2 * kArqCycleMs, kArqCycleMs);
  constexpr double kMargin = 20;
  return phase < codes * kCodeMs + kMargin || phase > kArqCycleMs - kMargin;
}

}  // namespace tono::modem::amtor
