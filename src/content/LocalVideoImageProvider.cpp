/*
 * Finds a thumbnail's file, decodes it and shares the texture among those who ask. A request made
 * for later puts a Decoding in onTheirWay_ and queues it for the worker; the result is posted to
 * the main thread, where Finish makes the texture, records it in decoded_ and runs the callbacks.
 * An immediate request for the same key joins that job instead of starting another. The worker
 * touches only the Decoding, never the two maps, which have no lock and belong to the main thread.
 */
#include "content/LocalVideoImageProvider.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "content/VideoFactory.h"
#include "platform/core/MainThread.h"
#include "platform/core/Services.h"
#include "platform/io/BackgroundWork.h"
#include "platform/io/Resources.h"
#include "platform/render/ArtCache.h"

namespace pomtik {

// One thumbnail on its way. Whoever starts on it first decodes it: the
// picture worker, or the main thread when it cannot wait; the other finds
// it taken (the worker then does nothing) or waits for it (the main thread).
struct LocalVideoImageProvider::Decoding {
    enum State { Queued, Running, Done, Taken };
    // Goes from Queued to Running to Done on the worker, or from Queued to Taken on the main
    // thread; the exchange out of Queued succeeds for one side only, and that side decodes.
    std::atomic<int> state{Queued};
    std::mutex mutex;
    std::condition_variable decoded;
    platform::DecodedPicture picture;  // once Done or Taken
    // Main thread only.
    bool finished = false;
    std::vector<TextureCallback> waiting;
};

LocalVideoImageProvider& LocalVideoImageProvider::instance() {
    return platform::service<LocalVideoImageProvider>();
}

IVideoImageProvider& VideoFactory::GetImageProvider() {
    return LocalVideoImageProvider::instance();
}

std::optional<std::string> LocalVideoImageProvider::PathOf(const std::string& address) const {
    return platform::Resources::picturePath(std::string(directoryPath) + imagePrefix + address);
}

platform::TexturePtr LocalVideoImageProvider::ReadyTexture(const std::string& address, Size size) {
    const auto path = PathOf(address);
    if (!path)
        return nullptr;
    if (path->ends_with(".svg"))
        return platform::TextureLoader::cachedSvg(*path, 0, 0);
    // Using find adds no entry for a key never made; lock gives null once the last holder has let
    // the texture go, and ProvideTexture then decodes the file again.
    const auto it = decoded_.find({*path, size});
    return it == decoded_.end() ? nullptr : it->second.lock();
}

platform::TexturePtr LocalVideoImageProvider::ProvideTexture(const std::string& address) {
    return ProvideTexture(address, Size{});
}

platform::TexturePtr LocalVideoImageProvider::ProvideTexture(const std::string& address,
                                                             Size size) {
    const auto path = PathOf(address);
    if (!path)
        return nullptr;
    // Drawings are made at their own size; a tile cuts them to its shape.
    if (path->ends_with(".svg"))
        return platform::TextureLoader::loadSvg(*path, 0, 0);
    if (auto hit = ReadyTexture(address, size))
        return hit;
    const Key key{*path, size};
    const auto found = onTheirWay_.find(key);
    if (found == onTheirWay_.end()) {
        auto texture = platform::TextureLoader::adoptDecoded(
            platform::TextureLoader::decodeFile(*path, size.width, size.height), *path);
        decoded_[key] = texture;
        return texture;
    }
    // A copy, because Finish erases the map entry and the job must outlive it.
    const std::shared_ptr<Decoding> job = found->second;
    int queued = Decoding::Queued;
    if (job->state.compare_exchange_strong(queued, Decoding::Taken)) {
        job->picture = platform::TextureLoader::decodeFile(*path, size.width, size.height);
    } else {
        std::unique_lock lock(job->mutex);
        // Returns at once if the worker is done but its posted task has not run yet; Finish below
        // then removes the entry, and that task finds nothing to do.
        job->decoded.wait(lock, [&] { return job->state.load() == Decoding::Done; });
    }
    return Finish(key, job);
}

void LocalVideoImageProvider::ProvideTextureLater(const std::string& address, Size size,
                                                  TextureCallback done) {
    const auto path = PathOf(address);
    if (!path) {
        done(nullptr);
        return;
    }
    if (path->ends_with(".svg")) {
        platform::ArtCache::getLater(*path, 0, 0, std::move(done));
        return;
    }
    if (auto hit = ReadyTexture(address, size)) {
        done(std::move(hit));
        return;
    }
    const Key key{*path, size};
    // One key gets one job: later requests only add their callback, so three tiles asking for the
    // same file and size while it is on its way cost one decode and get three callbacks.
    auto [found, first] = onTheirWay_.try_emplace(key);
    if (first)
        found->second = std::make_shared<Decoding>();
    const std::shared_ptr<Decoding> job = found->second;
    job->waiting.push_back(std::move(done));
    if (!first)
        return;
    platform::queueBackgroundWork(
        [job, key] {
            int queued = Decoding::Queued;
            if (!job->state.compare_exchange_strong(queued, Decoding::Running))
                return;  // the main thread took it over
            platform::DecodedPicture picture =
                platform::TextureLoader::decodeFile(key.first, key.second.width, key.second.height);
            {
                std::lock_guard lock(job->mutex);
                job->picture = std::move(picture);
                // Set under the mutex, so a waiter cannot miss the change between testing the
                // state and going to sleep.
                job->state = Decoding::Done;
            }
            job->decoded.notify_all();
            // The provider may have been put back since (tests): only the
            // one that asked finishes it.
            platform::postToMainThread([job, key] {
                LocalVideoImageProvider& provider = LocalVideoImageProvider::instance();
                if (const auto it = provider.onTheirWay_.find(key);
                    it != provider.onTheirWay_.end() && it->second == job)
                    provider.Finish(key, job);
            });
        },
        platform::WorkLane::Pictures);
}

platform::TexturePtr LocalVideoImageProvider::Finish(const Key& key,
                                                     const std::shared_ptr<Decoding>& job) {
    if (job->finished)
        return decoded_[key].lock();
    job->finished = true;
    // Erased before the callbacks run, so a new request cannot add itself to a job that has
    // already finished.
    onTheirWay_.erase(key);
    platform::TexturePtr texture =
        platform::TextureLoader::adoptDecoded(std::move(job->picture), key.first);
    // Held weakly: the local texture keeps it alive through the callbacks, and after that its
    // holders do.
    decoded_[key] = texture;
    // Taken out first: a callback may ask for the thumbnail again.
    std::vector<TextureCallback> waiting = std::move(job->waiting);
    for (auto& done : waiting)
        done(texture);
    return texture;
}

}  // namespace pomtik
