// The speaker's tone changes played on a thread of their own, so that sound never holds
// up the program. The program posts each change with its time into a fixed queue (a
// full queue drops the change, never waits); the thread turns them into samples
// (tone_track.h) for an output:
//
// - a file (RealTime false) takes the samples as fast as the changes come; a silence
//   longer than kLongestSilenceUs is shortened to that, so an hour of quiet is no
//   hundred megabytes;
// - a sound card (RealTime true) gets them as the tones happen, kLagUs behind the
//   program (each stretch is rendered once every change in it is known, so every tone
//   keeps its length), started at a tone and paused after kIdleUs of silence. An output
//   that fails or falls behind by more than kFallBehindUs drops sound; the program never
//   sees it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pc::host {

class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  virtual bool RealTime() const = 0;
  // About to take samples (a sound card started); false when it cannot now.
  virtual bool Begin() { return true; }
  // False when the output failed (the device went away, the disk is full).
  virtual bool Write(const std::vector<int16_t>& samples) = 0;
  // Nothing to play for a while: a sound card stopped, a file's header brought up to
  // date.
  virtual void Pause() {}
};

class TonePlayer {
 public:
  static constexpr int kRateHz = 16'000;
  static constexpr uint64_t kLongestSilenceUs = 1'000'000;
  static constexpr uint64_t kLagUs = 20'000;
  static constexpr uint64_t kChunkUs = 10'000;
  static constexpr uint64_t kIdleUs = 500'000;
  static constexpr uint64_t kFallBehindUs = 500'000;
  static constexpr int kFinishWaitMs = 300;

  // The output is opened on the player's thread (a sound server may take its time or
  // never answer): open returns it, or nullptr with why set, and nothing is played.
  using OpenOutput = std::function<std::unique_ptr<ToneOutput>(std::string& why)>;
  explicit TonePlayer(OpenOutput open);
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  // Waits at most wait_ms for the output to open: true when it did, false with why set
  // when it failed or has not answered yet.
  bool WaitOpened(int wait_ms, std::string& why);
  // From the program's thread; at_us on the host's monotonic clock.
  void Post(uint64_t at_us, uint32_t hz);
  // Plays out what was posted and ends the thread, waiting at most wait_ms for it; a
  // thread held in its output (a sound server that hangs) is left to itself.
  void Finish(int wait_ms = kFinishWaitMs);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace pc::host
