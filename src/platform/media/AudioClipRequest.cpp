#include "platform/media/AudioClipRequest.h"

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/core/MainThread.h"
#include "platform/media/Audio.h"

namespace platform {
namespace {

// One thread decodes requested clips in order. Narration is requested a page
// or two ahead, so one thread keeps up and never competes with the frame.
class DecodeWorker {
  public:
    static DecodeWorker& instance() {
        static DecodeWorker worker;
        return worker;
    }

    void queue(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    ~DecodeWorker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            jobs_.clear();
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

  private:
    DecodeWorker() : thread_([this] { run(); }) {}

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                // SDL frees a thread's error text itself only in threads it
                // started; a clip that failed to decode here left one.
                SDL_TLSCleanup();
                return;
            }
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

constexpr std::string_view kFileScheme = "file://";

}  // namespace

std::shared_ptr<AudioClipRequest> AudioClipRequest::GetAudioClip(const std::string& url) {
    auto request = std::make_shared<AudioClipRequest>(url);
    std::weak_ptr<AudioClipRequest> weak = request;
    if (!url.starts_with(kFileScheme)) {
        postToMainThread([weak, url] {
            if (auto r = weak.lock())
                r->finish(nullptr, "cannot load " + url + ": only file:// addresses are read");
        });
        return request;
    }
    // The device fixes the format clips decode into; it must be open before
    // the worker decodes.
    Audio::ensureOpen();
    std::string path = url.substr(kFileScheme.size());
    DecodeWorker::instance().queue([weak, path] {
        std::string error;
        AudioClipPtr clip = AudioClip::loadFile(path, &error);
        postToMainThread([weak, clip = std::move(clip), error = std::move(error)]() mutable {
            if (auto r = weak.lock())
                r->finish(std::move(clip), std::move(error));
        });
    });
    return request;
}

void AudioClipRequest::finish(AudioClipPtr clip, std::string error) {
    done_ = true;
    clip_ = std::move(clip);
    networkError_ = !clip_;
    error_ = clip_ ? std::string() : std::move(error);
    if (clip_)
        finished_.complete(clip_);
    else
        finished_.complete(Error{ErrorKind::Io, error_});
}

}  // namespace platform
