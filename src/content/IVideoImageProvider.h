#pragma once
#include <string>

#include "platform/render/Texture.h"

namespace pomtik {

class IVideoImageProvider {
  public:
    virtual ~IVideoImageProvider() = default;
    // The thumbnail named `address`, or none.
    virtual platform::TexturePtr ProvideTexture(const std::string& address) = 0;
};

}  // namespace pomtik
