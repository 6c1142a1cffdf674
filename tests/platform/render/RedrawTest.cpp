// The offscreen screen is drawn again only where a frame differs from the
// last one. Whatever changes, the screen must hold exactly the pixels a
// drawing of the whole frame would have put there.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Drawable.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EngineTest.h"

namespace platform {
namespace {

// The screen opened for a test and the buffers read back from it are both sized from these two
// numbers, so they must stay in step. A row of 320 pixels is 1280 bytes, which is the pitch passed
// to the reads below.
constexpr int kRedrawW = 320, kRedrawH = 200;
constexpr double kRedrawFrame = 1.0 / 60;

// Reads the render target straight through SDL, row by row, so the pixel at x, y has index y *
// kRedrawW + x. It neither draws nor presents, and a test can call it between two drawings.
std::vector<uint32_t> screenPixels() {
    std::vector<uint32_t> pixels(kRedrawW * kRedrawH);
    SDL_RenderReadPixels(Renderer::instance().sdl(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                         pixels.data(), kRedrawW * 4);
    return pixels;
}

// A picture with soft, partly transparent edges and stripes, so blending,
// scaling and a shift by one pixel all show.
void paint(SDL_Texture* t, int w, int h, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The distance to the nearest border sets the opacity: 60 on the border itself, then
            // 110, 160 and 210, and 255 from four pixels in, where 60 + 4 * 50 = 260 is capped.
            uint32_t edge = std::min({x, y, w - 1 - x, h - 1 - y});
            uint32_t a = std::min<uint32_t>(255, 60 + edge * 50);
            uint32_t r = (x * 37 + seed * 11) & 0xFF, g = (y * 53 + seed * 29) & 0xFF;
            // Blue flips between 0 and 255 in blocks three pixels wide and two high. With seed 0,
            // x = 2 gives 0 and x = 3 gives 255 in the top row; an odd seed swaps the two.
            uint32_t b = ((x / 3 + y / 2 + seed) % 2) * 255;
            px[static_cast<size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
        }
    // This replaces the pixels of the whole texture but tells nothing else of it. A caller that
    // repaints a texture already on screen has to call markChanged() on its Texture afterwards.
    SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
}

// The SDL texture belongs to the renderer open at the time of the call, so a picture has to be
// made again after the renderer is. Odd seeds are scaled smoothly and even ones by nearest pixel,
// so a set of pictures with mixed seeds tries both ways of scaling.
TexturePtr redrawPicture(int w, int h, uint32_t seed) {
    SDL_Texture* t = SDL_CreateTexture(Renderer::instance().sdl(), SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, w, h);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, seed % 2 ? SDL_ScaleModeBest : SDL_ScaleModeNearest);
    paint(t, w, h, seed);
    return std::make_shared<Texture>(t, w, h);
}

// A plain rectangle in the world's drawing order.
struct Box : ComponentOf<Box, Drawable> {
    Rect rect;
    Color color;
    // The camera is not used: rect goes to the fill as it stands. The drawing order test relies on
    // this when it reads a box's x back from the recorded command.
    void draw(const Camera&) override { Draw::fillRect(rect, color); }
};

class RedrawTest : public pomtik::test::EngineTest {
  protected:
    void SetUp() override {
        // The renderer comes first because the pictures below are created on it. A failed
        // assertion leaves SetUp at once, before any texture is asked for.
        ASSERT_TRUE(Renderer::instance().openHeadless(kRedrawW, kRedrawH));
        Fonts::setFontFolder(POMTIK_BINARY_DIR "/assets/fonts");
        EngineTest::SetUp();
        // Gives pictures of 12x9, 19x14, 26x19 and 33x24 with seeds 0 to 3, so two are scaled by
        // nearest pixel and two smoothly.
        for (uint32_t i = 0; i < 4; ++i)
            pictures.push_back(redrawPicture(12 + 7 * i, 9 + 5 * i, i));
    }
    void TearDown() override {
        // The reverse of SetUp: the engine's state is torn down while the renderer is still open.
        EngineTest::TearDown();
        Renderer::instance().close();
    }

    // One frame drawn the usual way, then the same frame drawn whole: true
    // when both put down the same pixels.
    ::testing::AssertionResult frameMatchesWholeRedraw() {
        RenderPass::drawFrame();
        auto incremental = screenPixels();
        // Copied now because the second drawing replaces what lastRedraw() returns. Tests that
        // look at `last` therefore see the usual drawing, not the whole one made to check it.
        last = RenderPass::lastRedraw();
        // Without this the second drawFrame() would find the same frame as before and draw
        // nothing, and the comparison would pass whatever the first drawing had done. It also
        // means that each checked frame leaves a wholly drawn screen for the next one to build on.
        RenderPass::forgetScreen();
        RenderPass::drawFrame();
        auto whole = screenPixels();
        // Nothing changes the scene between the two drawings, so both must record the same number
        // of commands. A different count means that the pixels below would not be comparable.
        if (RenderPass::lastRedraw().recorded != last.recorded)
            return ::testing::AssertionFailure() << "the two drawings recorded different frames";
        // Stops at the first pixel that differs and names its place: index 645 is reported as 5,2,
        // since 645 % 320 = 5 and 645 / 320 = 2.
        for (int i = 0; i < kRedrawW * kRedrawH; ++i)
            if (incremental[i] != whole[i])
                return ::testing::AssertionFailure()
                       << "pixel " << i % kRedrawW << "," << i / kRedrawW << " is " << std::hex
                       << incremental[i] << ", drawn whole " << whole[i] << std::dec
                       << " (area drawn " << last.x << "," << last.y << " " << last.w << "x"
                       << last.h << ")";
        return ::testing::AssertionSuccess();
    }

    Object* sprite(Vec2 at, int pictureIndex, Object* parent = nullptr) {
        Object* o = Object::create("sprite", parent);
        o->localPosition = at;
        auto* s = o->addComponent<SpriteRenderer>();
        // The index wraps round the pictures there are, so `pictures` must not be empty. A test
        // that fills it with fewer than four still gets a valid picture for any index from 0 up.
        s->setTexture(pictures[pictureIndex % pictures.size()]);
        // The size is the same whatever the picture measures, so pictures of different sizes are
        // scaled by different factors.
        s->size = {1.5f, 1.0f};
        return o;
    }
    static Object* element(Object* parent, Rect r) {
        Object* o = Object::create("element", parent);
        auto* rt = o->addComponent<RectTransform>();
        // Anchor and pivot both sit at the top left corner, so r is given from the parent's top
        // left with y going down. Anchored positions go up, hence the minus: r = {10, 10, 40, 30}
        // is placed at (10, -10).
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->sizeDelta = {r.w, r.h};
        rt->setAnchoredPosition({r.x, -r.y});
        return o;
    }

    // Textures of the renderer now open. A test that opens the renderer again must empty this and
    // fill it anew.
    std::vector<TexturePtr> pictures;
    // What the first, usual drawing in frameMatchesWholeRedraw() did; it is stale after a plain
    // drawFrame().
    RenderPass::Redraw last;
};

// A scene of everything that draws: a camera, sprites and boxes in the world,
// a canvas of pictures, texts and a clipped panel, and a picture whose pixels
// are rewritten in place. Every frame a few things change at random; every
// frame must equal its drawing in whole.
TEST_F(RedrawTest, RandomChangesLeaveTheScreenAsAWholeRedrawWould) {
    // The fixed seed repeats the same run, so a frame number in a failure can be reached again.
    // All choices come from this one generator: one more or one fewer call to pick or range
    // changes everything after it.
    std::mt19937 rng(20261222);
    // Gives 0 to n - 1. n must be above zero, so a list has to have something in it before its
    // size is passed here.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto range = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };

    // Plain pointers to objects of the current scene. Whatever destroys an object must also take
    // it off these lists, or a later change would pick a dead one.
    std::vector<Object*> sprites, elements;
    std::vector<Text*> texts;
    Object* panel = nullptr;
    Camera* camera = nullptr;
    TexturePtr live = redrawPicture(24, 16, 9);  // rewritten in place now and then

    auto addSprite = [&] {
        Object* o = sprite({range(-9, 9), range(-6, 6)}, pick(4));
        // With only three orders among a dozen sprites many of them tie, so the order within a tie
        // is tried as well.
        o->getComponent<SpriteRenderer>()->sortingOrder = pick(3);
        sprites.push_back(o);
    };
    auto addElement = [&](Object* parent) {
        Object* o =
            element(parent, {range(-20, 300), range(-20, 180), range(10, 70), range(10, 50)});
        // About a third of the elements are texts. Of the others, about a quarter show `live`, so
        // one rewrite of its pixels can change several places on the screen at once.
        if (pick(3) == 0) {
            auto* t = o->addComponent<Text>();
            t->text = "Abc " + std::to_string(pick(100));
            t->fontSize = range(10, 24);
            texts.push_back(t);
        } else {
            auto* img = o->addComponent<RawImage>();
            img->texture = pick(4) == 0 ? live : pictures[pick(4)];
            if (pick(3) == 0)
                img->uvRect = {0.25f, 0.1f, 0.5f, 0.7f};
        }
        elements.push_back(o);
    };
    auto build = [&] {
        // The lists are emptied before the new scene fills them, so no pointer into the scene
        // before it can be picked again.
        sprites.clear(), elements.clear(), texts.clear();
        Object* cam = Object::create("Main Camera");
        camera = cam->addComponent<Camera>();
        camera->background = Color{range(0, 1), range(0, 1), range(0, 1), 1};
        for (int i = 0; i < 12; ++i)
            addSprite();
        Object* boxes = Object::create("boxes");
        for (int i = 0; i < 3; ++i) {
            auto* b = Object::create("box", boxes)->addComponent<Box>();
            b->rect = {range(0, 280), range(0, 160), range(5, 60), range(5, 40)};
            // The opacity starts at 0.2, so a box always shows, and below 1 it lets through what
            // lies under it. Drawing over an area without clearing it first would blend the box
            // twice and change the pixels.
            b->color = Color{range(0, 1), range(0, 1), range(0, 1), range(0.2f, 1)};
            b->sortingOrder = pick(3);
        }
        Object* canvasObject = Object::create("Canvas");
        canvasObject->addComponent<Canvas>();
        for (int i = 0; i < 14; ++i)
            addElement(canvasObject);
        // The panel is not put on `elements`, so no change can destroy it or switch it off. Its
        // children are on the list, and would be left dangling there if it were destroyed.
        panel = element(canvasObject, {60, 40, 150, 90});
        panel->addComponent<RectMask2D>();
        for (int i = 0; i < 5; ++i)
            addElement(panel);
    };
    auto& scenes = SceneManager::instance();
    // Both scenes use the same builder, but each load draws new random numbers, so going to the
    // same scene again still gives a different picture.
    scenes.registerScene("first", [&](Scene&) { build(); });
    scenes.registerScene("second", [&](Scene&) { build(); });
    scenes.LoadScene("first");
    // Runs a frame after the load so that the scene is there, with its lists filled, before the
    // first change picks from them.
    FrameLoop::frame(kRedrawFrame);

    // A sprite that stays across scene changes.
    Object* keeper = sprite({0, 0}, 1);
    // The keeper is on none of the lists, so no change destroys it or switches it off, and its
    // pointer stays good through scene loads.
    Object::DontDestroyOnLoad(keeper);

    // Makes one random change. Moving a sprite has two of the sixteen numbers, the other cases one
    // each, and 15 falls to the default.
    auto change = [&] {
        switch (pick(16)) {
            case 0:
            case 1: {
                Object* o = sprites[pick(static_cast<int>(sprites.size()))];
                // One time in four the sprite jumps anywhere, leaving its old and new places far
                // apart; otherwise it slides sideways by at most 0.3, so that the two overlap.
                o->localPosition = pick(4) == 0 ? Vec2{range(-12, 12), range(-8, 8)}
                                                // maybe off screen
                                                : o->localPosition + Vec2{range(-0.3f, 0.3f), 0};
                break;
            }
            case 2:
                sprites[pick(static_cast<int>(sprites.size()))]->localRotation = range(-180, 180);
                break;
            case 3: {
                Object* o = sprites[pick(static_cast<int>(sprites.size()))];
                o->alpha = range(0, 1);
                o->color = Color{range(0, 1), range(0, 1), range(0, 1), 1};
                break;
            }
            case 4: {
                auto& list = pick(2) ? sprites : elements;
                Object* o = list[pick(static_cast<int>(list.size()))];
                // An object switched off stays on its list. Later changes can move or recolour it
                // unseen, and it must then come back in its new state.
                o->setActive(!o->activeSelf());
                break;
            }
            case 5:
                // panel->parent() is the canvas, so a new element lands either beside the panel or
                // inside it, where it is clipped.
                pick(2) ? addSprite() : addElement(pick(2) ? panel->parent() : panel);
                break;
            case 6: {
                auto& list = pick(2) ? sprites : elements;
                // Never lets a list fall below three, which keeps the unguarded picks from
                // `sprites` and `elements` in the other cases valid.
                if (list.size() > 3) {
                    size_t i = pick(static_cast<int>(list.size()));
                    // A Text goes with its object, so its pointer is taken off `texts` before the
                    // object is destroyed. An element has at most one Text, so at most one entry
                    // matches; for a sprite none does.
                    for (size_t t = 0; t < texts.size(); ++t)
                        if (&texts[t]->object() == list[i])
                            texts.erase(texts.begin() + static_cast<long>(t));
                    Object::Destroy(list[i]);
                    list.erase(list.begin() + static_cast<long>(i));
                }
                break;
            }
            case 7:
                // Unlike the other two lists this one has no lower limit: removals can empty it,
                // and pick(0) would divide by zero.
                if (!texts.empty())
                    texts[pick(static_cast<int>(texts.size()))]->text =
                        "Word " + std::to_string(pick(1000));
                break;
            case 8:
                paint(live->sdl(), live->width(), live->height(), rng());
                // The same texture is drawn at the same place as before, so this mark is what
                // tells the next drawing that its pixels differ.
                live->markChanged();
                break;
            case 9: {
                Object* o = elements[pick(static_cast<int>(elements.size()))];
                auto* rt = RectTransform::of(*o);
                rt->setAnchoredPosition({range(-20, 300), -range(-20, 180)});
                if (pick(2))
                    rt->sizeDelta = {range(10, 70), range(10, 50)};
                break;
            }
            case 10:
                // The clipped panel moves its children; grown or shrunk, it
                // shows more or less of them where they are.
                if (pick(2))
                    RectTransform::of(*panel)->setAnchoredPosition({range(0, 200), -range(0, 120)});
                else
                    RectTransform::of(*panel)->sizeDelta = {range(20, 200), range(20, 120)};
                break;
            case 11:
                // A negative x scale mirrors the sprite, and its bounds must still come out right;
                // the y scale stays positive.
                sprites[pick(static_cast<int>(sprites.size()))]->localScale = {range(-2, 2),
                                                                               range(0.3f, 2)};
                break;
            case 12: {
                auto* s =
                    sprites[pick(static_cast<int>(sprites.size()))]->getComponent<SpriteRenderer>();
                s->flipX = !s->flipX;
                s->sortingOrder = pick(3);
                break;
            }
            case 13:
                // A new background makes the next drawing whole, and comes up in one change out of
                // 64. Otherwise the camera moves, which shifts the sprites together while the
                // boxes stay where they are.
                if (pick(4) == 0)
                    camera->background = Color{range(0, 1), range(0, 1), range(0, 1), 1};
                else
                    camera->object().localPosition = {range(-0.5f, 0.5f), range(-0.5f, 0.5f)};
                break;
            case 14:
                elements[pick(static_cast<int>(elements.size()))]->alpha = range(0, 1);
                break;
            default:
                // A scene load comes up in one change out of 128. The keeper moves either way, so
                // it is also seen changing while everything around it is replaced.
                if (pick(8) == 0)
                    scenes.LoadScene(pick(2) ? "first" : "second");
                keeper->localPosition = {range(-3, 3), range(-3, 3)};
                break;
        }
    };

    int unchanged = 0, partial = 0, whole = 0;
    for (int frame = 0; frame < 400; ++frame) {
        // One frame in five gets no change, the others one to three. That is about 80 still frames
        // in 400, of which about 60 are checked.
        int changes = pick(5) == 0 ? 0 : 1 + pick(3);
        for (int i = 0; i < changes; ++i)
            change();
        FrameLoop::frame(kRedrawFrame);
        if (pick(4) == 0) {
            // Now and then a frame goes unchecked, so changed areas also
            // follow one another without a whole drawing between them.
            RenderPass::drawFrame();
            continue;
        }
        ASSERT_TRUE(frameMatchesWholeRedraw()) << "frame " << frame;
        // Sorts the frame by its usual drawing: the whole screen, nothing at all, or only the
        // changed area.
        if (last.whole)
            ++whole;
        else if (last.drawn == 0)
            ++unchanged;
        else
            ++partial;
    }
    // The check means something only when most frames took the short way.
    EXPECT_GT(partial, 100);
    // Frames without a change must be recognised as such; if they were drawn again the pixels
    // would still match, and only this count would show it.
    EXPECT_GT(unchanged, 20);
    EXPECT_LT(whole, partial);
}

TEST_F(RedrawTest, WorldDrawablesFollowLayerThenOrderThenTreeOrderAsTheyChange) {
    Object::create("Main Camera")->addComponent<Camera>();
    std::vector<Box*> boxes;
    auto box = [&boxes](int layer, int order, Object* parent = nullptr) {
        auto* b = Object::create("box", parent)->addComponent<Box>();
        // The x is the box's index in `boxes`, taken before it is added: the first box gets 0, the
        // next 1. The observer below reads it back as the box's name.
        b->rect = {static_cast<float>(boxes.size()), 0, 1, 1};
        b->color = Color{1, 1, 1, 1};
        b->sortingLayer = layer;
        b->sortingOrder = order;
        boxes.push_back(b);
        return b;
    };
    // Which boxes a frame draws, in its drawing order (a box is told by its x).
    std::vector<int> drawn;
    // The observer writes to the local `drawn`, so it has to be removed before the test returns.
    // It looks at the recorded commands, not at pixels, and skips every kind but fills, so the
    // background's clear is left out.
    RenderPass::observeFrames([&drawn](const DrawList& list) {
        drawn.clear();
        for (const DrawCommand& c : list.commands())
            if (c.kind == DrawCommand::Kind::Fill)
                drawn.push_back(static_cast<int>(c.dst.x));
    });
    Box* first = box(0, 2);
    box(1, 0);
    // Same layer and order as box 0 but a child of it, so only the tree decides between them: the
    // parent is drawn first.
    box(0, 2, first->objectPtr());
    box(0, -1);
    RenderPass::drawFrame();
    // Box 3 has the lowest order in layer 0, boxes 0 and 2 tie at order 2, and box 1 comes last
    // because its layer is higher, although its order is only 0.
    EXPECT_EQ(drawn, (std::vector<int>{3, 0, 2, 1}));
    RenderPass::drawFrame();
    EXPECT_EQ(drawn, (std::vector<int>{3, 0, 2, 1})) << "the same scene, the same order";

    boxes[1]->sortingLayer = -1;  // a change of key alone
    RenderPass::drawFrame();
    EXPECT_EQ(drawn, (std::vector<int>{1, 3, 0, 2}));

    // Box 3 stays in `boxes` though it is no longer drawn, so the box added next is number 4.
    boxes[3]->enabled = false;
    box(-1, 0);  // ties with box 1, after it in tree order
    RenderPass::drawFrame();
    EXPECT_EQ(drawn, (std::vector<int>{1, 4, 0, 2}));
    // Takes the observer away while `drawn` still exists; a later frame would otherwise write to a
    // vector that is gone.
    RenderPass::observeFrames(nullptr);
}

TEST_F(RedrawTest, AFrameLikeTheLastDrawsNothing) {
    Object::create("Main Camera")->addComponent<Camera>();
    sprite({-2, 1}, 0);
    Object* canvasObject = Object::create("Canvas");
    canvasObject->addComponent<Canvas>();
    element(canvasObject, {10, 10, 40, 30})->addComponent<Text>()->text = "Hola";
    RenderPass::drawFrame();
    auto before = screenPixels();
    for (int i = 0; i < 3; ++i) {
        FrameLoop::frame(kRedrawFrame);
        RenderPass::drawFrame();
        // `drawn` counts the commands put on the screen and `recorded` those the frame consists
        // of, so a still frame has 0 of the one and its full 3 of the other.
        EXPECT_EQ(RenderPass::lastRedraw().drawn, 0);
        EXPECT_FALSE(RenderPass::lastRedraw().whole);
        EXPECT_EQ(RenderPass::lastRedraw().recorded, 3);  // the clear, the sprite, the text
    }
    EXPECT_EQ(screenPixels(), before);
}

TEST_F(RedrawTest, AMovedSpriteDrawsAgainOnlyWhereItWasAndIsNow) {
    Object::create("Main Camera")->addComponent<Camera>();
    Object* far = sprite({6, 3}, 2);
    Object* moving = sprite({-6, -3}, 1);
    Camera* camera = Camera::main();
    // World y goes up and screen y down, so the top left corner on screen comes from the world's
    // left edge and its upper one, w.y + w.h. Taken from w.y instead, the height would be
    // negative.
    auto screenRect = [&](Object* o) {
        Rect w = o->getComponent<SpriteRenderer>()->worldBounds();
        Vec2 a = camera->WorldToScreenPoint({w.x, w.y + w.h});
        Vec2 b = camera->WorldToScreenPoint({w.x + w.w, w.y});
        return Rect{a.x, a.y, b.x - a.x, b.y - a.y};
    };
    RenderPass::drawFrame();
    // Has to be measured before the move, since the old place must be drawn again too, or the
    // sprite would remain visible there.
    Rect was = screenRect(moving);
    moving->localPosition += Vec2{1, 0.5f};
    Rect now = screenRect(moving);
    ASSERT_TRUE(frameMatchesWholeRedraw());
    ASSERT_FALSE(last.whole);
    EXPECT_EQ(last.drawn, 2);  // the clear under the area, and the sprite
    auto inside = [&](Rect r) {
        return r.x >= last.x && r.y >= last.y && r.x + r.w <= last.x + last.w &&
               r.y + r.h <= last.y + last.h;
    };
    EXPECT_TRUE(inside(was));
    EXPECT_TRUE(inside(now));
    Rect other = screenRect(far);
    // The still sprite lies up and to the right of the moving one, so it is enough that the area
    // ends to its left or starts below it.
    EXPECT_TRUE(other.x >= last.x + last.w || other.y + other.h <= last.y)
        << "the sprite that stayed is drawn again";
    // Only a few pixels of slack around the two places.
    float x0 = std::min(was.x, now.x), x1 = std::max(was.x + was.w, now.x + now.w);
    // The sprite is 1.5 units wide and moves by 1, so the two places together span 2.5 units
    // across; the area may be at most 8 pixels wider.
    EXPECT_LE(last.w, x1 - x0 + 8);
}

// What the screen may no longer hold must be drawn whole.
TEST_F(RedrawTest, TheWholeScreenIsDrawnAgainWhenItMayNoLongerHoldTheLastFrame) {
    // Draws the same scene twice and returns whether the second drawing did nothing. Only then can
    // a whole drawing after `act` be put down to the act and not to a screen that was never
    // settled.
    auto scene = [&] {
        FrameLoop::reset();
        pictures = {redrawPicture(10, 10, 0)};
        Object::create("Main Camera")->addComponent<Camera>();
        sprite({0, 0}, 0);
        RenderPass::drawFrame();
        RenderPass::drawFrame();
        return RenderPass::lastRedraw().drawn == 0;
    };
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a draw outside a frame",
         [] {
             // This puts pixels on the screen that belong to no recorded frame. The scene itself
             // is the same as before, so comparing frames alone would find nothing to draw and
             // leave the red square there.
             Draw::fillRect({0, 0, 5, 5}, Color{1, 0, 0, 1});
         }},
        {"a clear outside a frame",
         [] {
             Renderer::instance().clear(Color{0, 1, 0, 1});
         }},
        {"the background colour",
         [] {
             // Shows wherever nothing opaque covers the background, so no smaller area would do.
             Camera::main()->background = Color{0.2f, 0.3f, 0.4f, 1};
         }},
        {"the renderer made anew",
         [&] {
             // Its textures go with the old renderer, so the scene is made
             // again, alike but for its textures.
             FrameLoop::reset();
             // The objects and then the pictures let go of their textures before the renderer that
             // made them is replaced.
             pictures.clear();
             // Inside a lambda this assertion leaves only the lambda; the loop below still goes on
             // to draw and check.
             ASSERT_TRUE(Renderer::instance().openHeadless(kRedrawW, kRedrawH));
             pictures = {redrawPicture(10, 10, 0)};
             Object::create("Main Camera")->addComponent<Camera>();
             sprite({0, 0}, 0);
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(scene()) << c.what;
        c.act();
        RenderPass::drawFrame();
        EXPECT_TRUE(RenderPass::lastRedraw().whole) << c.what;
    }
}

// A picture rewritten in place is drawn again even though nothing moved.
TEST_F(RedrawTest, APictureRewrittenInPlaceIsDrawnAgain) {
    Object::create("Main Camera")->addComponent<Camera>();
    sprite({0, 0}, 0);
    RenderPass::drawFrame();
    // Only the texels change: size, place and scaling stay as they were, so the recorded frame
    // looks just like the last one but for the mark set on the next line.
    paint(pictures[0]->sdl(), pictures[0]->width(), pictures[0]->height(), 77);
    pictures[0]->markChanged();
    ASSERT_TRUE(frameMatchesWholeRedraw());
    EXPECT_FALSE(last.whole);
    // The clear under the picture and the picture itself.
    EXPECT_EQ(last.drawn, 2);
}

// Drawn only when read, the offscreen screen rasterises nothing frame by
// frame, and what a read finds is what drawing every frame would have left.
TEST_F(RedrawTest, AScreenDrawnOnlyWhenReadShowsWhatDrawingEveryFrameWould) {
    // Must rise, since the loop below waits for each in turn, and the last one is also the number
    // of frames run.
    const int reads[] = {1, 2, 7, 8, 30};  // one after another, and after gaps
    auto run = [&](Rasterise rasterise) {
        FrameLoop::reset();
        pictures.clear();
        // The lambda returns a value, so a check that returns early, such as ASSERT_TRUE, cannot
        // be used in it.
        EXPECT_TRUE(
            Renderer::instance().openHeadless(kRedrawW, kRedrawH, Backing::Offscreen, rasterise));
        for (uint32_t i = 0; i < 2; ++i)
            pictures.push_back(redrawPicture(20 + 9 * i, 14 + 6 * i, i));
        Object::create("Main Camera")->addComponent<Camera>();
        sprite({1, 0}, 0);
        Object* moving = sprite({-5, -2}, 1);
        Object* canvasObject = Object::create("Canvas");
        canvasObject->addComponent<Canvas>();
        auto* text = element(canvasObject, {10, 10, 120, 30})->addComponent<Text>();
        std::vector<std::vector<uint32_t>> seen;
        size_t next = 0;
        for (int frame = 1; frame <= reads[std::size(reads) - 1]; ++frame) {
            moving->localPosition += Vec2{0.21f, 0.08f};
            // The division is whole, so the text changes only every third frame: it is "Bee 0" at
            // reads 1 and 2, "Bee 2" at 7 and 8, and "Bee 10" at 30. The sprite moves every frame,
            // so between reads 8 and 30 it takes 22 steps that no read sees.
            text->text = "Bee " + std::to_string(frame / 3);
            FrameLoop::frame(kRedrawFrame);
            RenderPass::drawFrame();
            // A held frame has been recorded but not drawn. This is checked on the frame after a
            // read too, so one read must not switch drawing on for good.
            if (rasterise == Rasterise::WhenRead) {
                EXPECT_TRUE(RenderPass::lastRedraw().held) << "frame " << frame;
                EXPECT_EQ(RenderPass::lastRedraw().drawn, 0) << "frame " << frame;
            }
            if (frame != reads[next])
                continue;
            // Goes past the end only at the last frame, where the loop stops before reads[next] is
            // looked at again.
            ++next;
            std::vector<uint32_t> pixels(kRedrawW * kRedrawH);
            // The read has to go through the Renderer, because that is what gets the held frame
            // drawn; screenPixels() asks SDL directly.
            EXPECT_TRUE(Renderer::instance().readPixels(nullptr, pixels.data(), kRedrawW * 4));
            seen.push_back(std::move(pixels));
            EXPECT_FALSE(RenderPass::lastRedraw().held) << "read at frame " << frame;
        }
        return seen;
    };
    // Both runs make the same moves in the same order and differ only in when the screen is drawn,
    // so each pair of reads must match pixel for pixel.
    const auto everyFrame = run(Rasterise::EveryFrame);
    const auto whenRead = run(Rasterise::WhenRead);
    // Checked first because the loop indexes both results and `reads` with the same i.
    ASSERT_EQ(whenRead.size(), std::size(reads));
    ASSERT_EQ(everyFrame.size(), whenRead.size());
    for (size_t i = 0; i < whenRead.size(); ++i)
        EXPECT_TRUE(whenRead[i] == everyFrame[i]) << "read at frame " << reads[i];
}

}  // namespace
}  // namespace platform
