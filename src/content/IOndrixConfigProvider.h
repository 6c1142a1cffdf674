#pragma once
#include <memory>

#include "content/OndrixConfig.h"

namespace pomtik {

class IOndrixConfigProvider {
  public:
    virtual ~IOndrixConfigProvider() = default;
    // None when the configuration could not be read.
    virtual std::shared_ptr<OndrixConfig> config() = 0;
};

}  // namespace pomtik
