#pragma once
#include <string>

#include "platform/core/Ref.h"
#include "scenes/prefabs/Elements.h"

namespace platform {
class LayoutGroup;
}

// A wooden plank with a row of tiles standing on it. Tiles go into `row`,
// which places them side by side from the left.
namespace pomtik::prefabs {

struct ShelfStyle {
    platform::Vec2 size{1160, 330};  // room for tiles 280 tall
    float spacing = 36;
    std::string plank = "shelf";
    float plankHeight = 70;
};
struct ShelfView {
    platform::Ref<platform::Object> root{};
    platform::Ref<platform::LayoutGroup> row{};
    platform::Ref<platform::Image> plank{};
};
ShelfView shelf(platform::Object* parent, const std::string& name, const ShelfStyle& style);

}  // namespace pomtik::prefabs
