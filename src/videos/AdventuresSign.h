#pragma once
#include "platform/core/Component.h"

namespace pomtik {

// A control of a scene that makes the next videos scene open on the adventures.
class AdventuresSign : public platform::ComponentOf<AdventuresSign> {
  public:
    void SetAdventures();
};

}  // namespace pomtik
