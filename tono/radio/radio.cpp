#include "tono/radio/radio.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace tono::radio {
namespace {

constexpr std::size_t kBlock = 4096;

}  // namespace

bool Radio::Open(const RadioOptions& options, std::string& error) {
  options_ = options;
  ptt_ = ptt::OpenPtt(options.ptt, error);
  if (ptt_ == nullptr) return false;
  if (!options.device.empty()) {
    card_ = std::make_unique<audio::SoundCard>();
    if (!card_->Open(options.device, options.rate, error)) return false;
    rate_ = card_->rate();
  } else {
    if (!options.in_path.empty()) {
      if (!reader_.Open(options.in_path, options.raw ? std::max(options.rate, audio::kMinRate) : 0,
                        error)) {
        return false;
      }
      reading_ = true;
      rate_ = reader_.rate();
      struct stat st {};
      pipe_in_ = fstat(reader_.fd(), &st) == 0 && !S_ISREG(st.st_mode);
    } else if (options.rate != 0) {
      rate_ = options.rate;
    }
    if (!options.out_path.empty()) {
      if (!writer_.Open(options.out_path, rate_, options.raw, error)) return false;
      writing_ = true;
    }
  }
  if (rate_ < audio::kMinRate || rate_ > audio::kMaxRate) {
    error = "audio rate " + std::to_string(rate_) + " is outside 8000..192000";
    return false;
  }
  air_ = std::make_unique<modem::ModemAir>(rate_, rate_, options.ascii_bits);
  return true;
}

void Radio::Move(const float* in, float* out, std::size_t count) {
  // A step at a time, however much came at once: what the modem hears decides what it
  // keys next (an ARQ answer), so each span is heard before its own samples are keyed.
  const auto step = std::max<std::size_t>(1, rate_ * kStepUs / 1'000'000);
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(step, count - done);
    air_->Receive(in + done, n);
    air_->Render(out + done, n);
    done += n;
  }
  samples_ += count;
}

bool Radio::Pump(uint64_t now_us, std::string& error) {
  const bool audio_ok = card_ != nullptr || !options_.device.empty() ? PumpCard(now_us, error)
                                                                     : PumpFiles(now_us, error);
  std::string ptt_error;
  const bool ptt_ok = DrivePtt(now_us, ptt_error);
  if (!ptt_ok) error = error.empty() ? ptt_error : error + "; " + ptt_error;
  return audio_ok && ptt_ok;
}

bool Radio::PumpFiles(uint64_t now_us, std::string& error) {
  std::vector<float> in(kBlock);
  std::vector<float> out(kBlock);
  const uint64_t due = now_us * rate_ / 1'000'000;
  while (samples_ < due) {
    std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(due - samples_, kBlock));
    if (reading_ && !reader_.ended()) {
      if (pipe_in_ && !reader_.Ready()) break;  // a live pipe sets the pace
      const std::size_t got = reader_.Read(in.data(), count);
      if (pipe_in_) {
        if (got == 0) break;  // less than a sample yet: the rest of it comes later
        count = got;
      }
      std::fill(in.begin() + static_cast<std::ptrdiff_t>(got), in.end(), 0.0F);
    } else {
      if (pipe_in_) break;  // the pipe has ended: nothing more to hear
      std::fill(in.begin(), in.end(), 0.0F);
    }
    Move(in.data(), out.data(), count);
    if (writing_ && !writer_.Write(out.data(), count)) {
      writing_ = false;
      error = "audio out: " + options_.out_path + " takes no more";
      return false;
    }
  }
  return true;
}

bool Radio::PumpCard(uint64_t now_us, std::string& error) {
  if (card_ == nullptr) {
    if (now_us < reopen_at_us_) return true;
    card_ = std::make_unique<audio::SoundCard>();
    std::string ignored;
    if (!card_->Open(options_.device, rate_, ignored) || card_->rate() != rate_) {
      card_.reset();
      reopen_at_us_ = now_us + kReopenUs;
      return true;
    }
  }
  std::vector<float> in(kBlock);
  std::vector<float> out(kBlock);
  // Never more than the host clock allows (and a block to catch up): a device that
  // delivers faster than it plays must not keep the unit from its other work.
  const uint64_t due = now_us * rate_ / 1'000'000 + kBlock;
  const auto budget = [&] {
    const uint64_t left = due > samples_ ? due - samples_ : 0;
    return static_cast<std::size_t>(std::min<uint64_t>({card_->ReadAvailable(), kBlock, left}));
  };
  bool failed = false;
  for (std::size_t count = budget(); count > 0; count = budget()) {
    if (!card_->Read(in.data(), count, error)) {
      failed = true;
      break;
    }
    Move(in.data(), out.data(), count);
    if (!card_->Write(out.data(), count, error)) {
      failed = true;
      break;
    }
  }
  if (!failed) return true;
  card_.reset();  // gone or failing: tried again a little later
  reopen_at_us_ = now_us + kReopenUs;
  return false;
}

bool Radio::DrivePtt(uint64_t now_us, std::string& error) {
  const bool want = air_->Ptt();
  if (want) ptt_off_at_us_ = UINT64_MAX;
  if (!want && ptt_on_ && ptt_off_at_us_ == UINT64_MAX) {
    // The card still holds the last of the tail: keyed until it has played.
    ptt_off_at_us_ = now_us + (card_ != nullptr ? Radio::kStepUs * 4 : 0);
  }
  const bool key = want || (ptt_on_ && now_us < ptt_off_at_us_);
  if (key == ptt_on_) return true;
  ptt_on_ = key;
  if (!key) ptt_off_at_us_ = UINT64_MAX;
  return ptt_->Set(key, error);
}

}  // namespace tono::radio
