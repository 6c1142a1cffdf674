#include "shell/IntroSceneManager.h"

#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/device/Device.h"
#include "shell/LocalStorageManager.h"
#include "shell/Navigator.h"

namespace pomtik {

platform::Ref<IntroSceneManager> IntroSceneManager::mInstance;

IntroSceneManager& IntroSceneManager::Instance() {
    if (!mInstance)
        mInstance =
            platform::Object::create("IntroSceneManager")->addComponent<IntroSceneManager>();
    return *mInstance;
}

void IntroSceneManager::Start() {
    mInstance = this;
}

void IntroSceneManager::Update() {
    Navigator::HandleBack(&Navigator::NavigateBack);
}

void IntroSceneManager::OnIntroAnimationEnd() {
    Navigator::NavigateWithTransition(Navigator::Scenes::HOME_SCENE);
}

void CharacterAnimationEvents::OnIntroAnimationEnd() {
    if (auto* camera = cameraAnimator.get())
        camera->SetTrigger(IntroAnimatorConstants::TRIGGER_ZOOM_IN);
}

void CameraAnimationEvents::OnCameraAnimationEnd() {
    IntroSceneManager::Instance().OnIntroAnimationEnd();
}

void SplashAnimationEvents::OnAnimationEnd() {
    Navigator::Navigate(Navigator::Scenes::INTRO_SCENE);
}

void SplashSceneManager::Start() {
    platform::Device::instance().setSleepTimeout(platform::Device::NeverSleep);
    LocalStorageManager::writeDefaults();
}

void BackController::OnClickBack() {
    Navigator::NavigateBack();
}

}  // namespace pomtik
