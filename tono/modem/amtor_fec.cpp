#include "tono/modem/amtor_fec.h"

#include <algorithm>

#include "tono/modem/amtor_code.h"

namespace tono::modem::amtor {
namespace {

constexpr int kEndAlphas = 3;
constexpr int kMaxVotes = 8;

}  // namespace

void FecEncoder::Start(const std::string& selcall) {
  if (active_) return;
  active_ = true;
  ending_ = false;
  phasing_left_ = kPhasingPairs;
  alphas_left_ = kEndAlphas;
  owed_rx_ = 0;
  slot_ = 0;
  dx_.clear();
  sent_.clear();
  encoder_.Reset();
  if (selcall.size() == 4) {
    for (char c : selcall) {
      uint8_t codes[2];
      const int n = encoder_.Encode(c, codes);
      if (n > 0) dx_.push_back(Inverted(FromBaudot(codes[n - 1])));
    }
    encoder_.Reset();
  }
  dx_.push_back(FromBaudot(kLtrs));  // the far end starts in letters
}

void FecEncoder::Send(char c) {
  if (!active_) Start();
  ending_ = false;  // the over goes on
  alphas_left_ = kEndAlphas;
  owed_rx_ = 0;
  uint8_t codes[2];
  const int n = encoder_.Encode(c, codes);
  for (int i = 0; i < n; ++i) dx_.push_back(FromBaudot(codes[i]));
}

uint8_t FecEncoder::Next() {
  if (!active_) return kAlpha;
  const bool dx_slot = slot_++ % 2 == 0;
  if (!dx_slot) {
    // The RX copy of the DX slot five slots back (sent_ holds the DX slots since).
    if (sent_.size() < 3) return kAlpha;
    const uint8_t copy = sent_.front();
    sent_.pop_front();
    if (owed_rx_ > 0 && --owed_rx_ == 0) active_ = false;
    return copy == 0 ? kAlpha : copy;
  }
  uint8_t dx = 0;
  if (phasing_left_ > 0) {
    --phasing_left_;
    sent_.push_back(0);
    return kRq;
  }
  if (!dx_.empty()) {
    dx = dx_.front();
    dx_.pop_front();
  } else if (!ending_) {
    dx = kBeta;
  } else {
    dx = kAlpha;
    if (alphas_left_ > 0 && --alphas_left_ == 0) owed_rx_ = static_cast<int>(sent_.size()) + 1;
  }
  sent_.push_back(dx);
  return dx;
}

void FecDecoder::Lost() {
  slots_.clear();
  count_ = 0;
  votes_[0] = votes_[1] = 0;
  dx_known_ = false;
  alphas_ = 0;
}

void FecDecoder::Reset() {
  Lost();
  traffic_ = false;
  selcall_.clear();
  muted_ = false;
  baudot_.Reset();
}

void FecDecoder::Slot(uint8_t code) {
  // RQ goes on air only in the phasing: a transmission begins.
  if (code == kRq && (traffic_ || !selcall_.empty())) Reset();
  const int parity = static_cast<int>(count_++ % 2);
  slots_.push_back(code);
  if (slots_.size() > kDiversitySlots + 1) slots_.pop_front();
  // Which slots are DX: RQ only ever goes in DX, alpha in RX while phasing, and a
  // combination seen again five slots later was a DX copy.
  const auto vote = [&](int p, int by) {
    votes_[p] = std::clamp(votes_[p] + by, -kMaxVotes, kMaxVotes);
  };
  if (code == kRq) vote(parity, 2);
  if (slots_.size() == kDiversitySlots + 1 && IsValid(code) && code == slots_.front() &&
      code != kAlpha) {
    vote(1 - parity, 1);  // the earlier one, of the other parity, was DX
  }
  const int best = votes_[0] >= votes_[1] ? 0 : 1;
  if (votes_[best] >= 4 && votes_[best] > votes_[1 - best]) {
    dx_known_ = true;
    dx_parity_ = best;
  }
  if (!dx_known_ || parity == dx_parity_ || slots_.size() < kDiversitySlots + 1) return;
  Character(slots_.front(), code);
}

void FecDecoder::Character(uint8_t dx, uint8_t rx) {
  // Of the two copies, the one that passes the check; the DX first.
  const auto pick = [](uint8_t a, uint8_t b, bool (*ok)(uint8_t)) -> int {
    if (ok(a)) return a;
    if (ok(b)) return b;
    return -1;
  };
  if (!traffic_ && selcall_.size() < 4) {
    // Before the text: a SEL-FEC call, in the inverted ratio.
    const int call = pick(dx, rx, [](uint8_t c) { return IsValid(Inverted(c)); });
    if (call >= 0) {
      uint8_t ita2 = 0;
      BaudotDecoder letters;
      char letter = 0;
      if (ToBaudot(Inverted(static_cast<uint8_t>(call)), ita2)) letter = letters.Decode(ita2);
      selcall_ += letter != 0 ? letter : '?';
      if (selcall_.size() == 4) muted_ = selcall_ != own_code_;
      return;
    }
  }
  const int chosen = pick(dx, rx, [](uint8_t c) { return IsValid(c); });
  if (chosen < 0) {
    if (traffic_ && !muted_) out_.Push(kMutilated);
    return;
  }
  const auto code = static_cast<uint8_t>(chosen);
  if (code == kAlpha) {
    if (++alphas_ >= kEndAlphas) {  // the end of the transmission
      Reset();
    }
    return;
  }
  alphas_ = 0;
  if (code == kBeta || code == kRq) return;
  uint8_t ita2 = 0;
  if (!ToBaudot(code, ita2)) return;
  traffic_ = true;
  const char c = baudot_.Decode(ita2);
  if (c != 0 && !muted_) out_.Push(c);
}

bool FecDecoder::Take(char& c) {
  return out_.Take(c);
}

}  // namespace tono::modem::amtor
