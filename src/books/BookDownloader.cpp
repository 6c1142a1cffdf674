#include "books/BookDownloader.h"

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/io/BackgroundWork.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "platform/io/HttpRequest.h"
#include "platform/io/ZipArchive.h"
#include "shell/ContentHost.h"

namespace pomtik {
namespace {

constexpr double kProgressPollSeconds = 0.01;
// Beside the book folders, under a name no bundle has, so a crash mid-way
// leaves nothing that reads as a book; the next unpacking of the bundle
// clears it.
constexpr const char* kUnpackingSuffix = ".unpacking";

// Moves everything below `from` into `to`, replacing files of the same name;
// a folder that is new at `to` moves in one rename.
bool moveInto(const std::filesystem::path& from, const std::filesystem::path& to,
              std::string& problem) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(from, ec)) {
        const std::filesystem::path target = to / entry.path().filename();
        const bool bothFolders =
            entry.is_directory(ec) && std::filesystem::is_directory(target, ec);
        if (bothFolders) {
            if (!moveInto(entry.path(), target, problem))
                return false;
            continue;
        }
        if (!platform::renamePath(entry.path().string(), target.string(), &ec)) {
            problem = "cannot move " + entry.path().string() + ": " + ec.message();
            return false;
        }
    }
    if (ec) {
        problem = "cannot list " + from.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

platform::Ref<BookDownloader> BookDownloader::_instance;

std::string BookDownloader::BASE_URL() {
    return ContentHost::rebase(POMTIK_BOOKS_BASE_URL);
}

BookDownloader& BookDownloader::instance() {
    static std::mutex padlock;
    std::lock_guard lock(padlock);
    if (!_instance) {
        platform::Object* host = platform::Object::create("BookDownloader");
        platform::Object::DontDestroyOnLoad(host);
        _instance = host->addComponent<BookDownloader>();
    }
    return *_instance;
}

void BookDownloader::OnDestroy() {
    if (_instance.get() == this)
        _instance.reset();
}

void BookDownloader::StartDownload(const std::string& url, const std::string& bundle,
                                   ProgressCallback onProgress, DownloadCallback onFinish,
                                   DownloadCallback onError, DownloadCallback onCancel) {
    if (!downloadQueue)
        downloadQueue.emplace();
    downloadQueue->emplace_back(bundle,
                                Download{url, bundle, std::move(onProgress), std::move(onFinish),
                                         std::move(onError), std::move(onCancel)});
}

void BookDownloader::CancelDownload(const std::string&) {
    throw NotImplementedError("BookDownloader::CancelDownload is not implemented");
}

void BookDownloader::CancelAllDownloads() {
    throw NotImplementedError("BookDownloader::CancelAllDownloads is not implemented");
}

bool BookDownloader::IsInDownloadQueue(const std::string& bundle) const {
    if (!downloadQueue)
        return false;
    for (const auto& [key, download] : *downloadQueue) {
        if (key == bundle)
            return true;
    }
    return false;
}

void BookDownloader::RebindView(const std::string&, const std::string& bundle,
                                ProgressCallback onProgress, DownloadCallback onFinish,
                                DownloadCallback onError, DownloadCallback onCancel) {
    if (downloadQueue) {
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
    throw std::logic_error("BookDownloader::RebindView: \"" + bundle + "\" is not queued");
}

std::string BookDownloader::ResolveZipPath(const std::string& bundle) {
    return BASE_URL() + bundle + "/" + bundle + BOOK_SUFIX;
}

std::string BookDownloader::ResolveBookPath(const std::string& bundle) {
    return platform::pathJoin(platform::dataFolder(), bundle + BOOK_SUFIX);
}

bool BookDownloader::ExtractZipContent(const std::string& FileZipPath,
                                       const std::string& OutputFolder, const std::string& bundle) {
    const std::string working = platform::pathJoin(OutputFolder, bundle + kUnpackingSuffix);
    std::string problem;
    platform::deleteDirectory(working);
    {
        platform::ZipArchive archive;
        if (!archive.open(FileZipPath)) {
            problem = archive.error();
        } else {
            const platform::ZipArchive::ExtractResult result = archive.extractAll(working);
            if (!result.refused.empty())
                problem = "entry outside its folder: " + result.refused.front();
            else if (!result.ok)
                problem = result.error;
        }
    }
    if (problem.empty())
        moveInto(working, OutputFolder, problem);
    platform::deleteDirectory(working);
    platform::deleteFile(FileZipPath);
    if (!problem.empty())
        platform::logLine("Cannot unpack the book " + bundle + ": " + problem);
    return problem.empty();
}

void BookDownloader::FixedUpdate() {
    if (isDownloading || !downloadQueue || downloadQueue->empty())
        return;
    const Download& head = downloadQueue->front().second;
    currentProgress = head.onProgress;
    currentFinish = head.onFinish;
    currentError = head.onError;
    platform::startRoutine(object(), DownloadFile(head));
}

void BookDownloader::RemoveHead() {
    if (downloadQueue && !downloadQueue->empty())
        downloadQueue->pop_front();
}

platform::Routine BookDownloader::DownloadFile(Download download) {
    isDownloading = true;
    const std::string folder = platform::dataFolder();
    const std::string archivePath = ResolveBookPath(download.bundle);
    auto request = platform::HttpClient::instance().get(download.url, archivePath);
    co_await DownloadProgress(request);

    // The locals stay at the routine's top level: GCC 12 loses locals of a
    // nested block across a suspension.
    const bool fetched = !request->isNetworkError() && !request->isHttpError();
    auto unpacked = std::make_shared<bool>(false);
    if (fetched) {
        platform::runInBackground(
            [archivePath, folder, bundle = download.bundle] {
                // An escaping exception would leave this routine waiting forever.
                try {
                    ExtractZipContent(archivePath, folder, bundle);
                } catch (...) {
                    platform::deleteFile(archivePath);
                }
            },
            [unpacked] { *unpacked = true; });
    }
    while (fetched && !*unpacked)
        co_await platform::NextFrame();
    RemoveHead();
    DownloadCallback chosen = fetched ? currentFinish : currentError;
    isDownloading = false;
    if (chosen)
        chosen();
    currentProgress = nullptr;
}

platform::Routine BookDownloader::DownloadProgress(std::shared_ptr<platform::HttpRequest> request) {
    while (!request->isDone()) {
        if (currentProgress)
            currentProgress(request->progress());
        co_await platform::Wait(kProgressPollSeconds);
    }
}

}  // namespace pomtik
