#include "content/LocalVideoImageProvider.h"

#include <mutex>

#include "content/VideoFactory.h"
#include "platform/io/Resources.h"

namespace pomtik {

LocalVideoImageProvider& LocalVideoImageProvider::instance() {
    static std::mutex padlock;
    std::lock_guard lock(padlock);
    static LocalVideoImageProvider* provider = new LocalVideoImageProvider();
    return *provider;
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
