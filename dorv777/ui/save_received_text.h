// "Save Buffer to Disk" / "Save Block to Disk": the receive ring, or the marked block,
// written to SaveFileName (ZUDORER.IZI in the user-data directory unless the user chose
// another name in the file-name field).
//
// An existing file is replaced only after "File Exists - Ok to Overwrite" is answered Y,
// and then only once the new text is completely on the disk: it is written under a
// scratch name beside the file first, so a failed save leaves the old file as it was.
// The unit holds its output (RTS off) while the file is written; "SAVING n BYTE(S)"
// shows on the message line meanwhile. Every disk error is shown with ShowIoError.
#pragma once

#include <string_view>

namespace dorv {

// The scratch file a replacing save writes first, in the directory of the target.
inline constexpr std::string_view kScratchSaveName = "DORVSAVE.$$$";

void SaveReceivedText();

}  // namespace dorv
