#pragma once
#include "platform/core/Math.h"

namespace platform {
class Object;
}

namespace pomtik {
class CollectionsAdapter;
class ListVideoView;
class ShelfObjectAdapter;
}  // namespace pomtik

// The pieces the videos scene copies for every collection it shows: the
// episode tile, the tablet shelf, the group sign of the phone row and the
// numbered buttons, and the favourites tutorial.
namespace pomtik::scenes::videos {

inline constexpr platform::Vec2 kShelfTileSize{250, 244};
inline constexpr platform::Vec2 kRowTileSize{320, 282};

ListVideoView* episodeTile(platform::Object* holder, platform::Vec2 size);
ShelfObjectAdapter* episodeShelf(platform::Object* holder);
platform::Object* groupSign(platform::Object* holder);
// The row of numbered buttons with its adapter, top centre of the canvas.
CollectionsAdapter* collectionButtons(platform::Object* canvas, platform::Vec2 offset);
// A card that is tapped twice and gets its heart, over the string that says so.
platform::Object* favoritesTutorial(platform::Object* parent);

}  // namespace pomtik::scenes::videos
