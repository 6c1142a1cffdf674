#pragma once
#include <functional>

namespace pomtik {

class VideosSceneManager;

// A button of the row that switches between the collections of a group.
class ICollectionButton {
  public:
    virtual ~ICollectionButton() = default;
    virtual void init(int collectionIndex, bool startAsActive, VideosSceneManager* manager,
                      std::function<void()> onClickAction) = 0;
    // Bound in the scene to the button's click.
    virtual void SwithCollection() = 0;
    virtual void Unselect() = 0;
    virtual void Select() = 0;
};

}  // namespace pomtik
