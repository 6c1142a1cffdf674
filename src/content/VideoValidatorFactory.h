/*
 * Gives callers the video validator by reference through its interface.
 */
#pragma once
#include "content/IVideoValidator.h"

namespace pomtik {

class VideoValidatorFactory {
  public:
    static IVideoValidator& GetVideoValidator();
};

}  // namespace pomtik
