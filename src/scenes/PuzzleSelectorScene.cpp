// The puzzle selector: the nine pictures as cards in a three by three grid
// over the garden; a card opens the puzzle on its picture.
#include <string>

#include "games/SelectorSceneManager.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/SceneBuilders.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"
#include "scenes/prefabs/Tile.h"

namespace pomtik::scenes {

using platform::Object;

void buildPuzzleSelectorScene(platform::Scene&) {
    prefabs::camera("Main Camera");
    prefabs::background("garden_background");
    auto* manager = Object::create("SelectorSceneManager")->addComponent<SelectorSceneManager>();

    Object* canvas = &prefabs::canvas("Canvas")->object();
    prefabs::backControl(canvas, platform::bindWeak(manager, &SelectorSceneManager::OnBackPressed));

    constexpr float card = 226, gap = 16;
    platform::LayoutGroup* grid = prefabs::line(
        canvas, "Pictures",
        {.place = {.offset = {0, -8}, .size = {3 * card + 2 * gap, 3 * card + 2 * gap}},
         .axis = platform::LayoutGroup::Axis::Vertical,
         .spacing = gap});
    // Three rows of cards are taller than a phone's screen: the grid shrinks to it.
    platform::RectTransform::of(grid->object())->fitMargin = 16;
    for (int row = 0; row < 3; ++row) {
        platform::LayoutGroup* cards =
            prefabs::line(&grid->object(), "Row" + std::to_string(row + 1),
                          {.place = {.size = {3 * card + 2 * gap, card}}, .spacing = gap});
        for (int column = 0; column < 3; ++column) {
            const int index = row * 3 + column;
            // A square card: the picture fills it but for the card's rim.
            prefabs::TileView tile =
                prefabs::tile(&cards->object(), "Picture" + std::to_string(index + 1),
                              {.size = {card, card},
                               .picture = "puzzle_" + std::to_string(index + 1),
                               .heart = false,
                               .pictureShare = 0.88f});
            tile.downloadIcon->object().setActive(false);
            tile.title->object().setActive(false);
            tile.button->onClick.add(platform::bindWeak(
                manager, [index](SelectorSceneManager& m) { m.OnPuzzleSelected(index); }));
        }
    }
}

}  // namespace pomtik::scenes
