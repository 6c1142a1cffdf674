#pragma once
#include "platform/core/Component.h"

namespace pomtik {

// For on-screen back controls in any scene; bound to a button's click.
class BackController : public platform::ComponentOf<BackController> {
  public:
    void OnClickBack();
};

}  // namespace pomtik
