// The games' scenes as a small child meets them on both screen shapes:
// everything to touch big enough for a finger and on screen, wherever the
// scattering push sends the pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Automation.h"
#include "games/BeeSpawner.h"
#include "games/BoardManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/Inspect.h"
#include "scenes/Scenes.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"
#include "support/Harness.h"

namespace {

using namespace pomtik;
using platform::Rect;
using S = Navigator::Scenes;

// Opens the games' scenes at two screen sizes and measures, in screen pixels, whether what a child
// touches is visible, large enough and clear of the buttons. Each test runs once per Shape: SetUp
// builds a harness of that size, open loads a scene, and rectOf finds objects by name for inside,
// overlap and finger to judge. One test also taps the pause button and checks that the board's
// state stays as it was.
struct Shape {
    int width, height;
};

class GamesScenesTest : public ::testing::TestWithParam<Shape> {
  protected:
    // The harness comes first, with the screen size already set, because the scenes are registered
    // and laid out within it.
    void SetUp() override {
        test::Harness::Options o;
        o.width = GetParam().width;
        o.height = GetParam().height;
        harness = std::make_unique<test::Harness>(o);
        registerScenes();
    }
    // The frames let the scene change take effect before anything is measured. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    void open(const char* scene) {
        platform::SceneManager::instance().LoadScene(scene);
        harness->frames(3);
        ASSERT_EQ(platform::SceneManager::instance().activeSceneName(), scene);
    }
    Rect screen() const {
        return {0, 0, static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
    }
    // Half a pixel of slack absorbs rounding: on a 1280 wide screen a right edge at 1280.4 passes
    // and one at 1280.6 does not.
    static bool inside(Rect inner, Rect outer) {
        return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
               inner.x + inner.w <= outer.x + outer.w + 0.5f &&
               inner.y + inner.h <= outer.y + outer.h + 0.5f;
    }
    // The comparisons are strict, so rectangles that merely share an edge do not overlap.
    static bool overlap(Rect a, Rect b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }
    // A missing object is recorded as a failure and gives an empty rectangle, so the test can go
    // on. That rectangle would pass inside the screen, so the EXPECTs here are what reports the
    // problem.
    static Rect rectOf(const std::string& name) {
        platform::Object* o = Automation::findObject(name);
        EXPECT_TRUE(o) << name;
        auto r = o ? platform::screenRectOf(*o) : std::nullopt;
        EXPECT_TRUE(r) << name;
        return r.value_or(Rect{});
    }
    // A finger's width at this screen's scale: 120 pixels at 1280x800.
    float finger() const { return 120.0f * GetParam().height / 800.0f; }

    std::unique_ptr<test::Harness> harness;
};

TEST_P(GamesScenesTest, TheNinePicturesAreOnScreenClearOfTheBackButton) {
    open(S::PUZZLE_SELECTOR_SCENE);
    const Rect back = rectOf("BackButton");
    EXPECT_TRUE(inside(back, screen()));
    for (int i = 1; i <= 9; ++i) {
        const std::string name = "Picture" + std::to_string(i);
        const Rect card = rectOf(name);
        EXPECT_TRUE(inside(card, screen())) << name;
        // 180 pixels at 1280x800 and 162 at 1280x720.
        EXPECT_GE(card.h, 1.5f * finger()) << name;
        EXPECT_FALSE(overlap(card, back)) << name;
    }
}

TEST_P(GamesScenesTest, PiecesAreBigEnoughAndStayInViewWherePushed) {
    const std::vector<std::string> buttons = {"BackButton", "HomeButton", "PauseButton",
                                              "RestartButton"};
    // The push is random, so several seeds are tried. Seeding comes before the scene loads, and
    // the seed is printed on failure so that the same scatter can be repeated.
    for (uint64_t seed : {1u, 2u, 3u}) {
        platform::Random::seed(seed);
        open(S::PUZZLE_SCENE);
        // Gives the push time to play out, so the pieces are measured where they end up.
        harness->seconds(3);
        const Rect board = rectOf("Board");
        for (int i = 1; i <= 6; ++i) {
            const Rect slot = rectOf("Slot" + std::to_string(i));
            EXPECT_TRUE(inside(slot, board)) << i;
            const std::string name = "Piece" + std::to_string(i);
            const Rect piece = rectOf(name);
            EXPECT_GE(piece.w, finger() - 0.5f) << name;
            EXPECT_TRUE(inside(piece, screen())) << name << " seed " << seed;
            for (const std::string& button : buttons)
                EXPECT_FALSE(overlap(piece, rectOf(button))) << name << " under " << button;
        }
        EXPECT_FALSE(Automation::findObject("VictoryPanel"));  // hidden until a picture is done
    }
}

TEST_P(GamesScenesTest, ThePauseButtonOfTheBoardClicksAndChangesNothingElse) {
    open(S::PUZZLE_SCENE);
    harness->seconds(1);
    // The test supplies its own click source, which nothing has played yet, so isPlaying after the
    // tap shows that the button made the sound.
    auto* click = platform::Object::create("Click")->addComponent<platform::AudioSource>();
    click->clip = platform::AudioClip::load("Audio/click");
    SoundManager::instance().clickSound = click;
    BoardManager& board = BoardManager::instance();
    const int picture = BoardManager::puzzleIndex;
    EXPECT_TRUE(inside(rectOf("PauseButton"), screen()));
    ASSERT_TRUE(harness->tap("PauseButton"));
    EXPECT_TRUE(click->isPlaying());
    // Leaves time for a delayed effect, such as a scene change, to show before the state is
    // compared.
    harness->seconds(0.5);
    EXPECT_EQ(platform::SceneManager::instance().activeSceneName(), S::PUZZLE_SCENE);
    EXPECT_EQ(BoardManager::puzzleIndex, picture);
    EXPECT_EQ(board.piecesFittedCount, 0);
    EXPECT_TRUE(board.audioSource && board.audioSource->isPlaying());
    EXPECT_FALSE(Automation::findObject("VictoryPanel"));
}

TEST_P(GamesScenesTest, FourHidingPlacesWithTheirBeesOnScreen) {
    open(S::HIDE_SEEK_GAME_SCENE);
    std::vector<BeeSpawner*> places;
    platform::SceneManager::instance().sceneRoot()->getComponentsInChildren(places);
    // Stops here if places are missing, as the loop below would pass without checking anything on
    // an empty list.
    ASSERT_GE(places.size(), 4u);
    const platform::Camera* camera = platform::Camera::main();
    for (BeeSpawner* place : places) {
        const std::string name = place->object().name;
        EXPECT_TRUE(inside(rectOf(name), screen())) << name;
        EXPECT_TRUE(place->bee1 && place->bee2 && place->animator) << name;
        ASSERT_TRUE(place->beeCollider) << name;
        // The bee cannot be caught at the start, but the collider's offset and size can still be
        // read while it is disabled.
        EXPECT_FALSE(place->beeCollider->enabled) << name;
        // Where the bee is caught, in screen pixels.
        const platform::BoxCollider2D& box = *place->beeCollider;
        const platform::Vec2 centre = place->object().worldPosition() + box.offset;
        const platform::Vec2 a = camera->WorldToScreenPoint(centre - box.size * 0.5f);
        const platform::Vec2 b = camera->WorldToScreenPoint(centre + box.size * 0.5f);
        // The y axes of world and screen may run opposite ways, so the corners are sorted with min
        // and abs to keep width and height positive.
        const Rect area{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                        std::abs(b.y - a.y)};
        EXPECT_TRUE(inside(area, screen())) << name;
        // The shorter side decides, so a long thin area does not pass.
        EXPECT_GE(std::min(area.w, area.h), finger()) << name;
        EXPECT_FALSE(overlap(area, rectOf("BackButton"))) << name;
    }
}

// The last argument names each run after its size, such as 1280x800. Test names must be unique and
// hold only letters, digits and underscores, so a new shape needs a size of its own.
INSTANTIATE_TEST_SUITE_P(Shapes, GamesScenesTest,
                         ::testing::Values(Shape{1280, 800}, Shape{1280, 720}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
