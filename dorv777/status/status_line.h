// The status line on the status row (screen row 16): type-ahead state, mode, log and
// printer switches, the other station's call and name, each field drawn by its own
// operation so that the module that changes it can refresh it alone. All drawing goes
// through windows starting at screen column 2 (window column c is screen column c + 1);
// the UTC clock owns screen columns 71..79 of the same row.
// The fields show state that lives below: the link state, the settings, the contact in
// progress.
#pragma once

#include <cstdint>

#include "dorv777/station/utc_clock.h"

namespace dorv {

// Start-up: clears the status row (columns 2..79) in the menu-bar colours, draws the
// clock once, sets the menu state to its start values and draws the status line.
void InitStatusRow();
// Clears screen columns 2..70 of the status row, draws the separators and the fields.
void DrawStatusLine();

void ShowTypeAheadField();  // clears StatusDirty
void ShowModeField();
void ShowLogField();
void ShowPrinterField();
void ShowHisCallField();
void ShowHisNameField();

}  // namespace dorv
