#pragma once
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "videos/ICollectionButton.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace pomtik {

// A numbered button: shows its collection when pressed.
class CollectionSelectionButtonAdapter
    : public platform::ComponentOf<CollectionSelectionButtonAdapter>,
      public ICollectionButton {
  public:
    platform::Ref<platform::Text> text;
    std::string activeSprite;
    // Taken from the button's own object when it starts.
    platform::Ref<platform::Image> buttonImage;
    std::string unselectedSprite;
    bool startAsActive = false;
    int index = 0;
    VideosSceneManager* manager = nullptr;
    std::function<void()> onClickAction;

    void init(int collectionIndex, bool startAsActive, VideosSceneManager* manager,
              std::function<void()> onClickAction) override;
    void Start() override;
    void SwithCollection() override;
    void Unselect() override;
    void Select() override;
};

}  // namespace pomtik
