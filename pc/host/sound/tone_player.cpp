#include "pc/host/sound/tone_player.h"

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <semaphore>
#include <thread>

#include "pc/host/sound/tone_track.h"

namespace pc::host {
namespace {

constexpr size_t kQueueSize = 1024;

struct Change {
  uint64_t at_us = 0;
  uint32_t hz = 0;
};

// One writer (the program), one reader (the player): neither ever waits for the other.
class ChangeQueue {
 public:
  bool Push(Change c) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == kQueueSize) return false;
    slots_[head % kQueueSize] = c;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  bool Pop(Change& c) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    c = slots_[tail % kQueueSize];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

 private:
  std::array<Change, kQueueSize> slots_{};
  std::atomic<size_t> head_{0};
  std::atomic<size_t> tail_{0};
};

uint64_t MonotonicUs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

struct TonePlayer::Shared {
  std::unique_ptr<ToneOutput> output;
  bool has_output = false;  // once opened is released
  std::string why;          // the output's failure, once opened is released
  std::binary_semaphore opened{0};
  ChangeQueue queue;
  std::counting_semaphore<> posted{0};
  std::binary_semaphore done{0};
  std::atomic<bool> stop{false};

  void WriteFile();
  void PlayRealTime();
};

// As fast as the changes come.
void TonePlayer::Shared::WriteFile() {
  ToneTrack track(kRateHz);
  bool begun = false;
  bool failed = false;
  std::vector<int16_t> samples;
  for (;;) {
    posted.acquire();
    Change c;
    while (queue.Pop(c)) {
      if (!begun) {
        track.Begin(c.at_us);
        begun = true;
      }
      if (track.hz() == 0 && c.at_us > track.NowUs() + kLongestSilenceUs) {
        track.SkipTo(c.at_us - kLongestSilenceUs);
      }
      track.RenderTo(c.at_us, samples);
      track.Set(c.hz);
    }
    if (!samples.empty() && !failed) failed = !output->Write(samples);
    samples.clear();
    if (track.hz() == 0) output->Pause();
    if (stop.load()) break;
  }
  output->Pause();
}

// As the tones happen: the program's time is mapped onto the host clock at the first
// tone after a pause, and each stretch of kChunkUs is rendered kLagUs after it ended.
void TonePlayer::Shared::PlayRealTime() {
  ToneTrack track(kRateHz);
  std::deque<Change> pending;
  std::vector<int16_t> samples;
  bool playing = false;
  uint64_t program_origin_us = 0, clock_origin_us = 0, last_change_us = 0;
  while (!stop.load()) {
    if (!playing) {
      posted.acquire();
      Change c;
      while (!playing && queue.Pop(c)) {
        // Silence while paused needs nothing; an output that cannot start drops the
        // tone.
        if (c.hz == 0 || !output->Begin()) continue;
        playing = true;
        program_origin_us = c.at_us;
        clock_origin_us = MonotonicUs();
        last_change_us = c.at_us;
        track.Begin(c.at_us);
        track.Set(c.hz);
      }
      continue;
    }
    Change c;
    while (queue.Pop(c)) pending.push_back(c);
    const uint64_t program_now = program_origin_us + (MonotonicUs() - clock_origin_us);
    const uint64_t chunk_end = track.NowUs() + kChunkUs;
    if (chunk_end + kLagUs > program_now) {
      const auto wait_us = static_cast<int64_t>(chunk_end + kLagUs - program_now);
      (void)posted.try_acquire_for(std::chrono::microseconds(wait_us));
      continue;
    }
    if (program_now - chunk_end > kFallBehindUs) {
      // The output held us up: what should have sounded meanwhile is dropped.
      const uint64_t skip_to = program_now - kLagUs;
      while (!pending.empty() && pending.front().at_us <= skip_to) {
        track.Set(pending.front().hz);
        pending.pop_front();
      }
      track.SkipTo(skip_to);
      continue;
    }
    while (!pending.empty() && pending.front().at_us < chunk_end) {
      track.RenderTo(pending.front().at_us, samples);
      track.Set(pending.front().hz);
      last_change_us = pending.front().at_us;
      pending.pop_front();
    }
    track.RenderTo(chunk_end, samples);
    const bool written = output->Write(samples);
    samples.clear();
    const bool idle = track.hz() == 0 && pending.empty() && chunk_end > last_change_us + kIdleUs;
    if (!written || idle) {
      output->Pause();
      pending.clear();
      playing = false;
    }
  }
  if (playing) output->Pause();
}

TonePlayer::TonePlayer(OpenOutput open) : shared_(std::make_shared<Shared>()) {
  std::thread([s = shared_, open = std::move(open)] {
    std::string why;
    s->output = open(why);
    s->has_output = s->output != nullptr;
    if (!s->has_output) s->why = why.empty() ? "no output" : why;
    s->opened.release();
    if (s->output == nullptr) {
      // Changes posted meanwhile are dropped with the queue.
    } else if (s->output->RealTime()) {
      s->PlayRealTime();
    } else {
      s->WriteFile();
    }
    // Closed here: a sound server that hangs holds this thread, not the program.
    s->output.reset();
    s->done.release();
  }).detach();
}

bool TonePlayer::WaitOpened(int wait_ms, std::string& why) {
  if (shared_ == nullptr) return false;
  if (!shared_->opened.try_acquire_for(std::chrono::milliseconds(wait_ms))) {
    why = "no answer";
    return false;
  }
  shared_->opened.release();  // for a later look
  if (shared_->has_output) return true;
  why = shared_->why;
  return false;
}

TonePlayer::~TonePlayer() {
  Finish();
}

void TonePlayer::Post(uint64_t at_us, uint32_t hz) {
  if (shared_ == nullptr) return;
  if (shared_->queue.Push(Change{at_us, hz})) shared_->posted.release();
}

void TonePlayer::Finish(int wait_ms) {
  if (shared_ == nullptr) return;
  shared_->stop.store(true);
  shared_->posted.release();
  (void)shared_->done.try_acquire_for(std::chrono::milliseconds(wait_ms));
  shared_.reset();
}

}  // namespace pc::host
