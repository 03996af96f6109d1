// Sending a text file from disk (the sEnd menu's "Disk File", after its file-name field
// has set SendFileName).
//
// The file goes into the type-ahead buffer character by character on a new line: CR and
// 32-126 as they are (each CR brings its LF), every other byte (LF, TAB, Ctrl-Z, control
// characters, bytes above 126) dropped, and one more CR at the end. Before each
// character the send waits for 20 free positions, so nothing is lost however large the
// file. "SENDING DISK FILE" shows meanwhile. A key during the send: Ctrl-K or Alt-K
// kill the transmitter and end it, F2 switches a receiving link to transmit, anything
// else (or a mouse button) asks "Abort Transmission". A file that cannot be opened or
// read is shown with ShowIoError.
#pragma once

namespace dorv {

void SendDiskFile();

}  // namespace dorv
