#pragma once
#include "platform/core/Component.h"

namespace pomtik {

// Controller of a stand-in scene: the back key follows the back table.
class StandInSceneController : public platform::ComponentOf<StandInSceneController> {
  public:
    void Update() override;
};

}  // namespace pomtik
