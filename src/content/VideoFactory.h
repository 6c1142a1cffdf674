/*
 * Gives callers the video image provider by reference through its interface.
 */
#pragma once
#include "content/IVideoImageProvider.h"

namespace pomtik {

class VideoFactory {
  public:
    static IVideoImageProvider& GetImageProvider();
};

}  // namespace pomtik
