#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "content/IVideoImageProvider.h"

namespace pomtik {

// Episode thumbnails, all packaged with the app as "Playlist/pl_th_" + asset.
// A thumbnail is decoded once however many tiles show it: the tiles share
// its texture while any of them holds it. Decoding runs on the picture
// worker when asked for later; asked for now while it is on its way, the
// main thread takes it over if the worker has not started on it, and else
// waits for it, so it is never decoded twice.
class LocalVideoImageProvider : public IVideoImageProvider {
  public:
    static constexpr const char* directoryPath = "Playlist/";
    static constexpr const char* imagePrefix = "pl_th_";

    static LocalVideoImageProvider& instance();

    platform::TexturePtr ProvideTexture(const std::string& address) override;
    platform::TexturePtr ProvideTexture(const std::string& address, Size size) override;
    void ProvideTextureLater(const std::string& address, Size size, TextureCallback done) override;
    platform::TexturePtr ReadyTexture(const std::string& address, Size size) override;

  private:
    struct Decoding;
    using Key = std::pair<std::string, Size>;  // the file, the size made

    std::optional<std::string> PathOf(const std::string& address) const;
    // Makes the texture of a decoding that is done, keeps it for the next
    // tiles and hands it to those waiting; once only.
    platform::TexturePtr Finish(const Key& key, const std::shared_ptr<Decoding>& job);

    std::map<Key, std::weak_ptr<platform::Texture>> decoded_;
    std::map<Key, std::shared_ptr<Decoding>> onTheirWay_;
};

}  // namespace pomtik
