#pragma once
#include <string>
#include <vector>

namespace platform {

class AndroidJavaObject;

// The Java VM behind AndroidJavaClass and AndroidJavaObject. On Android it is
// the VM SDL runs in. A desktop run has none unless one is started, so the app
// runs without Java installed; every bridge call then fails the way it fails
// on a device without the plugins: one log line and an empty result.
class AndroidBridgeRuntime {
  public:
    // Loads libjvm at run time ($JAVA_HOME first, then the system's JVMs) and
    // starts one VM for the process with `classPath`. A process has at most one
    // VM: a second call keeps the first VM and its class path. Returns whether a
    // VM is running afterwards.
    static bool startDesktopJvm(const std::string& classPath,
                                const std::vector<std::string>& options = {});

    static bool isRunning();

    // The running activity on Android; a null object (and a log line) elsewhere.
    static AndroidJavaObject currentActivity();
};

}  // namespace platform
