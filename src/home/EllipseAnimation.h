#pragma once
#include <cstdint>

#include "localisation/Strings.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class Text;
}

namespace pomtik {

// A waiting message: the text, then the text with one, two and three dots,
// and round again. The translation is looked up at every step, so a change
// of language shows at the next one.
class EllipseAnimation : public platform::ComponentOf<EllipseAnimation> {
  public:
    float animationInterval = 0.5f;
    Strings::StringEnum text = Strings::StringEnum::loading;
    platform::Ref<platform::Text> subtitleText;
    int32_t dotsCount = 0;

    void Start() override;

  private:
    platform::Routine Animate();
    void Step();
};

}  // namespace pomtik
