/*
 * Calls the two Java plugins by class and method name, so a misspelt name shows up only when the
 * call runs.
 */
#include "shell/AndroidBridge.h"

#include <string>

#include "platform/device/AndroidBridgeRuntime.h"
#include "platform/device/AndroidJavaClass.h"
#include "platform/device/AndroidJavaObject.h"
#include "shell/ProjectManager.h"

namespace pomtik {

void AndroidBridge::Share() {
    platform::AndroidJavaObject activity = platform::AndroidBridgeRuntime::currentActivity();
    platform::AndroidJavaObject bridge(SHARE_CLASS);
    // An instance method, so the bridge object is constructed first; the plugin receives the
    // current activity as its first argument.
    bridge.call("share", activity, ProjectManager::currentLanguage(), ProjectManager::appName,
                ProjectManager::androidStoreUrl);
}

void AndroidBridge::Quit() {
    platform::AndroidJavaClass helper(QUIT_HELPER_CLASS);
    // The helper is fetched through its static accessor rather than constructed.
    auto instance = helper.callStatic<platform::AndroidJavaObject>("Instance");
    instance.call("AN_Exit");
}

}  // namespace pomtik
