#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/DeviceSettings.h"
#include "platform/device/NetworkReachability.h"
#include "platform/device/RuntimePlatform.h"
#include "platform/device/UsageReporting.h"

namespace platform {

// The device as the app asks about it: facts of the machine (language,
// platform, network, free space) and the few things the app asks of it
// (open a page, quit, keep the screen on). A command-line override in the
// settings always wins over what the machine says.
class Device {
  public:
    static constexpr int NeverSleep = -1;     // keep the screen on
    static constexpr int SystemSetting = -2;  // the device's own sleep timeout

    explicit Device(DeviceSettings settings = {});

    // The process-wide device, made on first use with default settings; the
    // runner configures it from the command line before the first frame.
    static Device& instance();

    // New settings; forgets the quit request and the opened addresses.
    void configure(DeviceSettings settings);
    const DeviceSettings& settings() const { return settings_; }

    // "pt_BR" or "pt" (language, then country when the system gives one);
    // empty when the system names no language.
    std::string systemLanguage() const;
    RuntimePlatform platform() const;
    NetworkReachability internetReachability() const;
    // Whole megabytes free for the app on the data folder's file system.
    std::int64_t freeMegabytes() const;

    // Shows an http or https address in the browser; anything else is refused
    // with a log line. Headless runs record the address instead of opening it.
    bool openURL(std::string_view address);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    // The frame loop ends the run after the frame in which quit was asked.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // NeverSleep keeps the screen on; SystemSetting (or any other value, which
    // no desktop can honour as a timeout) gives the decision back to the system.
    void setSleepTimeout(int value);
    int sleepTimeout() const { return sleepTimeout_; }

    UsageReporting& usageReporting() { return usageReporting_; }
    const UsageReporting& usageReporting() const { return usageReporting_; }

  private:
    DeviceSettings settings_;
    std::vector<std::string> openedURLs_;
    bool quitRequested_ = false;
    int sleepTimeout_ = SystemSetting;
    UsageReporting usageReporting_;
};

// True for an absolute http or https address with a host; the only addresses
// the app hands to the browser.
bool isWebAddress(std::string_view address);

}  // namespace platform
