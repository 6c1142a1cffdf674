#pragma once
#include <functional>
#include <string>

#include "platform/render/Texture.h"

namespace pomtik {

class IVideoImageProvider {
  public:
    using TextureCallback = std::function<void(platform::TexturePtr)>;
    // The pixels a thumbnail is drawn on; 0 x 0 for the picture's own size.
    struct Size {
        int width = 0;
        int height = 0;
        auto operator<=>(const Size&) const = default;
    };

    virtual ~IVideoImageProvider() = default;
    // The thumbnail named `address`, or none.
    virtual platform::TexturePtr ProvideTexture(const std::string& address) = 0;
    // The thumbnail made at the size it is drawn (cut from its middle to that
    // shape), so drawing it copies it instead of scaling it every frame.
    virtual platform::TexturePtr ProvideTexture(const std::string& address, Size) {
        return ProvideTexture(address);
    }
    // The same without stalling the frame on decoding it: `done` gets it on
    // the main thread, at once when it is made already, else at a later
    // frame boundary (empty when there is none).
    virtual void ProvideTextureLater(const std::string& address, Size size, TextureCallback done) {
        done(ProvideTexture(address, size));
    }
    // The thumbnail when it is made already and still held somewhere, else
    // none; never decodes.
    virtual platform::TexturePtr ReadyTexture(const std::string&, Size) { return nullptr; }
};

}  // namespace pomtik
