/*
 * Declares a collection button that keeps two pictures and a callback.
 */
#pragma once
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "videos/ICollectionButton.h"

namespace platform {
class Image;
}

namespace pomtik {

// The favourites group's button: it only switches its picture, silently, and
// shows no number.
class FavoriteSelectionButtonAdapter : public platform::ComponentOf<FavoriteSelectionButtonAdapter>,
                                       public ICollectionButton {
  public:
    std::string activeSprite;
    platform::Ref<platform::Image> buttonImage;
    // Read from the image in Start, which must happen before activeSprite is first shown.
    std::string unselectedSprite;
    // Run on each press; while it is empty a press does nothing.
    std::function<void()> onClickAction;

    void init(int collectionIndex, bool startAsActive, VideosSceneManager* manager,
              std::function<void()> onClickAction) override;
    void Start() override;
    void SwithCollection() override;
    void Unselect() override;
    void Select() override;
};

}  // namespace pomtik
