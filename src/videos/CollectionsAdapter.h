#pragma once
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "videos/ICollectionButton.h"

namespace pomtik {

// The row of numbered buttons, one per collection of the group on show,
// from the highest number down; the highest starts selected, as the scene
// opens on it.
class CollectionsAdapter : public platform::ComponentOf<CollectionsAdapter> {
  public:
    // Makes one button in the given holder; set by the scene.
    using ButtonTemplate = std::function<ICollectionButton*(platform::Object* holder)>;
    ButtonTemplate buttonTemplate;
    // The favourites group has a single collection, so no button is ever made from it.
    ButtonTemplate favoriteButtonTemplate;
    platform::Ref<platform::Object> collectionsButtonsHolder;

    // The buttons of the last init; they live in the holder, which lives as
    // long as this adapter's scene.
    std::vector<ICollectionButton*> buttonsList;

    void init(int collectionsCount, VideosSceneManager* manager);

  private:
    void SelectOnly(ICollectionButton* button);
};

}  // namespace pomtik
