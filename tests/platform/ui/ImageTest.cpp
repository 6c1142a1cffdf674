#include "UiTest.h"
#include "platform/core/Time.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RawImage.h"

namespace platform::test {
namespace {

// A picture made at run time: its left half red, its right half blue.
TexturePtr halves() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    static_cast<Uint32*>(s->pixels)[0] = 0xFFFF0000u;
    static_cast<Uint32*>(s->pixels)[1] = 0xFF0000FFu;
    SDL_Texture* t = SDL_CreateTextureFromSurface(Renderer::instance().sdl(), s);
    SDL_FreeSurface(s);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);  // sharp halves, no blend between
    return std::make_shared<Texture>(t, 2, 1);
}

TEST_F(UiTest, ARawImageStretchesTheChosenPartOfItsTextureOverItsRectangle) {
    const Rect box{200, 200, 200, 100};
    const Rect left{200, 200, 100, 100}, right{300, 200, 100, 100};
    const Color red = Color::hex(0xFF0000), blue = Color::hex(0x0000FF);
    auto* raw = element("page", canvasObject, box)->addComponent<RawImage>();
    raw->texture = halves();
    Drawn whole;
    EXPECT_EQ(whole.ink(whole.screen()), box);
    EXPECT_EQ(whole.count(left, red), 100 * 100);
    EXPECT_EQ(whole.count(right, blue), 100 * 100);

    raw->uvRect = {0.5f, 0, 0.5f, 1};  // the right half only
    Drawn part;
    EXPECT_EQ(part.count(box, blue), 200 * 100);

    raw->texture.reset();
    Drawn none;
    EXPECT_EQ(none.ink(none.screen()), Rect{});
}

TEST_F(UiTest, ALayoutGroupLinesUpItsActiveChildren) {
    Object* rowObject = element("row", canvasObject, {100, 100, 500, 200});
    auto* group = rowObject->addComponent<LayoutGroup>(LayoutGroup::Axis::Horizontal);
    group->padding = {10, 0, 20, 20};
    group->spacing = 5;
    group->childAlignment = LayoutGroup::Align::Center;
    auto child = [&](const char* name, Vec2 size) {
        Object* o = element(name, rowObject, {0, 0, size.x, size.y});
        RectTransform::of(*o)->pivot = {0.5f, 0.5f};  // any pivot
        return o;
    };
    Object* a = child("a", {100, 50});
    Object* hidden = child("hidden", {80, 60});
    Object* b = child("b", {120, 40});
    hidden->setActive(false);

    frame();
    EXPECT_EQ(RectTransform::of(*a)->screenRect(), (Rect{110, 175, 100, 50}));
    EXPECT_EQ(RectTransform::of(*b)->screenRect(), (Rect{215, 180, 120, 40}));

    group->fitContent = true;  // a scroll view's content grows with its tiles
    frame();
    EXPECT_EQ(RectTransform::of(*rowObject)->screenRect(), (Rect{100, 100, 235, 200}));

    group->axis = LayoutGroup::Axis::Vertical;
    group->fitContent = false;
    group->childAlignment = LayoutGroup::Align::Start;
    frame();
    EXPECT_EQ(RectTransform::of(*a)->screenRect(), (Rect{110, 120, 100, 50}));
    EXPECT_EQ(RectTransform::of(*b)->screenRect(), (Rect{110, 175, 120, 40}));
}

// On the real clock a picture that settles at a new size is made again in
// the background: the frames meanwhile draw the old raster, scaled, instead
// of waiting for it (a shelf of them would stall one frame for all).
TEST_F(UiTest, OnTheRealClockAResizedPictureIsMadeAgainWithoutStallingAFrame) {
    Object* o = target("picture", canvasObject, {100, 100, 120, 120});
    auto* image = o->getComponent<Image>();
    image->setArt("button_play");
    Drawn first;
    ASSERT_NE(image->texture(), nullptr);
    ASSERT_EQ(image->texture()->height(), 120);

    Time::setSimulated(false);
    RectTransform::of(*o)->sizeDelta = {300, 300};
    frame();
    RenderPass::drawFrame();
    EXPECT_EQ(image->texture()->height(), 120) << "drawn from the old raster until the new is made";
    for (int i = 0; i < 500 && image->texture()->height() != 300; ++i) {
        SDL_Delay(2);
        frame();
        RenderPass::drawFrame();
    }
    Time::setSimulated(true);
    EXPECT_EQ(image->texture()->height(), 300);
    EXPECT_EQ(image->texture()->width(), 300);
}

// The policy an image is handed decides, not which clock the app runs on.
TEST_F(UiTest, AnImageHandedTheRealClocksPolicyMakesANewSizeInTheBackground) {
    ASSERT_TRUE(Time::simulated());
    Object* o = target("picture", canvasObject, {100, 100, 120, 120});
    auto* image = o->getComponent<Image>();
    image->setClockPolicy(ClockPolicy::real());
    image->setArt("button_play");
    Drawn first;
    ASSERT_NE(image->texture(), nullptr);
    RectTransform::of(*o)->sizeDelta = {300, 300};
    frame();
    RenderPass::drawFrame();
    EXPECT_EQ(image->texture()->height(), 120) << "drawn from the old raster until the new is made";
    for (int i = 0; i < 500 && image->texture()->height() != 300; ++i) {
        SDL_Delay(2);
        frame();
        RenderPass::drawFrame();
    }
    EXPECT_EQ(image->texture()->height(), 300);

    image->setClockPolicy(ClockPolicy::simulated());
    RectTransform::of(*o)->sizeDelta = {150, 150};
    frame();
    RenderPass::drawFrame();
    EXPECT_EQ(image->texture()->height(), 150) << "made on the spot where frames wait for it";
}

}  // namespace
}  // namespace platform::test
