#pragma once
#include "localisation/TranslatablePicture.h"
#include "platform/render/SpriteRenderer.h"

namespace pomtik {

// A picture in the 2D world that follows the current language.
class TranslatableSprite
    : public TranslatablePicture<TranslatableSprite, platform::SpriteRenderer> {};

}  // namespace pomtik
