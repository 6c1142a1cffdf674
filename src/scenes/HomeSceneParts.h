#pragma once
#include "platform/core/Math.h"

namespace platform {
class Object;
}

namespace pomtik {
class HomeSceneManager;
class SettingsDialogManager;
}  // namespace pomtik

// The pieces of the home scene besides its places and camera.
namespace pomtik::scenes::home {

// Clouds drifting across the sky, round and round.
void makeClouds();
// Flowers along the meadow that sway now and then.
void makeFlowers();
// Bees that fly a loop out of the hive at `hive` now and then.
void makeBees(platform::Vec2 hive);
// Butterflies fluttering over the meadow at either side.
void makeButterflies();
// Pomtik on the path, waving now and then.
void makePomtik(platform::Vec2 position);
// The announcement over the landscape, with its event interface.
void makeEventDialog(HomeSceneManager* manager, platform::Object* canvas);
// The settings dialog with its language picker, gates and shelf of downloads.
// Made after the event dialog, so each frame it sees the back key after it.
SettingsDialogManager* makeSettingsDialog(HomeSceneManager* manager, platform::Object* canvas);

}  // namespace pomtik::scenes::home
