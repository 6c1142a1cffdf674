#pragma once

#include "content/IBundleDownloader.h"

namespace pomtik {

using IBookDownloader = IBundleDownloader;

}  // namespace pomtik
