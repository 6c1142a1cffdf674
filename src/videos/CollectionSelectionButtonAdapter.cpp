#include "videos/CollectionSelectionButtonAdapter.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"
#include "shell/SoundManager.h"
#include "videos/VideosSceneManager.h"

namespace pomtik {

void CollectionSelectionButtonAdapter::init(int collectionIndex, bool active,
                                            VideosSceneManager* sceneManager,
                                            std::function<void()> onClick) {
    if (text)
        text->text = std::to_string(collectionIndex);
    // Named after its number, so each button can be told apart from outside.
    object().name = "CollectionButton" + std::to_string(collectionIndex);
    index = collectionIndex;
    // Only recorded here; Start reads it, so init has to run first for the button to open marked.
    startAsActive = active;
    manager = sceneManager;
    onClickAction = std::move(onClick);
}

void CollectionSelectionButtonAdapter::SwithCollection() {
    platform::logNotice("Collection index = " + std::to_string(index));
    SelectionButtonAdapter::SwithCollection();
    // The manager is the scene's own controller, which outlives its buttons.
    if (manager)
        manager->LoadCollection(index, VideosSceneManager::currentGroup);
}

void CollectionSelectionButtonAdapter::Select() {
    SelectionButtonAdapter::Select();
    SoundManager::instance().PlayClickSound();
}

}  // namespace pomtik
