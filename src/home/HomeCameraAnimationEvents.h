#pragma once
#include "platform/core/Component.h"

namespace pomtik {

// On the home camera: each glide towards a place ends in one of these.
class HomeCameraAnimationEvents : public platform::ComponentOf<HomeCameraAnimationEvents> {
  public:
    void StartPlaylistSceneAfterAnimation();
    void StartLibraryAfterAnimation();
    void StartBeeGameAfterAnimation();
    void StartPuzzleGameAfterAnimation();
};

}  // namespace pomtik
