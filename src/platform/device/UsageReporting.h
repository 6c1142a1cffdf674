#pragma once

namespace platform {

// The usage-reporting switches the app turns off before its first scene.
// Nothing in this platform layer collects, stores or sends usage data, device
// statistics or performance reports: the switches only record the app's choice
// so that a run can show it, and so that a reporting facility added later has
// to honour them. The defaults are what an engine ships with.
struct UsageReporting {
    bool analyticsInitializeOnStartup = true;
    bool analyticsEnabled = true;
    bool deviceStatsEnabled = true;
    bool limitUserTracking = false;
    bool performanceReportingEnabled = true;
};

}  // namespace platform
