#pragma once
#include "localisation/TranslatablePicture.h"
#include "platform/ui/Image.h"

namespace pomtik {

// An interface picture that follows the current language.
class TranslatableImage : public TranslatablePicture<TranslatableImage, platform::Image> {};

}  // namespace pomtik
