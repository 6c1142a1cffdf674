#pragma once

namespace platform {

// Sets how the C library's allocator keeps the app's large blocks: once, at
// start-up, before the first picture is made. The benchmarks that run the
// app's work in their own process call it too, so they measure it as the
// app runs it.
void handLargeBlocksBack();

}  // namespace platform
