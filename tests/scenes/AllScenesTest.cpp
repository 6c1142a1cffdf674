// Every registered scene built on each screen shape and played for a moment,
// then looked over for authoring slips that would otherwise fail silently: a
// scene that plays wrong without any error on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "scenes/Scenes.h"
#include "scenes/prefabs/ViewLedger.h"
#include "support/Harness.h"
#include "support/LogLines.h"

namespace pomtik::test {
namespace {

using platform::Animator;
using platform::Object;

// One look over the running scene (its own objects and the surviving ones);
// each slip found goes to `slips` as one readable line.
using SceneCheck = std::function<void(std::vector<std::string>& slips)>;

void checkAnimators(std::vector<std::string>& slips) {
    auto& scenes = platform::SceneManager::instance();
    std::vector<Animator*> animators;
    scenes.sceneRoot()->getComponentsInChildren(animators);
    scenes.persistentRoot()->getComponentsInChildren(animators);
    for (Animator* a : animators) {
        auto misses = a->unresolved();
        for (auto& u : a->unresolvedInAllStates())
            if (std::find(misses.begin(), misses.end(), u) == misses.end())
                misses.push_back(u);
        for (const auto& u : misses) {
            const char* what = u.kind == Animator::Unresolved::trackPath ? ": no object at "
                               : u.kind == Animator::Unresolved::event   ? ": unbound event "
                                                                         : ": no state ";
            slips.push_back("animator on " + a->object().name + ", state " + u.state + what +
                            u.name);
        }
    }
}

// The checks every scene must pass. Checks of other authoring slips (a
// prefab's view with an empty handle, say) join this table.
const std::vector<std::pair<const char*, SceneCheck>>& sceneChecks() {
    static const std::vector<std::pair<const char*, SceneCheck>> checks{
        {"animation paths, events and states resolve", checkAnimators},
        {"prefab views keep their parts",
         [](std::vector<std::string>& slips) {
             for (auto& missing : prefabs::missingViewParts())
                 slips.push_back(missing);
         }},
    };
    return checks;
}

struct Shape {
    const char* name;
    int width, height;
};

void PrintTo(const Shape& shape, std::ostream* os) {
    *os << shape.name << " " << shape.width << "x" << shape.height;
}

class AllScenes : public ::testing::TestWithParam<Shape> {};

std::vector<std::string> registeredSceneNames() {
    platform::FrameLoop::reset();
    registerScenes();
    auto names = platform::SceneManager::instance().sceneNames();
    platform::FrameLoop::reset();
    return names;
}

TEST_P(AllScenes, BuildPlayAndPassEveryCheck) {
    const Shape shape = GetParam();
    const auto names = registeredSceneNames();
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        Harness::Options options;
        options.width = shape.width;
        options.height = shape.height;
        Harness harness(options);
        LogLines log;
        registerScenes();
        auto& scenes = platform::SceneManager::instance();
        scenes.LoadScene(name);
        harness.frames(1);
        ASSERT_EQ(scenes.activeSceneName(), name);
        harness.frames(30);

        std::vector<std::string> slips;
        for (const auto& [what, check] : sceneChecks()) {
            SCOPED_TRACE(what);
            check(slips);
        }
        for (const auto& line : log.containing("Animator"))
            slips.push_back("log: " + line);
        EXPECT_TRUE(slips.empty()) << ::testing::PrintToString(slips);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, AllScenes,
                         ::testing::Values(Shape{"Tablet", 1280, 800}, Shape{"Phone", 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pomtik::test
