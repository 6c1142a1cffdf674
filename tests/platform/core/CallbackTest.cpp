#include <gtest/gtest.h>

#include "platform/core/Bind.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "support/Harness.h"

namespace {

using platform::Connection;
using platform::Event;
using platform::Object;

struct CallCounter : platform::ComponentOf<CallCounter> {
    int calls = 0;
    float last = 0;
    void Tick() { ++calls; }
    void Take(float v) {
        ++calls;
        last = v;
    }
};

class CallbackTest : public ::testing::Test {
  protected:
    pomtik::test::Harness harness;
};

TEST_F(CallbackTest, AMemberCallbackStopsOnceItsTargetIsDestroyed) {
    auto* counter = Object::create("Host")->addComponent<CallCounter>();
    auto tick = platform::bindWeak(counter, &CallCounter::Tick);
    auto take = platform::bindWeak(counter, &CallCounter::Take);
    tick();
    take(0.5f);
    EXPECT_EQ(counter->calls, 2);
    EXPECT_EQ(counter->last, 0.5f);

    Object::Destroy(&counter->object());
    harness.frames(1);
    // Neither reaches the freed component (the sanitiser run would catch it).
    tick();
    take(1);
}

TEST_F(CallbackTest, DroppedOrMovedConnectionsDecideWhenAHandlerStops) {
    Event<int> event;
    int a = 0, b = 0;
    {
        Connection first = event.connect([&](int v) { a += v; });
        Connection second = event.connect([&](int v) { b += v; });
        event.raise(1);
        Connection moved = std::move(second);
        event.raise(1);
        second.disconnect();  // the moved-from one no longer owns the handler
        event.raise(1);
        EXPECT_EQ(b, 3);
        moved = Connection();  // replacing a connection drops its handler
        event.raise(1);
        EXPECT_EQ(b, 3);
    }
    event.raise(1);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(event.size(), 0u);
}

TEST_F(CallbackTest, AConnectionOutlivingItsEventOrCopyIsHarmless) {
    Connection survivor;
    int calls = 0;
    {
        Event<> event;
        survivor = event.connect([&] { ++calls; });
        Event<> copy = event;  // a control copied from a template keeps its handlers
        survivor.disconnect();
        copy.raise();
        event.raise();
        EXPECT_EQ(calls, 1);
        survivor = event.connect([&] { ++calls; });
    }
    survivor.disconnect();  // the event is gone; nothing to reach
    EXPECT_FALSE(survivor.connected());
}

}  // namespace
