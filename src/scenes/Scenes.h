#pragma once

namespace pomtik {

// Registers every scene of the app with the scene manager, by name.
void registerScenes();

// The scene a fresh start opens.
const char* firstSceneName();

}  // namespace pomtik
