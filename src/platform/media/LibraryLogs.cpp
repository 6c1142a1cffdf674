#include "platform/media/LibraryLogs.h"

#include <SDL.h>
#include <dlfcn.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/core/Log.h"

namespace platform {
namespace {

thread_local int detailScopes = 0;

// FFmpeg ---------------------------------------------------------------------

LogLevel levelOfFfmpeg(int level) {
    if (level <= AV_LOG_ERROR)
        return LogLevel::error;
    if (level <= AV_LOG_WARNING)
        return LogLevel::warning;
    if (level <= AV_LOG_INFO)
        return LogLevel::info;
    return LogLevel::debug;
}

// A message may come in parts, the line ending only with the last one.
struct FfmpegLine {
    std::string pending;
    int printPrefix = 1;
};
thread_local FfmpegLine ffmpegLine;

void fromFfmpeg(void* context, int level, const char* format, va_list args) {
    if (level < 0)  // AV_LOG_QUIET
        return;
    const LogLevel ours = detailScopes > 0 ? LogLevel::debug : levelOfFfmpeg(level);
    // Most of what FFmpeg says is debug detail: not even formatted unless shown.
    if (!logShows(ours))
        return;
    char text[1024];
    av_log_format_line2(context, level, format, args, text, sizeof text, &ffmpegLine.printPrefix);
    std::string& pending = ffmpegLine.pending;
    pending += text;
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        if (end > 0)
            logLine(ours, "ffmpeg", std::string_view(pending).substr(0, end));
        pending.erase(0, end + 1);
    }
}

// alsa-lib -------------------------------------------------------------------

// snd_lib_error_handler_t of <alsa/error.h>.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
using AlsaStrError = const char* (*)(int err);
AlsaStrError alsaStrError = nullptr;

void fromAlsa(const char* file, int line, const char* function, int err, const char* format, ...) {
    if (!logShows(LogLevel::debug))
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string out = std::string(file ? file : "?") + ":" + std::to_string(line) + ":(" +
                      (function ? function : "?") + ") " + text;
    if (err && alsaStrError)
        out += std::string(": ") + alsaStrError(err);
    logLine(LogLevel::debug, "alsa", out);
}

// SDL reaches alsa-lib through dlopen, and so does this: a machine without
// it has nothing to quieten, and the build needs no ALSA headers. The
// library stays loaded, so SDL's later dlopen finds it with the handler set.
void routeAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return;
    using SetHandler = int (*)(AlsaErrorHandler);
    auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    alsaStrError = reinterpret_cast<AlsaStrError>(dlsym(alsa, "snd_strerror"));
    if (setHandler)
        setHandler(&fromAlsa);
}

// SDL ------------------------------------------------------------------------

LogLevel levelOfSdl(SDL_LogPriority priority) {
    switch (priority) {
        case SDL_LOG_PRIORITY_CRITICAL:
        case SDL_LOG_PRIORITY_ERROR:
            return LogLevel::error;
        case SDL_LOG_PRIORITY_WARN:
            return LogLevel::warning;
        case SDL_LOG_PRIORITY_INFO:
            return LogLevel::info;
        default:
            return LogLevel::debug;
    }
}

void fromSdl(void*, int, SDL_LogPriority priority, const char* message) {
    logLine(levelOfSdl(priority), "sdl", message ? message : "");
}

}  // namespace

void routeLibraryLogs() {
    av_log_set_callback(&fromFfmpeg);
    routeAlsa();
    SDL_LogSetOutputFunction(&fromSdl, nullptr);
}

LibraryLinesAreDetail::LibraryLinesAreDetail() {
    ++detailScopes;
}

LibraryLinesAreDetail::~LibraryLinesAreDetail() {
    --detailScopes;
}

}  // namespace platform
