/*
 * Assembles pieces of the videos scene from the shared prefab builders and adds the components
 * that drive them. Components are added after the objects they point at exist, so their fields can
 * be filled straight away. The shelf and the button row get a template instead of finished
 * contents: a function that builds one tile or button in the holder it is given. Clicks travel
 * from a Button through a weakly bound handler to a component on the same object.
 */
#include "scenes/VideosSceneParts.h"

#include "platform/anim/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"
#include "scenes/prefabs/Shelf.h"
#include "scenes/prefabs/Tile.h"
#include "videos/AdventuresSign.h"
#include "videos/CollectionSelectionButtonAdapter.h"
#include "videos/CollectionsAdapter.h"
#include "videos/ContentTypeSign.h"
#include "videos/ListVideoView.h"
#include "videos/ShelfObjectAdapter.h"

namespace pomtik::scenes::videos {

using platform::Object;
using platform::Vec2;

ListVideoView* episodeTile(Object* holder, Vec2 size) {
    // The title size follows the width: a 320 wide tile gets 28, a 250 wide shelf tile 24, and
    // exactly 300 still counts as narrow.
    prefabs::TileView view = prefabs::tile(holder, "EpisodeTile",
                                           {.size = size,
                                            .titleSize = size.x > 300 ? 28.0f : 24.0f,
                                            .pictureShare = 0.57f,
                                            .thumbnail = true});
    auto* tile = view.root->addComponent<ListVideoView>();
    tile->text = view.title;
    tile->image = view.thumbnail;
    tile->download = &view.downloadIcon->object();
    tile->favoriteImage = &view.heart->object();
    tile->downloadProgress = view.progress.slider;
    view.title->minSize = 20;
    return tile;
}

ShelfObjectAdapter* episodeShelf(Object* holder) {
    prefabs::ShelfView view = prefabs::shelf(
        holder, "EpisodeShelf", {.size = {1160, 296}, .spacing = 28, .plankHeight = 56});
    auto* shelf = view.root->addComponent<ShelfObjectAdapter>();
    shelf->videosHolder = &view.row->object();
    // Captures nothing, so it can run after this function has returned. Four tiles take 4 x 250 +
    // 3 x 28 = 1084 of the shelf's 1160 width; a fifth would need 1362.
    shelf->tileTemplate = [](Object* row) { return episodeTile(row, kShelfTileSize); };
    return shelf;
}

// Stacks three boards of equal size on one spot, one for each group, and leaves them all active;
// choosing between them is not done here.
Object* groupSign(Object* holder) {
    struct Group {
        const char* group;
        const char* name;
        Strings::StringEnum key;
    };
    // The adventures id is compared by its text in the loop, so a rename has to be made in both
    // places.
    const Group groups[] = {{"songs", "SongsSign", Strings::StringEnum::songs},
                            {"adventures", "AdventuresSign", Strings::StringEnum::adventures},
                            {"favorites", "FavoritesSign", Strings::StringEnum::favorites}};
    Object* sign = prefabs::element(holder, "GroupSign", {.size = {250, 286}});
    for (const Group& g : groups) {
        platform::Image* board =
            prefabs::image(sign, g.name, {.art = "sign_board", .place = {.size = {250, 286}}});
        Object* b = &board->object();
        prefabs::label(b, "Name",
                       {.key = g.key,
                        .place = {.anchor = prefabs::kTop, .offset = {0, -93}, .size = {200, 120}},
                        .fontSize = 40,
                        .color = platform::Color::hex(0xFFF8E7)});
        b->addComponent<ContentTypeSign>()->group = g.group;
        // Compared as std::string, because == on two char pointers would compare addresses. This
        // board alone gets a Button, and its AdventuresSign is added first since the click handler
        // binds to it.
        if (std::string(g.group) == "adventures") {
            auto* adventures = b->addComponent<AdventuresSign>();
            b->addComponent<platform::Button>()->onClick.add(
                platform::bindWeak(adventures, &AdventuresSign::SetAdventures));
        }
    }
    return sign;
}

CollectionsAdapter* collectionButtons(Object* canvas, Vec2 offset) {
    // With fitContent the row grows from its initial 100: three buttons need 3 x 100 + 2 x 20 =
    // 340, before any padding.
    platform::LayoutGroup* row =
        prefabs::line(canvas, "CollectionButtons",
                      {.place = {.anchor = prefabs::kTop, .offset = offset, .size = {100, 112}},
                       .spacing = 20,
                       .fitContent = true});
    auto* adapter = row->object().addComponent<CollectionsAdapter>();
    adapter->collectionsButtonsHolder = &row->object();
    // Returns the new button as the interface. The click is wired after roundButton returns, not
    // through its onClick style, because the handler needs the component that goes on the finished
    // root.
    adapter->buttonTemplate = [](Object* holder) -> ICollectionButton* {
        prefabs::RoundButtonView view = prefabs::roundButton(
            holder, "CollectionButton", {.art = "button_face", .place = {.size = {100, 100}}});
        auto* button = view.root->addComponent<CollectionSelectionButtonAdapter>();
        button->activeSprite = "button_face_active";
        button->text = prefabs::label(view.root.get(), "Number",
                                      {.text = "",
                                       .place = {.offset = {0, 4}, .size = {80, 70}},
                                       .fontSize = 48,
                                       .color = platform::Color::hex(0x2B2D42),
                                       .bestFit = false});
        view.button->onClick.add(
            platform::bindWeak(button, &CollectionSelectionButtonAdapter::SwithCollection));
        return button;
    };
    return adapter;
}

Object* favoritesTutorial(Object* parent) {
    // The clip finds its targets by path from this object, so renaming Card, Hand, Ring or Heart
    // means changing the paths below too.
    Object* tutorial = prefabs::element(parent, "FavoritesTutorial", {.size = {700, 520}});
    platform::Image* card = prefabs::image(tutorial, "Card",
                                           {.art = "tile_card",
                                            .place = {.offset = {0, 80}, .size = {320, 282}},
                                            .preserveAspect = false});
    prefabs::image(&card->object(), "Picture",
                   {.art = "pomtik_wave",
                    .place = {.anchor = prefabs::kTop, .offset = {0, -110}, .size = {200, 170}},
                    .catchesPointer = false});
    prefabs::image(&card->object(), "Heart",
                   {.art = "icon_heart",
                    .place = {.anchor = prefabs::kTopRight, .offset = {-52, -52}, .size = {72, 72}},
                    .catchesPointer = false});
    prefabs::image(&card->object(), "Ring",
                   {.art = "tap_ring",
                    .place = {.offset = {10, 10}, .size = {90, 90}},
                    .catchesPointer = false});
    // The pivot sits near the top of the picture, at 0.9 of its height, so the press shrinks the
    // hand towards that point, not its middle.
    prefabs::image(&card->object(), "Hand",
                   {.art = "tutorial_hand",
                    .place = {.offset = {50, -70}, .size = {110, 138}, .pivot = {0.35f, 0.9f}},
                    .catchesPointer = false});
    // Its pivot is its middle, so a band 140 high placed 70 above the bottom edge rests exactly on
    // that edge.
    platform::Image* band = prefabs::image(
        tutorial, "Band",
        {.art = "panel",
         .place = {.anchor = prefabs::kBottom, .offset = {0, 70}, .size = {700, 140}},
         .preserveAspect = false,
         .catchesPointer = false});
    prefabs::label(&band->object(), "Text",
                   {.key = Strings::StringEnum::favorites_tutorial,
                    .place = {.size = {640, 120}},
                    .fontSize = 38});

    // Two taps of the finger, then the heart pops up on the card, over and over.
    platform::AnimationClip clip("DoubleTap", true);
    const Vec2 up{1, 1}, pressed{0.85f, 0.85f};
    // The ring comes on at 0.25 and 0.55, when the hand is smallest, and goes off once the hand is
    // full size again. The heart appears at 0.75, overshoots to 1.25 and settles at 1. It goes at
    // 2.4, and the length of 3 leaves 0.6 seconds of rest before the next round.
    clip.scale("Card/Hand", {{0, up}, {0.25f, pressed}, {0.4f, up}, {0.55f, pressed}, {0.7f, up}})
        .active("Card/Ring",
                {{0, false}, {0.25f, true}, {0.4f, false}, {0.55f, true}, {0.7f, false}})
        .active("Card/Heart", {{0, false}, {0.75f, true}, {2.4f, false}})
        .scale("Card/Heart", {{0.75f, {0.3f, 0.3f}}, {0.95f, {1.25f, 1.25f}}, {1.1f, {1, 1}}})
        .setLength(3);
    tutorial->addComponent<platform::Animator>()->addState("DoubleTap", clip);
    // Handed back hidden, so the caller has to activate it.
    tutorial->setActive(false);
    return tutorial;
}

}  // namespace pomtik::scenes::videos
