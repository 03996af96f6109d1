/*
 * Folds many host failures into few DOS codes through one switch, with 0 staying 0. It cannot tell
 * a missing file from a missing directory: ENOENT gives kErrFileNotFound, and callers such as
 * LocalDrive::Create choose kErrPathNotFound themselves where that fits.
 */
#include "pc/dos/host_errors.h"

#include <cerrno>

#include "pc/dos/dos.h"

namespace pc::dos {

uint16_t ErrnoToDos(int err) {
  switch (err) {
    case 0:
      return 0;
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kErrPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrTooManyFiles;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return kErrAccessDenied;
    case EBADF:
      return kErrInvalidHandle;
    case ENOMEM:
      return kErrNotEnoughMemory;
    case EXDEV:
      return kErrNotSameDevice;
    case EROFS:
      return kErrWriteProtected;
    case ENXIO:
    case ENODEV:
      return kErrDriveNotReady;
    default:
      return kErrGeneralFailure;  // EIO and whatever else the host may say
  }
}

}  // namespace pc::dos
