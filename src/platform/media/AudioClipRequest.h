#pragma once
#include <memory>
#include <string>

#include "platform/core/Completion.h"
#include "platform/media/AudioClip.h"

namespace platform {

// Loads a sound file named by a "file://" address without holding up the
// frame: the file is decoded on a media worker thread and the result lands
// on the main thread at a frame boundary, so a request is never done within
// the frame that made it. A routine awaits finished(); other owners read
// isDone() (typically once a frame).
//
// A missing or unreadable file, or an address that is not "file://", ends
// as a network error with the reason in error(), the way a download that
// cannot reach its file would. Dropping the request drops its result.
class AudioClipRequest {
  public:
    static std::shared_ptr<AudioClipRequest> GetAudioClip(const std::string& url);

    const std::string& url() const { return url_; }
    bool isDone() const { return done_; }
    bool isNetworkError() const { return networkError_; }
    // A local file has no status, so this stays false; kept beside
    // isNetworkError() for callers written against downloads.
    bool isHttpError() const { return false; }
    const std::string& error() const { return error_; }
    // The decoded clip once done without error, else empty.
    AudioClipPtr clip() const { return clip_; }
    // The clip, or why there is none (of kind Io), for a routine to await.
    Completion<AudioClipPtr> finished() const { return finished_.completion(); }

    explicit AudioClipRequest(std::string url) : url_(std::move(url)) {}

  private:
    void finish(AudioClipPtr clip, std::string error);

    std::string url_;
    bool done_ = false;
    bool networkError_ = false;
    std::string error_;
    AudioClipPtr clip_;
    Completer<AudioClipPtr> finished_;
};

}  // namespace platform
