#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "shell/ISceneManager.h"

namespace platform {
class Animator;
}

namespace pomtik {

// The library: the bookshelf with one tile per story. It opens with its
// transition, goes home on the back key or the home control, closes before
// the reader opens and shows the panels the tiles ask for.
class LibrarySceneManager : public platform::ComponentOf<LibrarySceneManager>,
                            public ISceneManager {
  public:
    // The controller of the open library; a bare one when none is open.
    static LibrarySceneManager& instance();

    platform::Ref<platform::Object> connectionError;
    platform::Ref<platform::Object> serverError;
    platform::Ref<platform::Object> storageError;
    platform::Ref<platform::Animator> barrierAnimator;

    // Held by dialogs opened over the library; the library itself never reads it.
    bool navigationLocked() const override { return navigationLocked_; }
    void setNavigationLocked(bool locked) override { navigationLocked_ = locked; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void NavigateHome();
    void OpenBookScene(const std::string& scene);
    void DisplayConnectionError();
    void DisplayServerError();
    void DisplayStorageError();

    platform::Routine StartSceneAfterBreak(std::string scene);

  private:
    void RemoveIncompleteBooks();
    static void show(const platform::Ref<platform::Object>& panel);

    bool navigationLocked_ = false;
};

}  // namespace pomtik
