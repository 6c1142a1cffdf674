#pragma once
#include <memory>

#include "content/Collection.h"

namespace pomtik {

class IInAppsProvider {
  public:
    virtual ~IInAppsProvider() = default;
    // The whole catalog, read on first use; the same list object every time.
    virtual std::shared_ptr<CollectionList> collectionsList() = 0;
    virtual void RefreshList() = 0;
};

}  // namespace pomtik
