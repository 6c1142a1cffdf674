#pragma once
#include "platform/core/Component.h"
#include "platform/device/RuntimePlatform.h"

namespace pomtik {

// Removes its object when the app runs on the other mobile system, so one
// scene can carry the pieces of both. On a desktop the scene is shown as it
// would be on `testPlatform`.
class PlatformDependentComponent : public platform::ComponentOf<PlatformDependentComponent> {
  public:
    // Stored by number in scenes; a value outside the two keeps every object
    // when it is the test platform.
    enum PlatformEnum : int { Android = 0, iOS = 1 };

    PlatformEnum platfom = Android;
    static PlatformEnum testPlatform;

    void Start() override;

    // Whether the object stays when the app runs on `running`.
    bool keepsObjectOn(platform::RuntimePlatform running) const;
};

}  // namespace pomtik
