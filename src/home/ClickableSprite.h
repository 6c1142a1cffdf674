#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace platform {
class Object;
class SpriteRenderer;
}  // namespace platform

namespace pomtik {

// Makes a sprite of the world answer taps like a button. The object needs a
// collider for the taps to find it.
class ClickableSprite : public platform::ComponentOf<ClickableSprite>,
                        public platform::IPointerClickHandler {
  public:
    ClickableSprite() { addTraits(kPointerTarget); }

    // Art shown once clicked; empty keeps the sprite as it is.
    std::string selectedSprite;
    std::vector<platform::Ref<platform::Object>> pressedVanishObjects;
    platform::Event<> onClick;
    bool isEnabled = true;
    platform::Ref<platform::SpriteRenderer> renderer;

    void Start() override;
    void OnPointerClick(const platform::PointerEventData& eventData) override;
    void FireClick();
};

}  // namespace pomtik
