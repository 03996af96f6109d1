// The DOS services the run-time offers the programs beside files: date and time,
// directory search, program execution, vectors, Ctrl-Break, file stamps. DosError holds
// the DOS error code of the last call that sets it (FindFirst, FindNext, Exec).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/dos/dos.h"

namespace pc::rt {

uint16_t& DosError();

void GetDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& weekday);
void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);
void SetDate(uint16_t year, uint16_t month, uint16_t day);
void SetTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t hundredths);

using SearchRec = dos::FindData;
void FindFirst(std::string_view path, uint8_t attributes, SearchRec& found);
void FindNext(SearchRec& found);

// Gives back and takes again the vectors the run-time itself holds (before and after
// an Exec), as the run-time's own SwapVectors does: 00h, 1Bh, 23h and 24h are exchanged
// with saved copies, which start as the vectors that stood when the run-time was reset.
void SwapVectors();
void Exec(std::string_view program, std::string_view command_tail);
uint16_t DosExitCode();

bool GetCBreak();
void SetCBreak(bool on);

std::string GetEnv(std::string_view name);

struct DateTimeRec {
  uint16_t year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0;
};
// Date in the high word, time in the low word; each field is kept to its bits.
uint32_t PackTime(const DateTimeRec& dt);
DateTimeRec UnpackTime(uint32_t stamp);

// DosError and the saved vectors back to their start (part of ResetFileRuntime).
void ResetDosUnit();

}  // namespace pc::rt
