#pragma once
#include <chrono>
#include <functional>

namespace platform {

// Work finished on another thread (decoding, extraction) comes back to the app
// through this queue. The frame loop drains it once per frame, so handlers run
// on the main thread, at a frame boundary, in the order they were posted.
void postToMainThread(std::function<void()> task);

// Runs every task posted so far; tasks posted while draining wait for the
// next call. Called by the frame loop (and by tests that drive it by hand).
void drainMainThreadQueue();
// The same, but stops after the task that used up `budget`: the rest run
// first at the next call, in their order. On the real clock the frame loop
// drains this way, so that many pictures finishing together (a scene's art
// made on the worker, each turned into a texture here) are spread over a
// few frames instead of stalling one.
void drainMainThreadQueue(std::chrono::steady_clock::duration budget);

}  // namespace platform
