/*
 * Gives pointer taps and direct FireClick calls one path, which isEnabled can switch off as a
 * whole.
 */
#include "home/ClickableSprite.h"

#include "platform/core/Object.h"
#include "platform/render/SpriteRenderer.h"

namespace pomtik {

void ClickableSprite::Start() {
    renderer = object().getComponent<platform::SpriteRenderer>();
}

void ClickableSprite::OnPointerClick(const platform::PointerEventData&) {
    FireClick();
}

void ClickableSprite::FireClick() {
    if (!isEnabled)
        return;
    for (auto& vanishing : pressedVanishObjects)
        if (vanishing)
            vanishing->setActive(false);
    if (!selectedSprite.empty() && renderer)
        renderer->setArt(selectedSprite);
    // Raised last, so listeners find the objects hidden and the art changed.
    onClick.raise();
}

}  // namespace pomtik
