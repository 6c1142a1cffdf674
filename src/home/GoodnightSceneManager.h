#pragma once
#include <functional>

#include "home/ParentalControlManager.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class AudioSource;
}

namespace pomtik {

// Pomtik asleep once the wind-down time is used up. Nothing a child does
// leaves it: the back key and taps on the sky do nothing. A parent's button
// opens the gate, whose right answer gives a new period and goes home.
class GoodnightSceneManager : public platform::ComponentOf<GoodnightSceneManager> {
  public:
    // Builds a fresh gate over the scene.
    std::function<ParentalControlManager*()> parentalControl;
    // The gate on show, if any.
    platform::Ref<ParentalControlManager> parental;
    // The soft tune, looping; plays only when music is on.
    platform::Ref<platform::AudioSource> lullaby;

    void Start() override;
    void Update() override;

    // The parent's button: a gate, unless one is already showing.
    void OnParentClicked();
    // The gate's right answer.
    void OnGatePassed();

    bool isGateOpen() const { return static_cast<bool>(parental); }
};

}  // namespace pomtik
