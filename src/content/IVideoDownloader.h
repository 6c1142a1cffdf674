#pragma once

#include "content/IBundleDownloader.h"

namespace pomtik {

using IVideoDownloader = IBundleDownloader;

}  // namespace pomtik
