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

    void Init(const VideoList& videosList);
};

}  // namespace pomtik
