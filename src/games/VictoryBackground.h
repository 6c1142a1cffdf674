#pragma once
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class AudioSource;
class Image;
}  // namespace platform

namespace pomtik {

// The panel that celebrates a finished picture, in a new colour each time.
class VictoryBackground : public platform::ComponentOf<VictoryBackground> {
  public:
    platform::Ref<platform::Image> backgorundColorImage;
    std::vector<platform::Color> backgroundColors;
    platform::Ref<platform::AudioSource> audioSource;

    // Shows the panel, then runs `onFinish` on the panel, so that hiding the
    // panel stops it.
    platform::Routine ShowVictoryBackground(std::function<platform::Routine()> onFinish);
    void HidePanel();

    void OnEnable() override;

  private:
    void PlayIfMusicOn();
    bool activatedBefore_ = false;
};

}  // namespace pomtik
