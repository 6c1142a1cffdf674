#pragma once
#include <functional>

#include "content/Collection.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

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

    // Makes the shelf's tiles, or with `fill` false only keeps its episodes
    // until Fill: a long collection's shelves far from the view hold no tiles.
    void Init(const VideoList& videosList, bool fill = true);
    void Fill();
    // Lets the tiles go (and their pictures with them); Fill makes them again.
    void Empty();
    bool filled() const { return filled_; }

  private:
    VideoList videos_;
    bool filled_ = false;
};

}  // namespace pomtik
