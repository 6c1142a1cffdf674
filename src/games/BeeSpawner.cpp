/*
 * Runs one hiding place as a cycle: SpawnBee shows a bee and starts a three-second timer, which
 * ends in Hide unless CatchBee stops it first. Hide then asks the game to schedule another spawn.
 * A running hideTimer also marks the bee as catchable, so both CatchBee and Hide clear it.
 */
#include "games/BeeSpawner.h"

#include "games/BeeGame.h"
#include "platform/anim/Animator.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/media/AudioSource.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "shell/LocalStorageManager.h"

namespace pomtik {

void BeeSpawner::Start() {
    audioSource = object().getComponent<platform::AudioSource>();
    beeCollider = object().getComponent<platform::BoxCollider2D>();
}

void BeeSpawner::Update() {
    if (!beeCollider)
        return;
    platform::Camera* camera = platform::Camera::main();
    if (!camera)
        return;
    for (const platform::Touch& touch : platform::Input::touches()) {
        platform::Collider2D* hit =
            platform::Physics2D::OverlapPoint(camera->ScreenToWorldPoint(touch.position));
        // The timer check makes a bee catchable once: CatchBee clears the timer, so a finger that
        // stays down does not catch again on the next frame.
        if (hit && hit == beeCollider.get() && hideTimer.running()) {
            CatchBee();
            return;
        }
    }
}

void BeeSpawner::SpawnBee(int bee) {
    // Bee 0 shows bee1 and bee 1 shows bee2; another number shows neither.
    if (bee1)
        bee1->setActive(bee == 0);
    if (bee2)
        bee2->setActive(bee == 1);
    if (platform::Random::Range(0, 2) == 0)
        object().localScale.x = -object().localScale.x;
    if (animator)
        animator->SetBool(APPEAR, true);
    // A countdown left from an earlier spawn would cut this bee's stay short.
    hideTimer.stop();
    hideTimer = platform::startRoutine(object(), HideAfterSeconds(STAY_SECONDS));
    if (beeCollider)
        beeCollider->enabled = true;
}

platform::Routine BeeSpawner::HideAfterSeconds(double seconds) {
    co_await platform::Wait(seconds);
    // The handle is dropped before Hide, whose own stop would otherwise act on the routine that is
    // still running it.
    hideTimer = {};
    Hide();
}

void BeeSpawner::CatchBee() {
    hideTimer.stop();
    hideTimer = {};
    if (animator)
        animator->SetTrigger(BEE1_CATCH);
    if (laughsList.empty() || !audioSource)
        return;
    // With three laughs the draw runs from 0 to 2.99 and truncates to 0, 1 or 2; the min below
    // keeps the index in range whatever the float rounding.
    const float draw = platform::Random::Range(0.0f, static_cast<float>(laughsList.size()) - 0.01f);
    const int pick = std::min(static_cast<int>(draw), static_cast<int>(laughsList.size()) - 1);
    audioSource->clip = laughsList[pick];
    if (LocalStorageManager::soundEffectsEnabled())
        audioSource->Play();
}

void BeeSpawner::Hide() {
    if (beeCollider)
        beeCollider->enabled = false;
    if (animator)
        animator->SetBool(APPEAR, false);
    hideTimer.stop();
    hideTimer = {};
    if (game)
        game->ScheduleSpawn();
}

}  // namespace pomtik
