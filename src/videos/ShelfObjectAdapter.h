#pragma once
#include <functional>
#include <vector>

#include "content/Collection.h"
#include "content/IVideoImageProvider.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"

namespace pomtik {

class IInAppsProvider;
class ListVideoView;

// One tablet shelf: a row of up to four episode tiles.
class ShelfObjectAdapter : public platform::ComponentOf<ShelfObjectAdapter> {
  public:
    // Makes one tile in the given holder; set by the scene.
    using TileTemplate = std::function<ListVideoView*(platform::Object* holder)>;
    TileTemplate tileTemplate;
    platform::Ref<platform::Object> videosHolder;
    // The catalog the tiles refresh after a download; the app's own when empty.
    IInAppsProvider* inAppsProvider = nullptr;
    IVideoImageProvider* imageProvider;

    ShelfObjectAdapter();

    // Makes the shelf's tiles, or with `fill` false only keeps its episodes
    // until Fill: a long collection's shelves far from the view hold no tiles.
    void Init(const VideoList& videosList, bool fill = true);
    void Fill();
    // Has the thumbnails of its episodes made off the main thread at the
    // size given and holds them, so that the shelf about to scroll in makes
    // its tiles without decoding any.
    void Prefetch(IVideoImageProvider::Size size);
    // The size of its tiles' thumbnails, once it has made tiles.
    IVideoImageProvider::Size thumbnailSize() const { return thumbnailSize_; }
    // Lets the tiles go (and their pictures with them); Fill makes them again.
    void Empty();
    bool filled() const { return filled_; }

  private:
    VideoList videos_;
    bool filled_ = false;
    bool prefetching_ = false;
    // Tells the answers to this prefetch from those to one let go of since.
    int prefetch_ = 0;
    std::vector<platform::TexturePtr> prefetched_;
    IVideoImageProvider::Size thumbnailSize_;
};

}  // namespace pomtik
