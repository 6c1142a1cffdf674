#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/media/AudioClip.h"

namespace platform {
class Animator;
class AudioSource;
class BoxCollider2D;
class Object;
}  // namespace platform

namespace pomtik {

class BeeGame;

// One hiding place: brings its bee out for a few seconds, catches it when a
// finger is on it, and hands over to the game when the bee has gone.
class BeeSpawner : public platform::ComponentOf<BeeSpawner> {
  public:
    static constexpr const char* APPEAR = "Appear";
    static constexpr const char* BEE1_CATCH = "Bee1Catch";
    static constexpr double STAY_SECONDS = 3;

    platform::Ref<platform::Object> bee1;
    platform::Ref<platform::Object> bee2;
    platform::Ref<BeeGame> game;
    std::vector<platform::AudioClipPtr> laughsList;
    platform::Ref<platform::Animator> animator;
    platform::RoutineHandle hideTimer;
    platform::Ref<platform::AudioSource> audioSource;
    platform::Ref<platform::BoxCollider2D> beeCollider;

    void Start() override;
    void Update() override;

    void SpawnBee(int bee);
    void CatchBee();
    void Hide();

  private:
    platform::Routine HideAfterSeconds(double seconds);
};

}  // namespace pomtik
