/*
 * Holds what init hands to a numbered button, so that a later press can ask the manager for the
 * right collection.
 */
#pragma once
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "videos/SelectionButtonAdapter.h"

namespace platform {
class Text;
}  // namespace platform

namespace pomtik {

// A numbered button: shows its collection when pressed, with a click.
class CollectionSelectionButtonAdapter
    : public platform::ComponentOf<CollectionSelectionButtonAdapter, SelectionButtonAdapter> {
  public:
    platform::Ref<platform::Text> text;
    bool startAsActive = false;
    int index = 0;
    // Not owned; while it is null a press loads no collection.
    VideosSceneManager* manager = nullptr;

    void init(int collectionIndex, bool startAsActive, VideosSceneManager* manager,
              std::function<void()> onClickAction) override;
    void SwithCollection() override;
    void Select() override;

  private:
    // Reports the flag stored by init, and false before that.
    bool startsSelected() const override { return startAsActive; }
};

}  // namespace pomtik
