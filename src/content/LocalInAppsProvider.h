#pragma once
#include <memory>
#include <string>

#include "content/IInAppsProvider.h"

namespace pomtik {

// Reads the packaged catalog once per run, has it validated against the
// device and hands it to the playlist after every read or refresh. A missing
// or unreadable catalog is an empty one: video screens open with nothing to
// show, and the reason goes to the log once.
class LocalInAppsProvider : public IInAppsProvider {
  public:
    static LocalInAppsProvider& instance();

    std::string inAppsJsonPath = "ExternalAssets/ondrix_inapps_android";

    std::shared_ptr<CollectionList> collectionsList() override;
    // Validates again and registers again; never reads the catalog.
    void RefreshList() override;

  private:
    void ValidateAll();

    std::shared_ptr<CollectionList> collections_;
};

}  // namespace pomtik
