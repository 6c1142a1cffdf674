/*
 * Builds a shelf as a plank along the bottom and a layout row whose lower edge lies within the
 * plank's height, then notes both in the ledger. The row starts empty, and the caller adds tiles
 * to it through the returned view.
 */
#include "scenes/prefabs/Shelf.h"

#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "scenes/prefabs/ViewLedger.h"

namespace pomtik::prefabs {

ShelfView shelf(platform::Object* parent, const std::string& name, const ShelfStyle& style) {
    ShelfView view;
    platform::Object* root = element(parent, name, {.size = style.size});
    view.root = root;
    // Raised by half its height because the pivot is its centre, which puts its lower edge on the
    // shelf's.
    view.plank = image(root, "Plank",
                       {.art = style.plank,
                        .place = {.anchor = kBottom,
                                  .offset = {0, style.plankHeight / 2},
                                  .size = {style.size.x, style.plankHeight}},
                        .preserveAspect = false,
                        .catchesPointer = false});
    // The tiles stand on the plank, a little into its top edge.
    const float standAt = style.plankHeight * 0.6f;
    // With the pivot at the bottom, the offset is where the tiles' feet are. By default that is 70
    // * 0.6 = 42 up, leaving a row 330 - 42 = 288 high and 1160 - 72 = 1088 wide.
    view.row = line(root, "Row",
                    {.place = {.anchor = kBottom,
                               .offset = {0, standAt},
                               .size = {style.size.x - 2 * style.spacing, style.size.y - standAt},
                               .pivot = {0.5f, 0}},
                     .spacing = style.spacing,
                     .align = platform::LayoutGroup::Align::End});
    noteView(root, "Shelf", {part("row", view.row), part("plank", view.plank)});
    return view;
}

}  // namespace pomtik::prefabs
