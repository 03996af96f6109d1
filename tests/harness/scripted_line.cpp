// The scripted serial peer, the printer capture and the console capture.
#include <algorithm>

#include "tests/harness/harness.h"

namespace harness {

// Plays the far end of a serial line, a printer and a console from queues and flags that a test
// sets. Arrivals and timed CTS changes wait in time order: Receive hands over one due byte,
// Advance applies the due CTS changes, and NextEventUs tells when the next of either falls due.
// Calls that alter the line from outside end in Changed, so the machine plans its next step anew.
// What the program sends or sets is recorded with its time.
std::string ScriptedLine::SentBytes() const {
  std::string bytes;
  bytes.reserve(sent_.size());
  for (const Sent& s : sent_) bytes.push_back(static_cast<char>(s.byte));
  return bytes;
}

void ScriptedLine::Inject(std::string_view bytes) {
  InjectAt(clock_->NowUs(), bytes);
}

void ScriptedLine::InjectAt(uint64_t at_us, std::string_view bytes) {
  // Kept in arrival order; bytes for the same moment stay in the order given.
  auto pos = std::upper_bound(rx_.begin(), rx_.end(), at_us,
                              [](uint64_t t, const Arrival& a) { return t < a.at_us; });
  for (char c : bytes) {
    Arrival a;
    a.at_us = at_us;
    a.byte.value = static_cast<uint8_t>(c);
    // The insertion can invalidate pos, so its result is taken; the step past it puts "AB" in as
    // A, then B, not reversed.
    pos = rx_.insert(pos, a) + 1;
  }
  Changed();
}

void ScriptedLine::InjectError(uint8_t byte, bool parity_error, bool framing_error,
                               bool break_detected) {
  Arrival a;
  a.at_us = clock_->NowUs();
  a.byte = {byte, parity_error, framing_error, break_detected};
  auto pos = std::upper_bound(rx_.begin(), rx_.end(), a.at_us,
                              [](uint64_t t, const Arrival& x) { return t < x.at_us; });
  rx_.insert(pos, a);
  Changed();
}

void ScriptedLine::SetCts(bool on) {
  modem_.cts = on;
  Changed();
}
void ScriptedLine::SetDsr(bool on) {
  modem_.dsr = on;
  Changed();
}
void ScriptedLine::SetDcd(bool on) {
  modem_.dcd = on;
  Changed();
}
void ScriptedLine::SetRi(bool on) {
  modem_.ri = on;
  Changed();
}

// Changes for the same moment stay in call order, so the last one given wins in Advance.
void ScriptedLine::SetCtsAt(uint64_t at_us, bool on) {
  auto pos = std::upper_bound(cts_changes_.begin(), cts_changes_.end(), at_us,
                              [](uint64_t t, const CtsChange& c) { return t < c.at_us; });
  cts_changes_.insert(pos, CtsChange{at_us, on});
  Changed();
}

void ScriptedLine::SetControl(bool dtr, bool rts) {
  // Setting the same levels again records nothing, so control_changes_ holds real changes only.
  if (dtr == dtr_ && rts == rts_) return;
  dtr_ = dtr;
  rts_ = rts;
  control_changes_.push_back({clock_->NowUs(), dtr, rts});
}

// Timed CTS changes stay queued and still take effect. Bytes injected while unplugged wait for
// Plug.
void ScriptedLine::Unplug() {
  plugged_ = false;
  rx_.clear();  // what was on its way is lost with the device
  Changed();
}

void ScriptedLine::Plug() {
  plugged_ = true;
  Changed();
}

bool ScriptedLine::Receive(uint64_t now_us, pc::RxByte& out) {
  if (!plugged_) return false;
  // The queue is sorted, so a front byte that is not yet due means none is.
  if (rx_.empty() || rx_.front().at_us > now_us) return false;
  out = rx_.front().byte;
  rx_.pop_front();
  return true;
}

void ScriptedLine::Transmit(uint64_t now_us, uint8_t byte) {
  if (!plugged_) return;  // lost, as on a cut line
  sent_.push_back({now_us, byte});
  if (on_transmit) on_transmit(now_us, byte);
}

void ScriptedLine::Advance(uint64_t now_us) {
  while (!cts_changes_.empty() && cts_changes_.front().at_us <= now_us) {
    modem_.cts = cts_changes_.front().on;
    cts_changes_.pop_front();
  }
}

// The time may already be past if a due byte has not been fetched; kNever means nothing is queued.
uint64_t ScriptedLine::NextEventUs() const {
  uint64_t next = pc::kNever;
  if (!rx_.empty()) next = rx_.front().at_us;
  if (!cts_changes_.empty()) next = std::min(next, cts_changes_.front().at_us);
  return next;
}

// The test changed the line from outside the port bus: the machine must look again.
void ScriptedLine::Changed() {
  pc::machine().Reschedule();
}

bool PrinterCapture::Print(uint8_t byte) {
  if (!accepting_) return false;
  bytes_.push_back(static_cast<char>(byte));
  return true;
}

void ConsoleCapture::WriteStderr(std::string_view bytes) {
  // Error text goes to both, so out keeps the full order of the console.
  out.append(bytes);
  err.append(bytes);
}

bool ConsoleCapture::ReadStdinLine(std::string& line) {
  if (stdin_lines.empty()) return false;
  line = stdin_lines.front();
  stdin_lines.pop_front();
  return true;
}

}  // namespace harness
