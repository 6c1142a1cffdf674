#pragma once
#include <string>

#include "content/IVideoImageProvider.h"

namespace pomtik {

// Episode thumbnails, all packaged with the app as "Playlist/pl_th_" + asset.
class LocalVideoImageProvider : public IVideoImageProvider {
  public:
    static constexpr const char* directoryPath = "Playlist/";
    static constexpr const char* imagePrefix = "pl_th_";

    static LocalVideoImageProvider& instance();

    platform::TexturePtr ProvideTexture(const std::string& address) override;
};

}  // namespace pomtik
