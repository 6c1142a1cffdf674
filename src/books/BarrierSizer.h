#pragma once
#include "platform/core/Component.h"

namespace pomtik {

// Puts its object at the left or right edge of the main camera's view, as
// wide as the screen makes it, around a fixed centre; done once, when the
// object starts.
class BarrierSizer : public platform::ComponentOf<BarrierSizer> {
  public:
    // The world x the two edges lie either side of.
    static constexpr float CENTRE_X = 10;

    bool isLeft = false;

    void Start() override;
};

}  // namespace pomtik
