/*
 * Runs the bee game's spawning: a timed routine picks a hiding place, asks its spawner for a bee
 * and switches between bee 0 and bee 1. The game silences the shared background music while it
 * lives and restores it when destroyed.
 */
#include "games/BeeGame.h"

#include "games/BeeSpawner.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/media/AudioSource.h"
#include "shell/LocalStorageManager.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"

namespace pomtik {

void BeeGame::Start() {
    SoundManager::instance().StopBackgroundMusic();
    if (LocalStorageManager::backgroundMusicEnabled())
        if (auto* music = object().getComponent<platform::AudioSource>())
            music->Play();
    currentBee = 0;
    spawnTimer = platform::startRoutine(object(), Spawn(1));
}

void BeeGame::Update() {
    Navigator::HandleBack([this] { NavigateHome(); });
}

void BeeGame::OnDestroy() {
    SoundManager::instance().PlayBackgroundMusic();
}

void BeeGame::NavigateHome() {
    Navigator::NavigateBack();
}

void BeeGame::ScheduleSpawn() {
    // Stopping the pending routine first keeps at most one spawn waiting.
    spawnTimer.stop();
    spawnTimer = platform::startRoutine(object(), Spawn(platform::Random::Range(0.0f, 1.5f)));
}

int BeeGame::NextSpawnIndex(int count, int last) {
    if (count <= 0)
        return -1;
    // Redrawing until the index differs can only end when there is another
    // place to land on.
    if (count == 1)
        return 0;
    int index = platform::Random::Range(0, count);
    // With count 3 and last 1, draws repeat until 0 or 2 comes up.
    while (index == last)
        index = platform::Random::Range(0, count);
    return index;
}

platform::Routine BeeGame::Spawn(double delay) {
    co_await platform::Wait(delay);
    // The wait is over, so the handle is dropped before spawning; a ScheduleSpawn call made from
    // SpawnBee then cannot stop this routine midway.
    spawnTimer = {};
    const int index = NextSpawnIndex(static_cast<int>(spawnersList.size()), lastSpawn);
    if (index < 0)
        co_return;
    if (BeeSpawner* spawner = spawnersList[index].get())
        spawner->SpawnBee(currentBee);
    lastSpawn = index;
    currentBee = 1 - currentBee;
}

}  // namespace pomtik
