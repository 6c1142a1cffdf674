#include "platform/core/Result.h"

#include <cerrno>

namespace platform {

const char* kindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::NotFound:
            return "not found";
        case ErrorKind::NoRoom:
            return "no room";
        case ErrorKind::NotPermitted:
            return "not permitted";
        case ErrorKind::Corrupt:
            return "corrupt";
        case ErrorKind::Unsafe:
            return "unsafe";
        case ErrorKind::Offline:
            return "offline";
        case ErrorKind::Network:
            return "network";
        case ErrorKind::Server:
            return "server";
        case ErrorKind::Io:
            return "input/output";
    }
    return "unknown";
}

ErrorKind errorKindOf(const std::error_code& code) {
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

Error lastSystemError() {
    return systemError({errno, std::generic_category()});
}

}  // namespace platform
