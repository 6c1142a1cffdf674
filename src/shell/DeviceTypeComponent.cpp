/*
 * Destroys the object at start when its deviceType disagrees with Navigator::IsTablet; a
 * deviceType outside the two values keeps it.
 */
#include "shell/DeviceTypeComponent.h"

#include "platform/core/Object.h"
#include "shell/Navigator.h"

namespace pomtik {

bool DeviceTypeComponent::isTablet() {
    return Navigator::IsTablet();
}

void DeviceTypeComponent::Start() {
    const bool tablet = isTablet();
    if ((deviceType == Smartphone && tablet) || (deviceType == Tablet && !tablet))
        platform::Object::Destroy(&object());
}

}  // namespace pomtik
