/*
 * Decides when the scene starts whether an object belongs on the running system, and destroys it
 * if not.
 */
#include "shell/PlatformDependentComponent.h"

#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/device/Device.h"

namespace pomtik {

PlatformDependentComponent::PlatformEnum PlatformDependentComponent::testPlatform =
    PlatformDependentComponent::Android;
static const platform::ResetStep androidUnderTest([] {
    PlatformDependentComponent::testPlatform = PlatformDependentComponent::Android;
});

bool PlatformDependentComponent::keepsObjectOn(platform::RuntimePlatform running) const {
    if (running == platform::RuntimePlatform::Android)
        return platfom == Android;
    if (running == platform::RuntimePlatform::IPhonePlayer)
        return platfom == iOS;
    // Neither mobile system is running, so testPlatform decides: with iOS there, an object marked
    // Android goes.
    if (testPlatform == Android || testPlatform == iOS)
        return platfom == testPlatform;
    // A testPlatform of 2 would match no object's mark, so everything stays.
    return true;
}

void PlatformDependentComponent::Start() {
    if (!keepsObjectOn(platform::Device::instance().platform()))
        platform::Object::Destroy(&object());
}

}  // namespace pomtik
