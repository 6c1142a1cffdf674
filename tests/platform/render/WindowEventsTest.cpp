/*
 * Feeds hand-built SDL events to a WindowEvents and checks what comes out in Input: pointer
 * changes, touch positions and the back key. Input is shared static state, so a test calls
 * Input::beginFrame() before sending events and reads the results within that same frame. Finger
 * ids, by contrast, outlive a frame, held by the WindowEvents that the fixture makes anew for
 * every test.
 */
#include "platform/render/WindowEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Input.h"
#include "platform/render/Renderer.h"

using namespace platform;

namespace {

class WindowEventsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(Renderer::instance().openHeadless(200, 100)); }
    void TearDown() override { Renderer::instance().close(); }

    // SDL gives finger positions as fractions of the window, 0 to 1, so the defaults put the
    // finger at its centre.
    static SDL_Event finger(Uint32 type, SDL_TouchID device, SDL_FingerID id, float x = 0.5f,
                            float y = 0.5f) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        return e;
    }

    // The pointer changes of this frame as (type, finger id).
    static std::vector<std::pair<PointerEvent::Type, int>> pointers() {
        std::vector<std::pair<PointerEvent::Type, int>> out;
        for (const auto& p : Input::pointerEvents())
            out.emplace_back(p.type, p.fingerId);
        return out;
    }
    using P = std::vector<std::pair<PointerEvent::Type, int>>;

    WindowEvents events;
};

TEST_F(WindowEventsTest, FingersGetSmallIdsHeldWhileDownAndFreedAfterwards) {
    // SDL's ids are large and repeat across touch devices.
    constexpr SDL_TouchID kScreen = 77, kPad = 78;
    // Too large for 32 bits, so it cannot pass unchanged into the int fingerId.
    constexpr SDL_FingerID kBig = 1234567890123;
    Input::beginFrame();
    // Both fingers carry the same SDL id, so only the touch device tells them apart: the pad's
    // move must come out as 2, and the screen's lift as 1.
    for (const auto& e :
         {finger(SDL_FINGERDOWN, kScreen, kBig), finger(SDL_FINGERDOWN, kPad, kBig),
          finger(SDL_FINGERMOTION, kPad, kBig), finger(SDL_FINGERUP, kScreen, kBig)})
        EXPECT_TRUE(events.handle(e));
    EXPECT_EQ(pointers(), (P{{PointerEvent::Down, 1},
                             {PointerEvent::Down, 2},
                             {PointerEvent::Move, 2},
                             {PointerEvent::Up, 1}}));

    // The freed id goes to the next finger; the held one keeps its own.
    Input::beginFrame();
    events.handle(finger(SDL_FINGERDOWN, kScreen, 5));
    events.handle(finger(SDL_FINGERUP, kPad, kBig));
    EXPECT_EQ(pointers(), (P{{PointerEvent::Down, 1}, {PointerEvent::Up, 2}}));
}

TEST_F(WindowEventsTest, AFingerTheWindowNeverSawGoDownAndTouchesMadeFromTheMouseAreLeftOut) {
    Input::beginFrame();
    events.handle(finger(SDL_FINGERMOTION, 1, 9));
    events.handle(finger(SDL_FINGERUP, 1, 9));
    events.handle(finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0));
    EXPECT_TRUE(pointers().empty());
}

TEST_F(WindowEventsTest, FingerPositionsAreInScreenPixels) {
    Input::beginFrame();
    // In the fixture's 200x100 window this is 0.25 * 200 = 50 across and 0.5 * 100 = 50 down.
    events.handle(finger(SDL_FINGERDOWN, 1, 1, 0.25f, 0.5f));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{50, 50}));
}

TEST_F(WindowEventsTest, EscapeAndAndroidBackAreTheBackKeyAndQuitEndsThePump) {
    struct Case {
        SDL_Event event;
        bool back;
    };
    const Case cases[] = {
        {key(SDLK_ESCAPE), true},
        {key(SDLK_AC_BACK), true},
        {key(SDLK_ESCAPE, true), false},  // a held key repeating
        {key(SDLK_SPACE), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.event.key.keysym.sym));
        // A new frame drops the back key set by the case before, which would otherwise fail the
        // cases expecting false.
        Input::beginFrame();
        EXPECT_TRUE(events.handle(c.event));
        EXPECT_EQ(Input::backKeyDown(), c.back);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(events.handle(quit));
}

}  // namespace
