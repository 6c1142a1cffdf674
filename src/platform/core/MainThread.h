#pragma once
#include <functional>

namespace platform {

// Work finished on another thread (decoding, extraction) comes back to the app
// through this queue. The frame loop drains it once per frame, so handlers run
// on the main thread, at a frame boundary, in the order they were posted.
void postToMainThread(std::function<void()> task);

// Runs every task posted so far; tasks posted while draining wait for the
// next call. Called by the frame loop (and by tests that drive it by hand).
void drainMainThreadQueue();

}  // namespace platform
