/*
 * Gives callers the catalog through its interface, without naming the implementing class.
 */
#pragma once
#include "content/IInAppsProvider.h"

namespace pomtik {

class InAppsFactory {
  public:
    static IInAppsProvider& GetInappsProvider();
};

}  // namespace pomtik
