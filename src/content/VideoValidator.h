#pragma once
#include <string>

#include "content/IVideoValidator.h"

namespace pomtik {

// Decides which episodes are on the device: packaged with the app as
// "Videos/" + bundle + "_video", or downloaded as bundle + "_video.m4v" in the
// data folder. A video once found stays marked for the rest of the run.
class VideoValidator : public IVideoValidator {
  public:
    static VideoValidator& instance();

    void ValidateVideo(Video& video) override;
    // Links every episode to the collection, then validates it.
    void ValidateCollection(const std::shared_ptr<Collection>& collection) override;
    platform::VideoClipPtr GetVideoClip(const Video& video) override;

    bool CheckDownloaded(const Video& video);

  private:
    bool CheckDownloaded(const Video& video, const std::string& dataFolder);
};

}  // namespace pomtik
