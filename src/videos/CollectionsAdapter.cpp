/*
 * Builds the numbered buttons and gives each a callback that leaves it as the row's one selected
 * button.
 */
#include "videos/CollectionsAdapter.h"

#include "platform/core/Object.h"

namespace pomtik {

void CollectionsAdapter::init(int collectionsCount, VideosSceneManager* manager) {
    // A single collection needs no switch.
    if (collectionsCount == 1)
        return;
    buttonsList.clear();
    if (!buttonTemplate || !collectionsButtonsHolder)
        return;
    // With three collections this makes 3, 2, 1 and button 3 starts active; zero makes none.
    for (int b = collectionsCount; b >= 1; --b) {
        ICollectionButton* button = buttonTemplate(collectionsButtonsHolder.get());
        if (!button)
            continue;
        platform::Ref<CollectionsAdapter> self = this;
        auto onClick = [self, button] {
            if (CollectionsAdapter* adapter = self.get())
                adapter->SelectOnly(button);
        };
        button->init(b, b == collectionsCount, manager, onClick);
        buttonsList.push_back(button);
    }
}

void CollectionsAdapter::SelectOnly(ICollectionButton* button) {
    // The pressed button is in this list too, so it must be selected last.
    for (ICollectionButton* other : buttonsList)
        other->Unselect();
    button->Select();
}

}  // namespace pomtik
