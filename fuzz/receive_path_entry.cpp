// Bytes from the serial line into DORV777, on the virtual PC: the UART, the receive
// interrupt, RxRing, the receive window and the call capture, with the program's own
// port set-up. The first input byte is the options: bits 0-2 the mode (7 as 0), 08h
// capture off, 10h the own call K1ABC, 20h the menu bar open, bits 6-7 the receive pump
// after every byte, every 7, every 61 or only at the end. The rest is the line, where
// FFh escapes: FFh 00h a plain FFh; FFh 01h/02h/03h b the byte b with a
// parity error, a framing error, as a break; FFh 04h the capture switched over; FFh 05h
// the contact closed (HisCall emptied). Besides the sanitizers' checks:
// - RxRing holds exactly what the receive rules make of the line (a model below);
// - the receive window shows the last 14 lines of it, each character in its sender's
//   colour, and nothing outside the window and the his-call field changes;
// - a captured call follows " DE " in what was shown, is 4 to 12 call-sign characters
//   with a digit, is not the own call, is taken only while capture is on and HisCall
//   was empty, and its code is DeriveSelcal's: 4 letters or none;
// - the his-call field shows the last call captured while the menu bar was closed.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/menu_state.h"
#include "dorv777/station/settings.h"
#include "dorv777/traffic/receive_window.h"
#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_pc.h"
#include "pc/board/devices.h"

namespace fuzz {
namespace {

constexpr uint64_t kCharTimeUs = 8334;  // 10 bits at 1200 bit/s
constexpr uint8_t kLf = 10;
constexpr std::size_t kColumns = 80;
constexpr std::size_t kWindowTop0 = 1, kWindowLines = 14, kWindowLeft0 = 1, kWindowWidth = 78;
constexpr std::size_t kStatusRow0 = 15, kHisCallField0 = 34, kHisCallFieldWidth = 15;
constexpr int kPumpEvery[] = {1, 7, 61, 0};  // 0: only once the line is quiet

// The far end of the cable: the bytes the entry puts on it, one each time the UART
// takes one.
class FuzzLine : public pc::SerialLine {
 public:
  void Put(const pc::RxByte& b) { queue_.push_back(b); }
  bool empty() const { return queue_.empty(); }
  void Clear() { queue_.clear(); }

  pc::ModemLines Modem() const override { return {true, true, false, true}; }
  bool Receive(uint64_t, pc::RxByte& out) override {
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
  }
  void Transmit(uint64_t, uint8_t) override {}
  uint64_t NextEventUs() const override { return queue_.empty() ? pc::kNever : 0; }

 private:
  std::deque<pc::RxByte> queue_;
};

// What the receive rules store for each byte from the line.
class RingModel {
 public:
  explicit RingModel(bool amtor) : amtor_(amtor) {}

  void Feed(const pc::RxByte& b) {
    if (b.parity_error || b.framing_error || b.break_detected) return;
    const uint8_t c = b.value;
    if (c != kLf && (c < 32 || c > 126)) return;
    if (c == kLf) column_ = 1;
    if (column_ == 79) {
      stored.push_back(kLf);
      column_ = 1;
    }
    stored.push_back(static_cast<uint8_t>(c | mark_));
    if (c != kLf) ++column_;
    if (amtor_ && c == '?' && previous_ == '+') {
      stored.push_back(kLf);
      column_ = 1;
      mark_ ^= 0x80;
    }
    previous_ = c;
  }

  std::vector<uint8_t> stored;

 private:
  bool amtor_;
  int column_ = 1;
  uint8_t mark_ = 0;
  uint8_t previous_ = 0;
};

bool IsCallChar(char c) {
  return c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

bool IsCode(std::string_view code) {
  if (code.empty()) return true;
  if (code.size() != 4) return false;
  for (char c : code) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

// heard: what the capture was fed, upper case, line feeds as spaces, the character
// that ended the call last.
void CheckCapturedCall(std::string_view call, std::string_view heard) {
  const dorv::ContactState& contact = dorv::contact();
  Check(contact.HisCall.length <= 12 && contact.HisArqCode.length <= 4,
        "a contact field beyond its room");
  Check(call.size() >= 4 && call.size() <= 12, "a captured call of the wrong length");
  bool digit = false;
  for (char c : call) {
    Check(IsCallChar(c), "a captured call with a character no call sign has");
    digit = digit || (c >= '0' && c <= '9');
  }
  Check(digit, "a captured call without a digit");
  Check(call != dorv::Settings().StationCall.view(), "the own call captured");
  Check(contact.HisArqCode.view() == dorv::DeriveSelcal(call), "HisArqCode is not the call's code");
  Check(IsCode(contact.HisArqCode.view()), "HisArqCode is not 4 letters");

  Check(!heard.empty() && !IsCallChar(heard.back()), "a call taken before it ended");
  std::string_view before = heard.substr(0, heard.size() - 1);
  Check(before.ends_with(call), "the captured call is not what was received");
  before.remove_suffix(call.size());
  const std::size_t spaces = before.size() - before.find_last_not_of(' ') - 1;
  Check(spaces >= 1 && before.size() != spaces, "a captured call without \" DE \" before it");
  before.remove_suffix(spaces);
  Check(before.ends_with(" DE"), "a captured call without \" DE \" before it");
}

uint16_t CellAt(std::size_t row0, std::size_t col0) {
  return pc::devices().video.cells()[row0 * kColumns + col0];
}

// The last 14 lines of the ring's text, bottom line last, on the window's rows; the
// rest of each row blank, or as it was where the text never came.
void CheckWindow(const std::vector<uint8_t>& stored,
                 const std::array<uint16_t, pc::kScreenCells>& before) {
  std::vector<std::vector<uint8_t>> lines(1);
  for (uint8_t b : stored) {
    if ((b & 0x7F) == kLf) {
      lines.emplace_back();
    } else {
      lines.back().push_back(b);
    }
  }
  const config::ConfigSettings& cfg = dorv::Cfg();
  for (std::size_t row = 0; row < kWindowLines; ++row) {
    const std::size_t from_bottom = kWindowLines - 1 - row;
    const std::vector<uint8_t>* line =
        from_bottom < lines.size() ? &lines[lines.size() - 1 - from_bottom] : nullptr;
    for (std::size_t col = 0; col < kWindowWidth; ++col) {
      const uint16_t cell = CellAt(kWindowTop0 + row, kWindowLeft0 + col);
      const bool has_char = line != nullptr && col < line->size();
      if (!has_char) {
        const uint16_t was = before[(kWindowTop0 + row) * kColumns + kWindowLeft0 + col];
        Check((cell & 0xFF) == ' ' || cell == was,
              "the receive window shows what was not received");
        continue;
      }
      const uint8_t b = (*line)[col];
      Check((cell & 0xFF) == (b & 0x7F), "the receive window does not show the received text");
      const uint8_t fg = (b & 0x80) != 0 ? cfg.TxTextForeground : cfg.RxTextForeground;
      Check(cell >> 8 == (cfg.OverallBackground << 4 | fg),
            "a received character not in its sender's colour");
    }
  }
}

bool InWindow(std::size_t row0, std::size_t col0) {
  return row0 >= kWindowTop0 && row0 < kWindowTop0 + kWindowLines && col0 >= kWindowLeft0 &&
         col0 < kWindowLeft0 + kWindowWidth;
}
bool InHisCallField(std::size_t row0, std::size_t col0) {
  return row0 == kStatusRow0 && col0 >= kHisCallField0 &&
         col0 < kHisCallField0 + kHisCallFieldWidth;
}

void CheckHisCallField(std::string_view shown_call,
                       const std::array<uint16_t, pc::kScreenCells>& before) {
  for (std::size_t i = 0; i < kHisCallFieldWidth; ++i) {
    const uint16_t cell = CellAt(kStatusRow0, kHisCallField0 + i);
    if (shown_call.empty()) {
      Check(cell == before[kStatusRow0 * kColumns + kHisCallField0 + i],
            "the his-call field drawn with no call captured while the menu bar was closed");
      continue;
    }
    const std::string field =
        std::string("F1\x1A") + std::string(shown_call) + std::string(12 - shown_call.size(), ' ');
    Check((cell & 0xFF) == static_cast<uint8_t>(field[i]),
          "the his-call field does not show the call");
  }
}

}  // namespace

void RunReceivePath(const uint8_t* data, std::size_t size) {
  if (size == 0) return;
  static FuzzLine line;
  line.Clear();
  BootFuzzPc(&line);

  const uint8_t options = data[0];
  dorv::StationSettings& settings = dorv::Settings();
  settings.TonoMode = static_cast<uint8_t>(options % 8 % 7);
  settings.AutoCall = (options & 0x08) == 0;
  if ((options & 0x10) != 0) settings.StationCall = "K1ABC";
  dorv::menu_state().MenuBarDone = (options & 0x20) == 0;
  const int pump_every = kPumpEvery[options >> 6];
  const bool amtor = settings.TonoMode == dorv::kAmtor || settings.TonoMode == dorv::kAmtorL;

  dorv::OpenTonoPort(1, 1200, 2, 8, 1);
  dorv::SetDtr(true);
  dorv::SetRxInterrupt(true);
  dorv::SetRts(true);
  const std::array<uint16_t, pc::kScreenCells> screen_before = pc::devices().video.cells();

  RingModel model(amtor);
  std::string heard;
  std::string shown_call;
  dorv::ReceiveWindowState& w = dorv::receive_window();
  dorv::ContactState& contact = dorv::contact();

  auto pump = [&] {
    while (dorv::RxAvailable()) {
      const uint8_t next = dorv::RxRing[dorv::serial_port().RxTail];
      const std::string before = contact.HisCall.str();
      const bool capture_on = settings.AutoCall;
      dorv::ShowReceivedChar();
      const char c = static_cast<char>(next & 0x7F);
      heard += c == '\n' ? ' ' : (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
      if (contact.HisCall.view() == before) continue;
      Check(before.empty() && capture_on, "HisCall replaced or taken with capture off");
      CheckCapturedCall(contact.HisCall.view(), heard);
      if (dorv::menu_state().MenuBarDone) shown_call = contact.HisCall.str();
    }
  };

  int since_pump = 0;
  for (std::size_t i = 1; i < size; ++i) {
    pc::RxByte b;
    b.value = data[i];
    if (data[i] == 0xFF) {
      if (++i == size) break;
      const uint8_t escape = data[i];
      if (escape == 4) {
        settings.AutoCall = !settings.AutoCall;
        continue;
      }
      if (escape == 5) {
        contact.HisCall.Clear();
        contact.HisArqCode.Clear();
        continue;
      }
      if (escape >= 1 && escape <= 3) {
        if (++i == size) break;
        b.value = data[i];
        b.parity_error = escape == 1;
        b.framing_error = escape == 2;
        b.break_detected = escape == 3;
      } else if (escape != 0) {
        continue;
      }
    }
    line.Put(b);
    pc::machine().Reschedule();  // the line changed outside the port bus
    model.Feed(b);
    pc::machine().Delay(kCharTimeUs);
    if (pump_every != 0 && ++since_pump == pump_every) {
      pump();
      since_pump = 0;
    }
  }
  pc::machine().Delay(2 * kCharTimeUs);
  pump();

  Check(line.empty(), "the UART left bytes on the line");
  const dorv::SerialPortState& port = dorv::serial_port();
  if (!port.RxWrapped) {
    Check(port.RxHead == model.stored.size(), "RxRing holds more or less than the line gave");
    Check(std::equal(model.stored.begin(), model.stored.end(), dorv::RxRing.begin()),
          "RxRing differs from what the receive rules store");
    CheckWindow(model.stored, screen_before);
  }
  Check(w.RxCursorX >= 1 && w.RxCursorX <= kWindowWidth && w.RxCursorY >= 1 &&
            w.RxCursorY <= kWindowLines,
        "the receive cursor left its window");
  const std::array<uint16_t, pc::kScreenCells>& screen_after = pc::devices().video.cells();
  for (std::size_t row = 0; row < 25; ++row) {
    for (std::size_t col = 0; col < kColumns; ++col) {
      if (InWindow(row, col) || InHisCallField(row, col)) continue;
      Check(screen_after[row * kColumns + col] == screen_before[row * kColumns + col],
            "the receive pump wrote outside its window");
    }
  }
  CheckHisCallField(shown_call, screen_before);
  pc::devices().uart[0].AttachLine(nullptr);
}

}  // namespace fuzz
