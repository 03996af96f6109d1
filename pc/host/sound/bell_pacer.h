// Turns the speaker's tone changes into the terminal's bells, the way a user wants to
// hear them: one bell for each beep however many tones it has (the error beep's two),
// nothing for a click (the sign-on's ticks), a sound that goes on (the alarm) ringing
// again every kRepeatUs, and never more than one bell in kMinSpacingUs: a bell that comes
// sooner is held back until the spacing allows it, and the bells held back meanwhile are
// that one (a burst of beeps rings a few bells a second, its last beep heard too).
//
// A sound is a beep once it has lasted kClickUs; silences shorter than kJoinGapUs do not
// part it. Pure: times are the virtual PC's, given by the caller.
#pragma once

#include <cstdint>

namespace pc::host {

class BellPacer {
 public:
  static constexpr uint64_t kClickUs = 20'000;
  static constexpr uint64_t kJoinGapUs = 10'000;
  static constexpr uint64_t kRepeatUs = 500'000;
  static constexpr uint64_t kMinSpacingUs = 250'000;
  static constexpr uint64_t kNotDue = UINT64_MAX;

  // The speaker sounds at hz (0 silence) from at_us on; times never go back.
  void Tone(uint64_t at_us, uint32_t hz);
  // The bells due by now_us that were not taken yet.
  int TakeBells(uint64_t now_us);
  // When the next bell falls due if nothing changes.
  uint64_t NextDueUs() const;

 private:
  void Evaluate(uint64_t now_us);
  void Ring(uint64_t at_us);

  bool sounding_ = false;
  bool sounded_ = false;  // there was a sound before this silence
  uint64_t silent_since_us_ = 0;
  uint64_t due_us_ = 0;  // the beep's next bell, while it sounds
  bool have_bell_ = false;
  uint64_t last_bell_us_ = 0;
  bool held_back_ = false;  // a bell waits for the spacing
  int pending_ = 0;
};

}  // namespace pc::host
