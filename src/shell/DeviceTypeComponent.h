#pragma once
#include "platform/core/Component.h"

namespace pomtik {

// Removes its object on the other screen shape, by the same rule that picks
// the phone or tablet variant of a scene.
class DeviceTypeComponent : public platform::ComponentOf<DeviceTypeComponent> {
  public:
    enum DeviceEnum : int { Tablet = 0, Smartphone = 1 };

    DeviceEnum deviceType = Tablet;

    static bool isTablet();

    void Start() override;
};

}  // namespace pomtik
