#include "content/LocalVideoImageProvider.h"

#include "content/VideoFactory.h"
#include "platform/core/Services.h"
#include "platform/io/Resources.h"

namespace pomtik {

LocalVideoImageProvider& LocalVideoImageProvider::instance() {
    return platform::service<LocalVideoImageProvider>();
}

IVideoImageProvider& VideoFactory::GetImageProvider() {
    return LocalVideoImageProvider::instance();
}

platform::TexturePtr LocalVideoImageProvider::ProvideTexture(const std::string& address) {
    const auto path =
        platform::Resources::picturePath(std::string(directoryPath) + imagePrefix + address);
    if (!path)
        return nullptr;
    if (path->ends_with(".svg"))
        return platform::TextureLoader::loadSvg(*path, 0, 0);
    return platform::TextureLoader::loadFile(*path);
}

}  // namespace pomtik
