#pragma once
// The hand-over queues of the video pipeline, after ffplay's: packets from
// the demuxer to each decoder, decoded pictures from the video decoder to the
// main thread, and decoded sound from the audio decoder to the mixer's thread.
//
// Every item carries the serial of the stretch of playback it belongs to. A
// seek starts a new serial, so anything still in flight from before it is
// recognisably stale and is dropped by whoever meets it next, without having
// to stop and drain the threads that hold it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
}

namespace platform {

struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Compressed packets of one stream. An empty packet marks the end of the
// stream, so the decoder knows to drain.
class PacketQueue {
  public:
    struct Item {
        PacketPtr packet;  // empty: end of stream
        int serial = 0;
    };

    void put(PacketPtr packet) {
        {
            std::lock_guard lock(mutex_);
            bytes_ += packet ? packet->size : 0;
            items_.push_back({std::move(packet), serial_});
        }
        ready_.notify_one();
    }
    // Drops everything queued; later packets carry `serial`.
    void flush(int serial) {
        std::lock_guard lock(mutex_);
        items_.clear();
        bytes_ = 0;
        serial_ = serial;
    }
    // Waits for a packet; false once aborted.
    bool get(Item& out) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return aborted_ || !items_.empty(); });
        if (aborted_)
            return false;
        out = std::move(items_.front());
        items_.pop_front();
        bytes_ -= out.packet ? out.packet->size : 0;
        return true;
    }
    void abort() {
        {
            std::lock_guard lock(mutex_);
            aborted_ = true;
        }
        ready_.notify_all();
    }
    size_t count() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    std::int64_t bytes() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Item> items_;
    std::int64_t bytes_ = 0;
    int serial_ = 0;
    bool aborted_ = false;
};

// A decoded picture on its way to the screen, or the end of the stream.
struct VideoFrame {
    FramePtr frame;  // empty: the decoder reached the end of the stream
    double pts = 0;  // seconds from the start of the clip
    double duration = 0;
    int serial = 0;
    bool isEnd() const { return !frame; }
};

// A few decoded pictures ahead of the clock; the main thread takes them as
// they fall due. A decoder that finds the queue full rests until half of it
// has been taken and then decodes the rest in one go: waking for every single
// picture would keep the decoder's threads shuttling and its caches cold,
// which costs more than the decoding itself saves.
class FrameQueue {
  public:
    explicit FrameQueue(size_t capacity) : capacity_(capacity), resumeAt_(capacity / 2) {}

    // Waits for room; gives up (dropping the frame) once aborted or once the
    // frame's serial is no longer `current`.
    void push(VideoFrame frame, const std::atomic<int>& current) {
        std::unique_lock lock(mutex_);
        if (items_.size() >= capacity_) {
            waitingFor_ = resumeAt_;
            space_.wait(lock, [&] {
                return aborted_ || items_.size() <= resumeAt_ || frame.serial != current.load();
            });
            waitingFor_ = kNobodyWaiting;
        }
        if (aborted_ || frame.serial != current.load())
            return;
        items_.push_back(std::move(frame));
        lock.unlock();
        ready_.notify_all();
    }

    // The first item of `serial`, dropping older ones; null when none is queued.
    VideoFrame* front(int serial) {
        std::lock_guard lock(mutex_);
        bool dropped = false;
        while (!items_.empty() && items_.front().serial != serial) {
            items_.pop_front();
            dropped = true;
        }
        if (dropped && items_.size() <= waitingFor_)
            space_.notify_all();
        return items_.empty() ? nullptr : &items_.front();
    }
    VideoFrame pop() {
        std::unique_lock lock(mutex_);
        VideoFrame f = std::move(items_.front());
        items_.pop_front();
        const bool resume = items_.size() <= waitingFor_;
        lock.unlock();
        if (resume)
            space_.notify_all();
        return f;
    }
    // A new serial has begun: a push waiting for room with an older one gives up.
    void wake() {
        std::lock_guard lock(mutex_);
        space_.notify_all();
    }
    // Waits up to `timeout` for something to be queued.
    void waitForItem(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, timeout, [this] { return aborted_ || !items_.empty(); });
    }
    void abort() {
        {
            std::lock_guard lock(mutex_);
            aborted_ = true;
        }
        space_.notify_all();
        ready_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable space_;
    std::condition_variable ready_;
    static constexpr size_t kNobodyWaiting = 0;

    std::deque<VideoFrame> items_;
    size_t capacity_;
    size_t resumeAt_;
    // The size at which the decoder resting in push() may go on; nobody is
    // woken for a picture taken before that, since it would only check and
    // rest again.
    size_t waitingFor_ = kNobodyWaiting;
    bool aborted_ = false;
};

// Decoded sound in the mixer's format, bounded by bytes. The decoder waits
// while it is full; the mixer takes what it needs and never waits. As with
// pictures, a decoder that found the queue full rests until half of it has
// been mixed: waking it for each of the mixer's small takes would cost more
// in switches than its decoding.
class SampleQueue {
  public:
    struct Chunk {
        std::vector<std::uint8_t> data;
        size_t offset = 0;
        double pts = 0;  // seconds at data[0]
        int serial = 0;
    };

    explicit SampleQueue(size_t capacityBytes) : capacity_(capacityBytes) {}

    void push(Chunk chunk, const std::atomic<int>& current) {
        std::unique_lock lock(mutex_);
        // What was queued before a seek is never mixed: it goes now, or a
        // queue filled before the seek would keep the new sound out for as
        // long as the mixer takes nothing (a paused episode).
        if (chunk.serial == current.load())
            dropOtherThan(chunk.serial);
        const size_t resumeAt = bytes_ >= capacity_ ? resumeBytes() : capacity_ - 1;
        space_.wait(
            lock, [&] { return aborted_ || bytes_ <= resumeAt || chunk.serial != current.load(); });
        if (aborted_ || chunk.serial != current.load())
            return;
        bytes_ += chunk.data.size();
        items_.push_back(std::move(chunk));
    }

    // Hands queued chunks of `serial` to `take(chunk)` in order. `take`
    // advances the chunk's offset by what it used and returns whether it
    // wants more. Chunks of other serials and used-up chunks are dropped.
    template <class Take>
    void consume(int serial, Take take) {
        bool roomMade = false;
        {
            std::lock_guard lock(mutex_);
            const size_t before = bytes_;
            while (!items_.empty()) {
                Chunk& c = items_.front();
                bool more = true;
                if (c.serial == serial && c.offset < c.data.size()) {
                    more = take(c);
                    if (c.offset < c.data.size())
                        break;
                }
                bytes_ -= c.data.size();
                items_.pop_front();
                if (!more)
                    break;
            }
            roomMade = bytes_ < before && bytes_ <= resumeBytes();
        }
        if (roomMade)
            space_.notify_all();
    }

    // Bytes still to mix of `serial`.
    size_t bytesOf(int serial) const {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const Chunk& c : items_)
            if (c.serial == serial)
                n += c.data.size() - c.offset;
        return n;
    }

    // A new serial has begun: a push waiting for room with an older one gives up.
    void wake() {
        std::lock_guard lock(mutex_);
        space_.notify_all();
    }

    void abort() {
        {
            std::lock_guard lock(mutex_);
            aborted_ = true;
        }
        space_.notify_all();
    }

  private:
    size_t resumeBytes() const { return capacity_ / 2; }
    void dropOtherThan(int serial) {
        const size_t before = bytes_;
        std::erase_if(items_, [&](const Chunk& c) {
            if (c.serial == serial)
                return false;
            bytes_ -= c.data.size();
            return true;
        });
        if (bytes_ < before)
            space_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable space_;
    std::deque<Chunk> items_;
    size_t bytes_ = 0;
    size_t capacity_;
    bool aborted_ = false;
};

}  // namespace platform
