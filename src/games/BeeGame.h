#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace pomtik {

class BeeSpawner;

// The bee game's scheduler: its music, and which hiding place the next bee
// peeks out of, never the one used last.
class BeeGame : public platform::ComponentOf<BeeGame> {
  public:
    std::vector<platform::Ref<BeeSpawner>> spawnersList;
    platform::RoutineHandle spawnTimer;
    int lastSpawn = 0;
    int currentBee = 0;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ScheduleSpawn();
    void NavigateHome();

    // The hiding place for the next bee: any but `last` while there are two
    // or more; the only one, again and again, when there is one.
    static int NextSpawnIndex(int count, int last);

  private:
    platform::Routine Spawn(double delay);
};

}  // namespace pomtik
