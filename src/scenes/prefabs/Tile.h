#pragma once
#include <string>

#include "platform/core/Ref.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"

namespace platform {
class Button;
class RawImage;
}  // namespace platform

// A card a child taps: a picture (an episode's thumbnail, a book's cover),
// its title under it, and the marks of its state: the download cloud while it
// is not on the device, a bar while it downloads, a heart while it is a
// favourite. Its size is the card's; a layout group places it.
namespace pomtik::prefabs {

struct TileStyle {
    platform::Vec2 size{320, 280};
    std::string card = "tile_card";
    std::string picture{};  // set later by the tile's controller when empty
    bool heart = true;
    float titleSize = 26;
    // Share of the card the picture takes: episode thumbnails are wide,
    // book covers tall. The title's band starts at two thirds of the card.
    float pictureShare = 0.64f;
    // The picture is made at run time (an episode's thumbnail): it becomes a
    // raw image with rounded corners, and `picture` stays empty.
    bool thumbnail = false;
};
struct TileView {
    platform::Ref<platform::Object> root{};
    platform::Ref<platform::Button> button{};
    platform::Ref<platform::Image> picture{};
    platform::Ref<platform::RawImage> thumbnail{};  // only with TileStyle::thumbnail
    platform::Ref<platform::Text> title{};
    platform::Ref<platform::Image> downloadIcon{};
    ProgressBarView progress{};
    platform::Ref<platform::Image> heart{};  // empty without a heart
};
TileView tile(platform::Object* parent, const std::string& name, const TileStyle& style);

}  // namespace pomtik::prefabs
