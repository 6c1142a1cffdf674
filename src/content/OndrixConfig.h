#pragma once
#include <string>
#include <vector>

namespace pomtik {

// The app's packaged configuration. Only partnerURL and androidStoreURL are
// used by the app; the rest is carried for the outside services it names.
class OndrixConfig {
  public:
    std::string moreAppsURLPrefix;
    std::string flurryID;
    std::string adjustAppToken;
    std::string adjustEventToken;
    std::string partnerURL;
    bool hasIntro = false;
    std::string androidStoreURL;
    std::string iosStoreURL;
    std::string admobID;
    std::string admobAppID;
    bool useAdmob = false;
    std::string inLocoMediaAppID;
    // A secret of an outside service: it comes from the deployment's settings,
    // never from the packaged file, and is never logged or shown.
    std::string inLocoMediaAppSecret;
    std::string chromecastID;
    std::vector<std::string> availableLanguages;
    std::string adColonyAppId;
    std::string iadColonyZoneIdd;
};

}  // namespace pomtik
