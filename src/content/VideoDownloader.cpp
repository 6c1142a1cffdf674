#include "content/VideoDownloader.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/io/BackgroundWork.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "platform/io/HttpRequest.h"
#include "platform/io/ZipArchive.h"

namespace pomtik {
namespace {

constexpr double kProgressPollSeconds = 0.01;

}  // namespace

platform::Ref<VideoDownloader> VideoDownloader::_instance;

VideoDownloader& VideoDownloader::instance() {
    if (!_instance) {
        platform::Object* host = platform::Object::create("VideoDownloader");
        platform::Object::DontDestroyOnLoad(host);
        _instance = host->addComponent<VideoDownloader>();
    }
    return *_instance;
}

void VideoDownloader::OnDestroy() {
    if (_instance.get() == this)
        _instance.reset();
}

void VideoDownloader::StartDownload(const std::string& url, const std::string& bundle,
                                    ProgressCallback onProgress, DownloadCallback onFinish,
                                    DownloadCallback onError, DownloadCallback onCancel) {
    if (!downloadQueue)
        downloadQueue.emplace();
    downloadQueue->emplace_back(bundle,
                                Download{url, bundle, std::move(onProgress), std::move(onFinish),
                                         std::move(onError), std::move(onCancel)});
}

void VideoDownloader::CancelDownload(const std::string&) {
    throw NotImplementedError("VideoDownloader::CancelDownload is not implemented");
}

void VideoDownloader::CancelAllDownloads() {
    throw NotImplementedError("VideoDownloader::CancelAllDownloads is not implemented");
}

bool VideoDownloader::IsInDownloadQueue(const std::string& bundle) const {
    if (!downloadQueue)
        return false;
    for (const auto& [key, download] : *downloadQueue) {
        if (key == bundle)
            return true;
    }
    return false;
}

bool VideoDownloader::RemoveDownload(const std::string& bundle) {
    // A name that is not one plain file name could reach outside the folder.
    if (bundle.empty() || bundle == "." || bundle == ".." ||
        bundle.find_first_of("/\\") != std::string::npos)
        return false;
    if (IsInDownloadQueue(bundle))
        return false;
    const std::string folder = platform::dataFolder();
    bool video = platform::deleteFile(ResolveVideoPath(bundle));
    bool archive = platform::deleteFile(platform::pathJoin(folder, bundle + ".zip"));
    return video && archive;
}

void VideoDownloader::RebindView(const std::string&, const std::string& bundle,
                                 ProgressCallback onProgress, DownloadCallback onFinish,
                                 DownloadCallback onError, DownloadCallback onCancel) {
    if (!downloadQueue)
        return;
    for (auto& [key, download] : *downloadQueue) {
        if (key != bundle)
            continue;
        download.onProgress = onProgress;
        download.onFinish = onFinish;
        download.onError = onError;
        download.onCancel = std::move(onCancel);
        if (&download == &downloadQueue->front().second) {
            currentProgress = std::move(onProgress);
            currentFinish = std::move(onFinish);
            currentError = std::move(onError);
        }
        return;
    }
}

std::string VideoDownloader::ResolveZipPath(const std::string& bundle, const std::string& prefix) {
    return prefix + "/android/" + bundle + "/" + bundle + ".zip";
}

std::string VideoDownloader::ResolveVideoPath(const std::string& bundle) {
    return platform::pathJoin(platform::dataFolder(), bundle + VIDEO_SAVED_SUFIX);
}

bool VideoDownloader::ExtractZipContent(const std::string& FileZipPath,
                                        const std::string& OutputFolder,
                                        const std::string& fileName) {
    const std::string wanted = fileName + "/" + fileName + VIDEO_SUFIX;
    std::string problem;
    {
        platform::ZipArchive archive;
        if (!archive.open(FileZipPath)) {
            problem = archive.error();
        } else {
            const auto entries = archive.entries();
            std::size_t index = 0;
            while (index < entries.size() &&
                   (entries[index].isFolder || entries[index].name != wanted))
                ++index;
            const std::string target =
                platform::pathJoin(OutputFolder, fileName + VIDEO_SAVED_SUFIX);
            if (index == entries.size())
                problem = "no entry " + wanted;
            else if (!archive.extractEntry(index, target))
                problem = archive.error();
        }
    }
    platform::deleteFile(FileZipPath);
    if (!problem.empty())
        platform::logLine("Cannot unpack the video of " + fileName + ": " + problem);
    return problem.empty();
}

void VideoDownloader::FixedUpdate() {
    if (isDownloading || !downloadQueue || downloadQueue->empty())
        return;
    const Download& head = downloadQueue->front().second;
    currentProgress = head.onProgress;
    currentFinish = head.onFinish;
    currentError = head.onError;
    platform::startRoutine(object(), DownloadFile(head));
}

void VideoDownloader::RemoveHead() {
    if (downloadQueue && !downloadQueue->empty())
        downloadQueue->pop_front();
}

platform::Routine VideoDownloader::DownloadFile(Download download) {
    isDownloading = true;
    const std::string folder = platform::dataFolder();
    const std::string archivePath = platform::pathJoin(folder, download.bundle + ".zip");
    auto request = platform::HttpClient::instance().get(download.url, archivePath);
    co_await DownloadProgress(request);

    // A bundle that is not a valid archive or lacks its video is a failed
    // download, so the receiver never marks an episode that is not there.
    // The locals stay at the routine's top level: GCC 12 loses locals of a
    // nested block across a suspension.
    const bool fetched = !request->isNetworkError() && !request->isHttpError();
    auto unpacked = std::make_shared<std::optional<bool>>();
    if (fetched) {
        platform::runInBackground(
            [archivePath, folder, bundle = download.bundle] {
                // An escaping exception would leave this routine waiting forever.
                try {
                    return ExtractZipContent(archivePath, folder, bundle);
                } catch (...) {
                    platform::deleteFile(archivePath);
                    return false;
                }
            },
            [unpacked](bool ok) { *unpacked = ok; });
    }
    while (fetched && !unpacked->has_value())
        co_await platform::NextFrame();
    RemoveHead();
    DownloadCallback chosen = fetched && **unpacked ? currentFinish : currentError;
    isDownloading = false;
    if (chosen)
        chosen();
    currentProgress = nullptr;
}

platform::Routine VideoDownloader::DownloadProgress(
    std::shared_ptr<platform::HttpRequest> request) {
    while (!request->isDone()) {
        if (currentProgress)
            currentProgress(request->progress());
        co_await platform::Wait(kProgressPollSeconds);
    }
}

}  // namespace pomtik
