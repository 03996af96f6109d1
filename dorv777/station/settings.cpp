#include "dorv777/station/settings.h"

#include <cstring>
#include <string_view>

#include "dorv777/station/directories.h"
#include "dorv777/station/io_error.h"
#include "dorv777/station/message_line.h"
#include "dorv777/station/text.h"
#include "dorv777/station/waiting.h"
#include "pc/dos/dos.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr std::string_view kSetupFile = "DORV777.CFG";
constexpr uint8_t kWarningShow_s = 3;
constexpr uint8_t kFileModeReadOnly = 0;

// A byte the entry fields can produce: printable ASCII. Anything else in a string
// field (a control byte such as ESC, or a byte above 126) would reach the unit raw.
bool IsEntryByte(uint8_t byte) {
  return byte >= 32 && byte <= 126;
}

// A string field from the file: the length byte cut to the room, the room's bytes as
// they are (those beyond the length are kept, as the record keeps them). A field whose
// text holds a byte the entry fields could never produce is damaged: its default stays.
template <std::size_t N>
void DecodeString(const uint8_t* field, pc::rt::PString<N>& out) {
  const uint8_t length = field[0] <= N ? field[0] : static_cast<uint8_t>(N);
  for (uint8_t i = 0; i < length; ++i) {
    if (!IsEntryByte(field[1 + i])) return;
  }
  std::memcpy(out.chars, field + 1, N);
  out.length = length;
}

// A new station's UTC offset: the host's at the start, which the environment's TZ gives
// in the POSIX form ("CET-1", "UTC5": hours to add to local time for UTC), when it is
// one the settings can hold; otherwise the default.
int16_t UtcOffsetFromTz(std::string_view tz, int16_t fallback) {
  size_t i = 0;
  while (i < tz.size() && ((tz[i] >= 'A' && tz[i] <= 'Z') || (tz[i] >= 'a' && tz[i] <= 'z'))) ++i;
  if (i == 0) return fallback;
  const bool west_negative = i < tz.size() && tz[i] == '-';
  if (i < tz.size() && (tz[i] == '-' || tz[i] == '+')) ++i;
  if (i == tz.size() || tz[i] < '0' || tz[i] > '9') return fallback;
  int hours = 0;
  for (; i < tz.size() && tz[i] >= '0' && tz[i] <= '9' && hours < 100; ++i) {
    hours = hours * 10 + (tz[i] - '0');
  }
  if (west_negative) hours = -hours;
  return hours >= kMinUtcOffset && hours <= kMaxUtcOffset ? static_cast<int16_t>(hours) : fallback;
}

bool DecodeSwitch(uint8_t byte, bool default_value) {
  if (byte == 0) return false;
  if (byte == 1) return true;
  return default_value;
}

bool WarnIfNotSet(bool is_set, std::string_view message) {
  if (is_set) return false;
  ShowMessage(message);
  screen::ErrorBeep();
  TimedWait(kWarningShow_s);
  HideMessage();
  screen::FlushKeyboard();
  return true;
}

}  // namespace

SetupState& setup_state() {
  static SetupState state;
  return state;
}

void ResetSettings() {
  setup_state() = {};
}

void DecodeStationSettings(const uint8_t (&record)[kSetupRecordSize], StationSettings& out) {
  const StationSettings defaults;
  StationSettings s;

  const auto utc = static_cast<int16_t>(static_cast<uint16_t>(record[0] | record[1] << 8));
  s.UtcOffset = utc >= kMinUtcOffset && utc <= kMaxUtcOffset ? utc : int16_t{defaults.UtcOffset};

  DecodeString(record + offsetof(StationSettings, StationCall), s.StationCall);
  DecodeString(record + offsetof(StationSettings, SelcalOnCode), s.SelcalOnCode);
  DecodeString(record + offsetof(StationSettings, SelcalOffCode), s.SelcalOffCode);
  DecodeString(record + offsetof(StationSettings, SelFecCode), s.SelFecCode);
  DecodeString(record + offsetof(StationSettings, ArqCode), s.ArqCode);

  const auto tone = static_cast<char>(record[offsetof(StationSettings, ToneDigit)]);
  s.ToneDigit = tone >= '1' && tone <= '6' ? tone : defaults.ToneDigit;
  s.AutoCall = DecodeSwitch(record[offsetof(StationSettings, AutoCall)], defaults.AutoCall);
  s.AntiNoise = DecodeSwitch(record[offsetof(StationSettings, AntiNoise)], defaults.AntiNoise);
  s.UsOnSpace = DecodeSwitch(record[offsetof(StationSettings, UsOnSpace)], defaults.UsOnSpace);
  s.WordMode = DecodeSwitch(record[offsetof(StationSettings, WordMode)], defaults.WordMode);
  const uint8_t mode = record[offsetof(StationSettings, TonoMode)];
  s.TonoMode = mode <= kMaxTonoMode ? mode : defaults.TonoMode;

  out = s;
}

void LoadSetup() {
  SetupState& st = setup_state();
  st.SetupFound = false;
  // The path is fixed here, once: saving goes to the same file whatever the current
  // directory is then. A start directory too long for the name leaves it empty, and
  // every open of it fails.
  st.SetupFileName = StartDir().view();
  if (!AppendText(st.SetupFileName, kSetupFile)) st.SetupFileName.Clear();

  pc::rt::IOResult();  // nothing earlier may hold up the file operations below
  st.SetupFile.Assign(st.SetupFileName.view());
  const uint8_t file_mode = pc::rt::FileMode();
  pc::rt::FileMode() = kFileModeReadOnly;  // reading needs no write access
  st.SetupFile.Reset(kSetupRecordSize);
  pc::rt::FileMode() = file_mode;
  if (pc::rt::IOResult() != 0) {
    // No set-up file: the defaults stay, no message; the UTC offset is the host's.
    st.Settings.UtcOffset = UtcOffsetFromTz(pc::dos::GetEnvironment("TZ"), st.Settings.UtcOffset);
    return;
  }

  uint8_t record[kSetupRecordSize] = {};
  st.SetupFile.Read(record);
  // A short file fails this read; its partial bytes are not used and the error is not
  // shown. Of a longer file the first record is the settings.
  if (pc::rt::IOResult() == 0) {
    DecodeStationSettings(record, st.Settings);
    st.SetupFound = true;
  }
  st.SetupFile.Close();
  ShowIoError();
}

void SaveSetup() {
  SetupState& st = setup_state();
  ShowMessage("Saving Set Up");
  pc::rt::IOResult();
  st.SetupFile.Assign(st.SetupFileName.view());
  st.SetupFile.Rewrite(kSetupRecordSize);
  if (!ShowIoError()) {
    st.SetupFile.Write(&st.Settings);
    ShowIoError();
    st.SetupFile.Close();
    ShowIoError();
  }
  HideMessage();
}

bool WarnIfArqCodeNotSet() {
  return WarnIfNotSet(!Settings().ArqCode.empty(), "WARNING - ARQ Code Not Set");
}

bool WarnIfStationCallNotSet() {
  return WarnIfNotSet(!Settings().StationCall.empty(), "WARNING - Station Call Not Set");
}

bool WarnIfSelcalOnCodeNotSet() {
  return WarnIfNotSet(!Settings().SelcalOnCode.empty(), "WARNING - SELCAL On Code Not Set");
}

bool WarnIfSelcalOffCodeNotSet() {
  return WarnIfNotSet(!Settings().SelcalOffCode.empty(), "WARNING - SELCAL Off Code Not Set");
}

}  // namespace dorv
