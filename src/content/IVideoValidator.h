#pragma once
#include <memory>

#include "content/Collection.h"
#include "platform/media/VideoClip.h"

namespace pomtik {

class IVideoValidator {
  public:
    virtual ~IVideoValidator() = default;
    virtual void ValidateVideo(Video& video) = 0;
    virtual void ValidateCollection(const std::shared_ptr<Collection>& collection) = 0;
    // The same as ValidateCollection for each collection in order, with one
    // look at the device for the whole list.
    virtual void ValidateCollections(const CollectionList& collections) = 0;
    // The episode's packaged video, or none.
    virtual platform::VideoClipPtr GetVideoClip(const Video& video) = 0;
};

}  // namespace pomtik
