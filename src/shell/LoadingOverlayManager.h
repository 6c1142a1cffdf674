#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class Animator;
}

namespace pomtik {

// The loading overlay that covers scene changes. The first transition
// measures how long a load takes on this device: a quick device loses the
// overlay for the rest of the run, a slow one keeps it for every transition.
class LoadingOverlayManager : public platform::ComponentOf<LoadingOverlayManager> {
  public:
    static constexpr const char* IS_LOADING = "IsLoading";

    // The overlay transitions use; empty when there is none.
    static platform::Ref<LoadingOverlayManager>& instance;

    float transitionMaxTime = 1.0f;
    platform::Animator* animator = nullptr;
    bool isFirstTransition = true;
    float firstLoadTime = 0;

    void Start() override;
    void OnDestroy() override;

    // A transition to the scene already being transitioned to is not started
    // again.
    void LoadSceneWithTransition(const std::string& sceneName);
    platform::Routine LoadSceneAssync(std::string scene);
    bool isTransitioningTo(const std::string& sceneName) const {
        return transition_.running() && loadingScene_ == sceneName;
    }

  private:
    std::string loadingScene_;
    platform::RoutineHandle transition_;
};

}  // namespace pomtik
