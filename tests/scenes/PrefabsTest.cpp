/*
 * Builds each prefab on a canvas, lets the harness run frames, then reads back screen rectangles,
 * active flags and values. Input goes through the harness as taps at a point or on a named object,
 * so what lies in front of a control counts as it would for a user. Checks on layout come after at
 * least one frame. The view structs returned by the builders hold references to the parts, and a
 * separate ledger reports the parts that a live view has lost.
 */
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"
#include "scenes/prefabs/Panel.h"
#include "scenes/prefabs/Shelf.h"
#include "scenes/prefabs/Tile.h"
#include "scenes/prefabs/ViewLedger.h"
#include "support/Harness.h"

namespace {

using namespace pomtik;
using platform::Object;
using platform::Rect;

// Half a unit of slack on every side absorbs rounding: with the outer edge at 0, an inner x of
// -0.4 passes and -0.6 fails.
bool inside(Rect inner, Rect outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
           inner.x + inner.w <= outer.x + outer.w + 0.5f &&
           inner.y + inner.h <= outer.y + outer.h + 0.5f;
}

Rect rectOf(const platform::Ref<platform::Object>& o) {
    return platform::RectTransform::screenRectOf(*o);
}

class PrefabsTest : public ::testing::Test {
  protected:
    // Must stay above `canvas`: members are initialised in declaration order, and the canvas is
    // created with the harness already up.
    test::Harness harness;
    Object* canvas = &prefabs::canvas("Canvas")->object();
};

TEST_F(PrefabsTest, EveryPartOfATileIsThereAndInsideTheCard) {
    prefabs::TileView view = prefabs::tile(canvas, "Tile", {.picture = "thumb"});
    ASSERT_TRUE(view.root && view.button && view.picture && view.title && view.downloadIcon &&
                view.heart && view.progress.root && view.progress.slider && view.progress.fill);
    harness.frames(1);
    Rect card = rectOf(view.root);
    EXPECT_NEAR(card.w, 320, 1);
    // The heart and the progress bar are measured here although they are inactive, so a hidden
    // part must have its place before it is first shown.
    for (Object* part :
         {&view.picture->object(), &view.title->object(), &view.downloadIcon->object(),
          &view.heart->object(), view.progress.root.get()})
        EXPECT_TRUE(inside(platform::RectTransform::screenRectOf(*part), card)) << part->name;
    // The marks of a state start hidden; the tile's controller shows them.
    EXPECT_FALSE(view.heart->object().activeSelf());
    EXPECT_FALSE(view.progress.root->activeSelf());
}

TEST_F(PrefabsTest, AProgressBarFollowsItsValueAndCannotBeDragged) {
    prefabs::ProgressBarView bar =
        prefabs::progressBar(canvas, "Bar", {.place = {.size = {400, 30}}});
    harness.frames(1);
    bar.slider->setValue(0.25f);
    harness.frames(1);
    // Measured against the bar's own width on screen, so the check does not depend on the canvas
    // scale: a bar 400 wide gives a fill of 100, give or take 2.
    EXPECT_NEAR(platform::RectTransform::screenRectOf(bar.fill->object()).w,
                rectOf(bar.root).w * 0.25f, 2);
    // A slider that took input would jump to about 0.9 here, far from the 0.25 set above.
    harness.tap(rectOf(bar.root).x + rectOf(bar.root).w * 0.9f,
                rectOf(bar.root).y + rectOf(bar.root).h / 2);
    EXPECT_FLOAT_EQ(bar.slider->value(), 0.25f);
}

TEST_F(PrefabsTest, APanelClosesOnItsButtonAndItsDimCatchesTapsBehindIt) {
    int behind = 0;
    prefabs::roundButton(
        canvas, "Behind",
        {.art = "button_play", .place = {.offset = {-300, -150}}, .onClick = [&] { ++behind; }});
    prefabs::PanelView panel = prefabs::panel(
        canvas, "Panel",
        {.title = Strings::StringEnum::ops, .text = Strings::StringEnum::no_connection_text});
    ASSERT_TRUE(panel.root && panel.card && panel.title && panel.text && panel.body &&
                panel.close.button);
    // The test supplies the closing itself. The handler captures its own copy of the root
    // reference, not the local view.
    panel.close.button->onClick.add([root = panel.root] { root->setActive(false); });
    panel.root->setActive(true);
    harness.frames(1);
    EXPECT_FALSE(panel.title->text.empty());
    // The tap reports success even though the counter stays at 0, so its result alone does not
    // prove that the button was reached.
    EXPECT_TRUE(harness.tap("Behind"));
    EXPECT_EQ(behind, 0);
    EXPECT_TRUE(harness.tap("CloseButton"));
    harness.frames(1);
    EXPECT_FALSE(panel.root->activeSelf());
    // The same tap now counts, which shows that the panel, and not a misplaced button, stopped the
    // first one.
    EXPECT_TRUE(harness.tap("Behind"));
    EXPECT_EQ(behind, 1);
}

TEST_F(PrefabsTest, AnOpenPanelWithItsDimHoldsWhatIsBehindIt) {
    // An error panel over a scene whose clouds drift.
    Object* sky = Object::create("Sky");
    platform::AnimationClip drift("Drift", true);
    drift.position("", {{0, {0, 0}}, {10, {10, 0}}});
    auto* clouds = sky->addComponent<platform::Animator>();
    clouds->addState("Drift", drift);
    // Placed first among its siblings, so the canvas with the panel comes after it.
    sky->setSiblingIndex(0);
    for (bool dim : {true, false}) {
        prefabs::PanelView panel =
            prefabs::panel(canvas, dim ? "Dimmed" : "Plain",
                           {.text = Strings::StringEnum::server_error, .dim = dim});
        panel.root->setActive(true);
        harness.frames(1);
        // Read once the panel has been up for a frame, so the frame in which it appears is not
        // counted.
        const double stood = clouds->stateTime();
        harness.frames(30);
        if (dim)
            EXPECT_DOUBLE_EQ(clouds->stateTime(), stood) << "held under the dim";
        else
            EXPECT_NEAR(clouds->stateTime(), stood + 0.5, 1e-6)
                << "a panel without a dim holds nothing";
        panel.root->setActive(false);
        harness.frames(30);
        // Thirty frames are half a second. Under the dim the first thirty add nothing, so the
        // total is 0.5; without it both runs count, giving 1.0.
        EXPECT_NEAR(clouds->stateTime(), stood + (dim ? 0.5 : 1.0), 1e-6);
    }
}

TEST_F(PrefabsTest, AShelfLinesUpItsTilesOnThePlank) {
    prefabs::ShelfView shelf = prefabs::shelf(canvas, "Shelf", {});
    std::vector<prefabs::TileView> tiles;
    // The tiles are children of the row, not of the shelf's root, and get no position here: the
    // row has to spread them.
    for (int i = 0; i < 4; ++i)
        tiles.push_back(
            prefabs::tile(&shelf.row->object(), "Tile" + std::to_string(i), {.size = {240, 210}}));
    harness.frames(1);
    Rect plank = platform::RectTransform::screenRectOf(shelf.plank->object());
    for (size_t i = 0; i < tiles.size(); ++i) {
        Rect r = rectOf(tiles[i].root);
        EXPECT_TRUE(inside(r, rectOf(shelf.root))) << i;
        // Screen y grows downwards, so this keeps a tile's foot from hanging below the plank's
        // lower edge.
        EXPECT_LE(r.y + r.h, plank.y + plank.h) << i;
        // The first tile has no left neighbour. The strict comparison asks for a gap: tiles that
        // merely touch fail.
        if (i > 0) {
            Rect previous = rectOf(tiles[i - 1].root);
            EXPECT_GT(r.x, previous.x + previous.w) << i;
        }
    }
}

TEST_F(PrefabsTest, AToggleRowFlipsOnATapOfItsSwitch) {
    prefabs::ToggleRowView row =
        prefabs::toggleRow(canvas, "Music", {.key = Strings::StringEnum::background_music});
    ASSERT_TRUE(row.toggle && row.label);
    bool seen = false;
    row.toggle->onValueChanged.add([&](bool on) { seen = on; });
    harness.frames(1);
    EXPECT_TRUE(harness.tap("Switch"));
    EXPECT_TRUE(row.toggle->isOn());
    EXPECT_TRUE(seen);
    EXPECT_EQ(row.toggle->targetImage()->art(), "switch_on");
}

TEST_F(PrefabsTest, APartDestroyedUnderALiveViewIsReported) {
    // The ledger outlives a single fixture, so views recorded earlier are dropped before the list
    // is compared.
    prefabs::forgetViews();
    prefabs::tile(canvas, "Kept", {});
    prefabs::TileView broken = prefabs::tile(canvas, "Broken", {});
    prefabs::TileView gone = prefabs::tile(canvas, "Gone", {});
    harness.frames(1);
    EXPECT_TRUE(prefabs::missingViewParts().empty());

    Object::Destroy(&broken.heart->object());
    Object::Destroy(gone.root.get());  // a whole view leaving is no fault
    harness.frames(1);
    // Comparing the whole list also proves that "Kept" and "Gone" add no entry.
    EXPECT_EQ(prefabs::missingViewParts(), std::vector<std::string>{"Tile 'Broken': heart"});
}

}  // namespace
