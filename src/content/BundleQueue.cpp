/*
 * Keeps bundle requests in order and runs them one at a time. StartNext copies the head's
 * callbacks into the current ones and starts DownloadFile, which awaits the transfer, drops the
 * head and calls the finish or error callback. The head stays queued during the transfer, which is
 * how Rebind recognises the running request and MayRemove refuses its files.
 */
#include "content/BundleQueue.h"

#include <functional>
#include <memory>

#include "platform/core/Object.h"

namespace pomtik {

bool BundleQueue::IsInDownloadQueue(const std::string& bundle) const {
    if (!downloadQueue)
        return false;
    for (const auto& [key, download] : *downloadQueue) {
        if (key == bundle)
            return true;
    }
    return false;
}

void BundleQueue::Enqueue(Download download) {
    if (!downloadQueue)
        downloadQueue.emplace();
    std::string key = download.bundle;
    downloadQueue->emplace_back(std::move(key), std::move(download));
}

bool BundleQueue::Rebind(const std::string& bundle, ProgressCallback onProgress,
                         DownloadCallback onFinish, DownloadCallback onError,
                         DownloadCallback onCancel) {
    if (!downloadQueue)
        return false;
    for (auto& [key, download] : *downloadQueue) {
        if (key != bundle)
            continue;
        // Copied rather than moved, as the head's callbacks are needed again below for the current
        // ones. A request further back needs only its entry changed, since StartNext copies from
        // there.
        download.onProgress = onProgress;
        download.onFinish = onFinish;
        download.onError = onError;
        download.onCancel = std::move(onCancel);
        if (&download == &downloadQueue->front().second) {
            currentProgress = std::move(onProgress);
            currentFinish = std::move(onFinish);
            currentError = std::move(onError);
        }
        return true;
    }
    return false;
}

bool BundleQueue::MayRemove(const std::string& bundle) const {
    // Refuses an empty name, "." and "..", and names such as "a/b" or "a\b".
    const bool plainName = !bundle.empty() && bundle != "." && bundle != ".." &&
                           bundle.find_first_of("/\\") == std::string::npos;
    return plainName && !IsInDownloadQueue(bundle);
}

void BundleQueue::StartNext(platform::Object& host) {
    if (isDownloading || !downloadQueue || downloadQueue->empty())
        return;
    const Download& head = downloadQueue->front().second;
    currentProgress = head.onProgress;
    currentFinish = head.onFinish;
    currentError = head.onError;
    platform::startRoutine(host, DownloadFile(head));
}

void BundleQueue::RemoveHead() {
    if (downloadQueue && !downloadQueue->empty())
        downloadQueue->pop_front();
}

// Takes the request by value, so its url and bundle outlive the queue entry.
platform::Routine BundleQueue::DownloadFile(Download download) {
    isDownloading = true;
    auto outcome = std::make_shared<BundleOutcome>();
    // Named before the co_await (see the rules in Routine.h).
    std::function<void(float)> report = [this](float progress) {
        if (currentProgress)
            currentProgress(progress);
    };
    UnpackBundle unpack = UnpackerFor(download.bundle);
    std::string archivePath = ArchivePathFor(download.bundle);
    co_await TransferBundle(download.url, archivePath, report, unpack, outcome);

    // The head goes and the flag clears before the callback, so the callback can queue the same
    // bundle again without its new entry being the one dropped.
    RemoveHead();
    // Chosen after the transfer, so rebound callbacks count, and copied, so replacing the current
    // ones cannot destroy the function while it runs.
    DownloadCallback chosen = outcome->succeeded() ? currentFinish : currentError;
    lastFailure = outcome->failure;
    isDownloading = false;
    if (chosen)
        chosen();
    currentProgress = nullptr;
}

}  // namespace pomtik
