#pragma once
#include <functional>

#include "platform/core/Component.h"
#include "videos/SelectionButtonAdapter.h"

namespace pomtik {

// The favourites group's button: it only switches its picture, silently, and
// shows no number.
class FavoriteSelectionButtonAdapter
    : public platform::ComponentOf<FavoriteSelectionButtonAdapter, SelectionButtonAdapter> {
  public:
    void init(int collectionIndex, bool startAsActive, VideosSceneManager* manager,
              std::function<void()> onClickAction) override;
};

}  // namespace pomtik
