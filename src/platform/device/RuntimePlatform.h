#pragma once

namespace platform {

// The operating system the app is running on. Scene objects meant for one
// mobile system remove themselves on the other; desktop builds are neither.
enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    LinuxPlayer,
    WindowsPlayer,
    OSXPlayer,
};

}  // namespace platform
