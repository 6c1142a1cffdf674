#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "platform/media/MediaQueues.h"

using platform::SampleQueue;

namespace {

SampleQueue::Chunk chunkOf(size_t bytes, int serial) {
    SampleQueue::Chunk c;
    c.data.assign(bytes, 1);
    c.serial = serial;
    return c;
}

// A queue filled before a seek, with nothing mixed since (the sound paused,
// or a mixer not yet started): the sound from the sought point still gets
// in, and only it is left to mix.
TEST(SampleQueueTest, SoundFromASeekGetsPastAQueueFilledBeforeIt) {
    SampleQueue queue(4096);
    std::atomic<int> current{1};
    for (int i = 0; i < 4; ++i)
        queue.push(chunkOf(1024, 1), current);
    ASSERT_EQ(queue.bytesOf(1), 4096u);

    current = 2;
    queue.wake();
    auto pushed = std::async(std::launch::async, [&] { queue.push(chunkOf(1024, 2), current); });
    if (pushed.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        queue.abort();  // lets the push go, so the test ends
        FAIL() << "the new sound waits behind sound that will never be mixed";
    }
    EXPECT_EQ(queue.bytesOf(2), 1024u);
    EXPECT_EQ(queue.bytesOf(1), 0u);
}

}  // namespace
