// The run-time's DOS unit: thin calls into pc/dos that keep DosError, and the vectors
// the run-time swaps around a child program.
#include "pc/rt/dosunit.h"

#include <array>

#include "pc/machine/machine.h"

namespace pc::rt {
namespace {

// Each number's index is also its slot in saved_vectors, and the array's size sets that field's
// length, so a vector added here joins both loops below.
constexpr std::array<uint8_t, 4> kSwappedVectors = {0x00, 0x1B, 0x23, 0x24};

struct DosUnitState {
  uint16_t dos_error = 0;
  // Filled by ResetDosUnit, which must run before the first SwapVectors; until then the slots hold
  // only value-initialised handlers.
  std::array<InterruptHandler, kSwappedVectors.size()> saved_vectors{};
};
DosUnitState& dos_unit() {
  static DosUnitState state;
  return state;
}

}  // namespace

void ResetDosUnit() {
  DosUnitState& s = dos_unit();
  s = {};
  // The handlers are read from the machine as it stands now, so whatever was installed before this
  // call is what the first SwapVectors puts back.
  for (std::size_t i = 0; i < kSwappedVectors.size(); ++i) {
    s.saved_vectors[i] = machine().GetVector(kSwappedVectors[i]);
  }
}

// Handed out by reference because the file-time calls in File store their result here too. Reading
// it does not clear it, unlike IOResult.
uint16_t& DosError() {
  return dos_unit().dos_error;
}

void GetDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& weekday) {
  const DateTime dt = dos::GetDateTime();
  year = dt.year;
  month = dt.month;
  day = dt.day;
  weekday = dt.weekday;
}

void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
  const DateTime dt = dos::GetDateTime();
  hour = dt.hour;
  minute = dt.minute;
  second = dt.second;
  hundredths = dt.hundredths;
}

// An invalid date or time is ignored, as DOS refuses it.
void SetDate(uint16_t year, uint16_t month, uint16_t day) {
  // Tested before the casts, which keep only the low byte: month 257 would otherwise arrive as 1.
  if (month > 255 || day > 255) return;
  dos::SetDate(year, static_cast<uint8_t>(month), static_cast<uint8_t>(day));
}

void SetTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t hundredths) {
  if (hour > 255 || minute > 255 || second > 255 || hundredths > 255) return;
  dos::SetTime(static_cast<uint8_t>(hour), static_cast<uint8_t>(minute),
               static_cast<uint8_t>(second), static_cast<uint8_t>(hundredths));
}

void FindFirst(std::string_view path, uint8_t attributes, SearchRec& found) {
  DosError() = dos::FindFirst(path, attributes, found);
}

void FindNext(SearchRec& found) {
  DosError() = dos::FindNext(found);
}

void SwapVectors() {
  DosUnitState& s = dos_unit();
  for (std::size_t i = 0; i < kSwappedVectors.size(); ++i) {
    // Current must be read before SetVector replaces it. The exchange is its own inverse, so calls
    // go in pairs around a child.
    const InterruptHandler current = machine().GetVector(kSwappedVectors[i]);
    machine().SetVector(kSwappedVectors[i], s.saved_vectors[i]);
    s.saved_vectors[i] = current;
  }
}

void Exec(std::string_view program, std::string_view command_tail) {
  DosError() = dos::Exec(program, command_tail);
}

uint16_t DosExitCode() {
  return dos::ChildExitCode();
}

bool GetCBreak() {
  return dos::GetCtrlBreak();
}
void SetCBreak(bool on) {
  dos::SetCtrlBreak(on);
}

std::string GetEnv(std::string_view name) {
  return dos::GetEnvironment(name);
}

uint32_t PackTime(const DateTimeRec& dt) {
  // 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 0x586F. Seven bits hold 1980 to 2107; 2108 wraps
  // to 1980.
  const uint32_t date = ((static_cast<uint32_t>(dt.year - 1980) & 0x7F) << 9) |
                        ((dt.month & 0x0Fu) << 5) | (dt.day & 0x1Fu);
  // Seconds are stored halved to fit five bits: 13:45:31 gives 0x6DAF and unpacks as 13:45:30.
  const uint32_t time =
      ((dt.hour & 0x1Fu) << 11) | ((dt.min & 0x3Fu) << 5) | ((dt.sec / 2u) & 0x1Fu);
  return (date << 16) | time;
}

DateTimeRec UnpackTime(uint32_t stamp) {
  DateTimeRec dt;
  const uint32_t date = stamp >> 16;
  const uint32_t time = stamp & 0xFFFF;
  // Nothing is validated: a stamp of 0 gives 1980 with month 0 and day 0.
  dt.year = static_cast<uint16_t>(1980 + (date >> 9));
  dt.month = static_cast<uint16_t>((date >> 5) & 0x0F);
  dt.day = static_cast<uint16_t>(date & 0x1F);
  dt.hour = static_cast<uint16_t>(time >> 11);
  dt.min = static_cast<uint16_t>((time >> 5) & 0x3F);
  dt.sec = static_cast<uint16_t>((time & 0x1F) * 2);
  return dt;
}

}  // namespace pc::rt
