/*
 * Sorts system error codes, passed in or read from errno, into the kinds callers branch on.
 */
#include "platform/core/Result.h"

#include <cerrno>

namespace platform {

ErrorKind errorKindOf(const std::error_code& code) {
    // Other categories number their errors independently, so their values can't be compared with
    // errno constants.
    if (code.category() != std::generic_category() && code.category() != std::system_category())
        return ErrorKind::Io;
    switch (code.value()) {
        case ENOENT:
            return ErrorKind::NotFound;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ErrorKind::NoRoom;
        case EACCES:
        case EPERM:
        case EROFS:
            return ErrorKind::NotPermitted;
        default:
            return ErrorKind::Io;
    }
}

// Call it straight after the failure, since later calls may overwrite errno.
Error lastSystemError() {
    return systemError({errno, std::generic_category()});
}

}  // namespace platform
