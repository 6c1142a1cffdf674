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
    // Lists the data folder and the packaged videos once for the whole
    // catalog instead of asking for each episode's files one by one.
    void ValidateCollections(const CollectionList& collections) override;
    platform::VideoClipPtr GetVideoClip(const Video& video) override;

    bool CheckDownloaded(const Video& video);

  private:
    class DeviceSnapshot;
    static void ValidateCollection(const std::shared_ptr<Collection>& collection,
                                   const DeviceSnapshot& device);
};

}  // namespace pomtik
