/*
 * Gives callers the configuration provider by reference through its interface.
 */
#pragma once
#include "content/IOndrixConfigProvider.h"

namespace pomtik {

class OndrixConfigFactory {
  public:
    static IOndrixConfigProvider& GetConfigProvider();
};

}  // namespace pomtik
