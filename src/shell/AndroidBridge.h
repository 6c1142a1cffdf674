#pragma once

namespace pomtik {

// The app's two uses of Android code: sharing through the maker's plugin and
// ending the activity through the quit plugin. Outside Android (or without
// the plugins) the bridge logs the failed call and nothing else happens.
class AndroidBridge {
  public:
    static void Share();
    static void Quit();

    // The plugins' classes, fully qualified: the JNI bridge finds a class
    // only by its package and name.
    static constexpr const char* SHARE_CLASS = "com.ondrix.share.Bridge";
    static constexpr const char* QUIT_HELPER_CLASS = "AN_QuitHelper";
};

}  // namespace pomtik
