#pragma once
#include <memory>
#include <string>

namespace platform {

class VideoClip;
using VideoClipPtr = std::shared_ptr<VideoClip>;

// A video packaged with the app, found by its resource name without extension
// ("Videos/intro_video"). Only the file is located here; a VideoSurface
// opens and decodes it.
class VideoClip {
  public:
    // Empty when no packaged video has that name.
    static VideoClipPtr load(const std::string& resourceName);

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }

    VideoClip(std::string name, std::string path)
        : name_(std::move(name)), path_(std::move(path)) {}

  private:
    std::string name_;
    std::string path_;
};

}  // namespace platform
