#include "shell/IntroSceneManager.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "shell/LocalStorageManager.h"
#include "shell/Navigator.h"

namespace pomtik {

namespace {

// Plays the current clip to its end, its events included; a loop has none.
void playToEnd(platform::Animator& animator) {
    if (!animator.stateLoops())
        animator.advance(std::max(0.0, animator.stateLength() - animator.stateTime()));
}

bool pointerWentDown() {
    const auto& events = platform::Input::pointerEvents();
    return std::any_of(events.begin(), events.end(), [](const platform::PointerEvent& e) {
        return e.type == platform::PointerEvent::Down;
    });
}

}  // namespace

IntroSceneManager& IntroSceneManager::Instance() {
    auto& live = platform::live<IntroSceneManager>();
    if (!live)
        live = platform::Object::create("IntroSceneManager")->addComponent<IntroSceneManager>();
    return *live;
}

void IntroSceneManager::Start() {
    platform::live<IntroSceneManager>() = this;
    // Read once, at the start: the first start marks the intro seen at its
    // end, and that is no reason to cut the same intro short.
    skippable_ = LocalStorageManager::introSeen();
}

void IntroSceneManager::Update() {
    Navigator::HandleBack(&Navigator::NavigateBack);
    if (skippable_ && !skipped_ && pointerWentDown())
        SkipToEnd();
}

void IntroSceneManager::OnIntroAnimationEnd() {
    LocalStorageManager::setIntroSeen(true);
    Navigator::NavigateWithTransition(Navigator::Scenes::HOME_SCENE);
}

void IntroSceneManager::SkipToEnd() {
    skipped_ = true;
    // The walk's end fires the camera's zoom; the animator takes that
    // trigger on its next step, and the zoom's end comes home.
    if (platform::Animator* character = characterAnimator.get())
        playToEnd(*character);
    if (platform::Animator* camera = cameraAnimator.get()) {
        camera->advance(0);
        playToEnd(*camera);
    }
}

}  // namespace pomtik
