// The scripted virtual PC: boot, the lockstep between the test and the program thread,
// input and observation.
#include "tests/harness/harness.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pc/rt/exit.h"
#include "pc/rt/host_notice.h"

namespace harness {
namespace {

// The machine is a single one, so is the Pc on it.
bool pc_alive = false;

// Virtual time the exit chain of a program ended by the destructor may take before its
// waits are cut short too.
constexpr uint64_t kTeardownBudgetUs = 10'000'000;
// Each cut-short wait ends one more exit procedure; a program that keeps waiting after
// this many is broken beyond what a test can recover from.
constexpr int kMaxTeardownParks = 1000;
constexpr int kTeardownExitCode = 255;

std::filesystem::path MakeTempDir(char letter) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string("dorv-drive-") + letter + "-XXXXXX"))
          .string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
  return pattern;
}

// The clock the machine is left on once the Pc is gone, so nothing points at freed time.
pc::VirtualClock& IdleClock() {
  static pc::VirtualClock clock;
  return clock;
}

}  // namespace

// Moves typed keys into the BIOS buffer as the program makes room.
class Pc::KeyFeeder : public pc::HostSource {
 public:
  explicit KeyFeeder(Pc* owner) : owner_(owner) {}
  void Pump(uint64_t) override { owner_->FeedKeys(); }
  // While keys are waiting, the idle wait looks again each millisecond.
  uint64_t WakeLimitUs() const override {
    return owner_->pending_keys_.empty() ? pc::kNever : 1000;
  }

 private:
  Pc* owner_;
};

Pc::Pc(Options options)
    : options_(std::move(options)), clock_(pc::LocalWallUsFromDateTime(options_.start_time)) {
  if (pc_alive) throw std::logic_error("only one harness::Pc may exist at a time");
  pc_alive = true;
  try {
    Boot();
  } catch (...) {
    std::error_code ignored;
    for (const auto& [letter, dir] : drives_) std::filesystem::remove_all(dir, ignored);
    pc_alive = false;
    throw;
  }
}

void Pc::Boot() {
  drives_['C'] = MakeTempDir('C');
  for (char letter : options_.extra_drives) {
    const char upper =
        static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
    if (upper < 'A' || upper > 'Z' || drives_.count(upper) != 0) continue;
    drives_[upper] = MakeTempDir(upper);
  }

  config_.adapter = options_.adapter;
  for (int i = 0; i < 4; ++i) {
    if (!options_.com_present[i]) continue;
    if (options_.com_line[i] != nullptr) {
      config_.com[i] = options_.com_line[i];
    } else {
      lines_[i] = std::make_unique<ScriptedLine>(&clock_);
      config_.com[i] = lines_[i].get();
    }
  }
  if (options_.printer) config_.lpt[0] = &printers_[0];
  if (options_.printer2) config_.lpt[1] = &printers_[1];
  for (size_t i = 0; i < options_.lpt_sink.size(); ++i) {
    if (options_.lpt_sink[i] != nullptr) config_.lpt[i] = options_.lpt_sink[i];
  }
  config_.com_irq = options_.com_irq;
  config_.com_name = options_.com_name;
  config_.mouse = options_.mouse;
  for (const auto& [letter, dir] : drives_) config_.drives[letter - 'A'] = dir.string();
  config_.environment = options_.environment;
  config_.console = &console_;

  clock_.on_limit = [this] { OnLimit(); };
  pc::BootPc(&clock_, config_);
  key_feeder_ = std::make_unique<KeyFeeder>(this);
  pc::machine().AddHostSource(key_feeder_.get());
}

Pc::~Pc() {
  if (started_) {
    if (!finished_) {
      // Unwind the parked program through its exit chain: each wait it makes from now on
      // past the teardown budget ends with a HaltRequest.
      tearing_down_ = true;
      while (!finished_) {
        if (teardown_parks_ > kMaxTeardownParks) {
          std::fprintf(stderr, "harness: the program does not end; cannot tear down\n");
          std::abort();
        }
        ResumeProgramAndWait();
      }
    }
    program_.join();
  }
  pc::machine().RemoveHostSource(key_feeder_.get());
  for (auto& uart : pc::devices().uart) uart.AttachLine(nullptr);
  for (auto& lpt : pc::devices().lpt) lpt.Reset(nullptr);
  IdleClock() = pc::VirtualClock{};
  pc::machine().Reset(&IdleClock());
  std::error_code ignored;
  for (const auto& [letter, dir] : drives_) std::filesystem::remove_all(dir, ignored);
  pc_alive = false;
}

void Pc::UnplugLine(int com, std::string_view device_path) {
  line(com).Unplug();
  pc::rt::PostPortNotice(com, device_path, false);
}

void Pc::PlugLine(int com, std::string_view device_path) {
  line(com).Plug();
  pc::rt::PostPortNotice(com, device_path, true);
}

ScriptedLine& Pc::line(int com) {
  if (com < 1 || com > 4 || !lines_[com - 1]) {
    throw std::logic_error("COM" + std::to_string(com) + " has no scripted line");
  }
  return *lines_[com - 1];
}

PrinterCapture& Pc::printer(int lpt) {
  if (lpt < 1 || lpt > 2) throw std::logic_error("no LPT" + std::to_string(lpt));
  return printers_[lpt - 1];
}

std::string Pc::drive(char letter) const {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  auto it = drives_.find(letter);
  if (it == drives_.end()) throw std::logic_error(std::string("drive ") + letter + ": not mounted");
  return it->second.string();
}

void Pc::WriteFile(const std::string& name, std::string_view bytes) const {
  const std::filesystem::path path = drives_.at('C') / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

std::string Pc::ReadFile(const std::string& name) const {
  std::ifstream f(drives_.at('C') / name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Pc::FileExists(const std::string& name) const {
  return std::filesystem::exists(drives_.at('C') / name);
}

// --- lockstep

void Pc::Start(int (*program_main)()) {
  if (started_) throw std::logic_error("the harness runs one program per Pc");
  started_ = true;
  program_ = std::thread(&Pc::ProgramThread, this, program_main);
  program_thread_id_ = program_.get_id();
  Run(0);
}

void Pc::ProgramThread(int (*program_main)()) {
  {
    std::unique_lock lock(mutex_);
    turn_changed_.wait(lock, [this] { return turn_ == Turn::kProgram; });
  }
  int code = -1;
  std::string failure;
  try {
    code = pc::rt::RunProgram(program_main);
  } catch (const pc::rt::HaltRequest& h) {
    code = h.exit_code;
  } catch (const std::exception& e) {
    failure = std::string("the program ended with an exception: ") + e.what();
  } catch (...) {
    failure = "the program ended with an unknown exception";
  }
  {
    std::lock_guard lock(mutex_);
    exit_code_ = code;
    program_failure_ = failure;
    finished_ = true;
    // From here on the test thread owns the machine and its time alone.
    clock_.SetLimit(pc::kNever);
    turn_ = Turn::kTest;
  }
  turn_changed_.notify_all();
}

// On the program thread: the program wants to wait past the limit.
void Pc::OnLimit() {
  if (std::this_thread::get_id() != program_thread_id_) {
    throw std::logic_error(
        "a wait on the test thread went past the parked program's time; use Run()");
  }
  {
    std::unique_lock lock(mutex_);
    turn_ = Turn::kTest;
    turn_changed_.notify_all();
    turn_changed_.wait(lock, [this] { return turn_ == Turn::kProgram; });
  }
  if (tearing_down_) {
    ++teardown_parks_;
    clock_.SetLimit(clock_.NowUs() + kTeardownBudgetUs);
    throw pc::rt::HaltRequest{kTeardownExitCode};
  }
}

void Pc::ResumeProgramAndWait() {
  std::unique_lock lock(mutex_);
  turn_ = Turn::kProgram;
  turn_changed_.notify_all();
  turn_changed_.wait(lock, [this] { return turn_ == Turn::kTest; });
}

void Pc::ReportProgramFailure() {
  if (program_failure_.empty()) return;
  ADD_FAILURE() << program_failure_;
  program_failure_.clear();
}

void Pc::Run(uint64_t us) {
  if (!started_ || finished_) {
    clock_.SetLimit(pc::kNever);
    pc::machine().Delay(us);
    return;
  }
  clock_.SetLimit(clock_.NowUs() + us);
  ResumeProgramAndWait();
  ReportProgramFailure();
}

bool Pc::RunUntil(const std::function<bool()>& done, uint64_t max_us, uint64_t step_us) {
  if (step_us == 0) step_us = 1;
  const uint64_t end_us = clock_.NowUs() + max_us;
  while (!done()) {
    const uint64_t now = clock_.NowUs();
    if (now >= end_us) return false;
    Run(std::min(step_us, end_us - now));
  }
  return true;
}

bool Pc::RunToEnd(uint64_t max_us) {
  if (!started_) return false;
  if (!finished_) Run(max_us);
  return finished_;
}

// --- input

void Pc::FeedKeys() {
  pending_keys_.FeedInto(pc::devices().keyboard);
}

void Pc::Key(uint16_t bios_key) {
  pending_keys_.Add(bios_key, false);
  FeedKeys();
  pc::machine().Reschedule();
}

void Pc::Keys(std::initializer_list<uint16_t> bios_keys) {
  for (uint16_t k : bios_keys) Key(k);
}

void Pc::Type(std::string_view text) {
  for (char c : text) Key(key::Char(c));
}

void Pc::Paste(std::string_view text) {
  for (char c : text) pending_keys_.Add(key::Char(c), true);
  pending_keys_.EndPaste();
  FeedKeys();
  pc::machine().Reschedule();
}

void Pc::MouseMove(int dx, int dy) {
  pc::devices().mouse.Move(dx, dy);
  pc::machine().Reschedule();
}

void Pc::MouseButtons(uint16_t buttons) {
  pc::devices().mouse.SetButtons(buttons);
  pc::machine().Reschedule();
}

// --- observation

uint16_t Pc::Cell(int col0, int row0) const {
  if (col0 < 0 || col0 >= pc::kScreenColumns || row0 < 0 || row0 >= pc::kScreenRows) {
    throw std::out_of_range("no cell at column " + std::to_string(col0) + ", row " +
                            std::to_string(row0));
  }
  return pc::devices().video.cells()[row0 * pc::kScreenColumns + col0];
}

std::string Pc::Row(int row1) const {
  std::string text;
  for (int col = 0; col < pc::kScreenColumns; ++col) {
    text.append(Cp437Glyph(static_cast<uint8_t>(Cell(col, row1 - 1))));
  }
  return text;
}

std::string Pc::ScreenText() const {
  std::string text;
  for (int row = 1; row <= pc::kScreenRows; ++row) text.append(Row(row)).push_back('\n');
  return text;
}

std::string Pc::ScreenAttributes() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (int row = 0; row < pc::kScreenRows; ++row) {
    for (int col = 0; col < pc::kScreenColumns; ++col) {
      const uint8_t a = Attr(col, row);
      text.push_back(kHex[a >> 4]);
      text.push_back(kHex[a & 0x0F]);
    }
    text.push_back('\n');
  }
  return text;
}

std::string Pc::ScreenBytes() const {
  std::string bytes;
  for (uint16_t cell : pc::devices().video.cells()) bytes.push_back(static_cast<char>(cell & 0xFF));
  return bytes;
}

bool Pc::ScreenContains(std::string_view utf8_text) const {
  for (int row = 1; row <= pc::kScreenRows; ++row) {
    if (Row(row).find(utf8_text) != std::string::npos) return true;
  }
  return false;
}

int Pc::cursor_col0() const {
  return pc::devices().video.cursor_column();
}
int Pc::cursor_row0() const {
  return pc::devices().video.cursor_row();
}
bool Pc::cursor_visible() const {
  return pc::devices().video.CursorVisible();
}
const std::vector<pc::ToneChange>& Pc::tones() const {
  return pc::devices().speaker.log();
}

}  // namespace harness
