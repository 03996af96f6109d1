/*
 * Sends each of the three waiting operations to the installed hook, or to a plain fallback when
 * its pointer is null.
 */
#include "dorv777/station/waiting.h"

#include "dorv777/station/mouse.h"
#include "pc/rt/console.h"

namespace dorv {
namespace {

constexpr uint16_t kSecond_ms = 1000;

WaitingHook g_hook;

}  // namespace

// The hook is copied, so the caller's object may go away; a member left null keeps its own
// fallback.
void InstallWaitingHook(const WaitingHook& hook) {
  g_hook = hook;
}
void ResetWaiting() {
  g_hook = {};
}

void PumpUntilInput() {
  if (g_hook.PumpUntilInput != nullptr) {
    g_hook.PumpUntilInput();
    return;
  }
  while (!MouseActivity() && !pc::rt::KeyPressed()) {
  }
}

void TimedWait(uint8_t seconds) {
  if (g_hook.TimedWait != nullptr) {
    g_hook.TimedWait(seconds);
    return;
  }
  for (; seconds > 0; --seconds) pc::rt::Delay(kSecond_ms);
}

void SoundAlarm() {
  if (g_hook.SoundAlarm != nullptr) g_hook.SoundAlarm();
}

}  // namespace dorv
