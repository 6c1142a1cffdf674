/*
 * Runs a scene change as a routine: raise the overlay, load the scene, lower the overlay. The
 * first run also times its load, and a load shorter than `transitionMaxTime` makes the overlay
 * destroy itself.
 */
#include "shell/LoadingOverlayManager.h"

#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Services.h"
#include "platform/core/Time.h"

namespace pomtik {

platform::Ref<LoadingOverlayManager>& LoadingOverlayManager::instance =
    platform::live<LoadingOverlayManager>();

void LoadingOverlayManager::Start() {
    instance = this;
    platform::Object::DontDestroyOnLoad(&object());
    animator = object().getComponent<platform::Animator>();
}

void LoadingOverlayManager::OnDestroy() {
    // Another overlay may have registered itself since; its entry must stay.
    if (instance.get() == this)
        instance.reset();
}

void LoadingOverlayManager::LoadSceneWithTransition(const std::string& sceneName) {
    if (isTransitioningTo(sceneName))
        return;
    loadingScene_ = sceneName;
    transition_ = platform::startRoutine(object(), LoadSceneAssync(sceneName));
}

// `scene` is taken by value because the routine outlives the caller's string across its waits.
platform::Routine LoadingOverlayManager::LoadSceneAssync(std::string scene) {
    if (animator)
        animator->SetBool(IS_LOADING, true);
    co_await platform::Wait(0.5);
    const bool first = isFirstTransition;
    // The clock starts after the half-second wait, so only the load is measured.
    if (first)
        firstLoadTime = static_cast<float>(platform::Time::time());
    auto load = platform::SceneManager::instance().LoadSceneAsync(scene);
    load->allowSceneActivation = true;
    auto loaded = load->finished();  // named before the co_await (see Routine.h)
    co_await loaded;
    // Cleared here so that the same scene can be asked for again while the routine is still in its
    // closing wait.
    loadingScene_.clear();
    if (animator)
        animator->SetBool(IS_LOADING, false);
    if (!first)
        co_return;
    isFirstTransition = false;
    float elapsed = static_cast<float>(platform::Time::time()) - firstLoadTime;
    if (elapsed >= transitionMaxTime)
        co_return;
    // The first load was quick: later transitions load directly.
    instance.reset();
    // The routine runs on this object, which stays for one more second after the overlay was told
    // to lower.
    co_await platform::Wait(1.0);
    platform::Object::Destroy(&object());
}

}  // namespace pomtik
