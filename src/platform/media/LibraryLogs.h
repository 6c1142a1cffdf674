#pragma once

namespace platform {

// The libraries under the media layer write to standard error on their own:
// FFmpeg its notes on every file it opens, alsa-lib each step of its search
// for a sound card, SDL its warnings. Routed here, their lines go through the
// engine's log at their own level (ALSA's at debug: SDL reports whether the
// sound device opened, and the audio layer says what that means), so the
// default log keeps only warnings and errors. Call once, before the sound
// device opens.
void routeLibraryLogs();

// While one lives, FFmpeg's lines from this thread are detail (debug),
// whatever their level: a check of a file says itself whether the file
// passed, and what FFmpeg noticed on the way ("Estimating duration from
// bitrate") is no news to the person reading the log.
class LibraryLinesAreDetail {
  public:
    LibraryLinesAreDetail();
    ~LibraryLinesAreDetail();
    LibraryLinesAreDetail(const LibraryLinesAreDetail&) = delete;
    LibraryLinesAreDetail& operator=(const LibraryLinesAreDetail&) = delete;
};

}  // namespace platform
