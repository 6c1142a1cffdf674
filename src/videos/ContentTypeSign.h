#pragma once
#include <string>

#include "platform/core/Component.h"

namespace pomtik {

// One of the signs that name a content group; only the sign of the group on
// show stays.
class ContentTypeSign : public platform::ComponentOf<ContentTypeSign> {
  public:
    std::string group;

    void Start() override;
};

}  // namespace pomtik
