/*
 * Disables the sleep timeout and fills in missing preferences as the scene starts, leaving
 * existing ones unchanged.
 */
#include "shell/SplashSceneManager.h"

#include "platform/device/Device.h"
#include "shell/LocalStorageManager.h"

namespace pomtik {

void SplashSceneManager::Start() {
    platform::Device::instance().setSleepTimeout(platform::Device::NeverSleep);
    LocalStorageManager::writeDefaults();
}

}  // namespace pomtik
