/*
 * Polls the back key on each update and leaves for the home scene once OnIntroAnimationEnd is
 * called.
 */
#include "shell/IntroSceneManager.h"

#include "platform/core/Object.h"
#include "shell/Navigator.h"

namespace pomtik {

platform::Ref<IntroSceneManager> IntroSceneManager::mInstance;

IntroSceneManager& IntroSceneManager::Instance() {
    // Only an unset reference creates a host object; a component that has already run Start is
    // used as it is.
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

}  // namespace pomtik
