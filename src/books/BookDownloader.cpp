#include "books/BookDownloader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "books/BookSubtitles.h"
#include "content/BundleTransfer.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/io/Files.h"
#include "platform/io/ZipArchive.h"
#include "platform/media/MediaCheck.h"
#include "shell/ContentHost.h"

namespace pomtik {
namespace {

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

// A book has one subtitle line per page, so the table knows how many pages
// a bundle must bring; 0 for a bundle that is no book.
int pagesOf(const std::string& bundle) {
    const auto& table = BookSubtitles::subtitles();
    return table.contains(bundle) ? static_cast<int>(table.at(bundle)->size()) : 0;
}

// The page files are named after the bundle without its language code.
std::string pageFile(const std::string& bundle, int page, const char* extension) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", page);
    return bundle.substr(0, bundle.size() >= 2 ? bundle.size() - 2 : 0) + "_" + number + extension;
}

// Empty when every page is there and is what it claims to be.
std::string checkPages(const std::string& folder, const std::string& bundle, int pageCount) {
    if (pageCount <= 0)
        return "no such book";
    for (int page = 0; page < pageCount; ++page) {
        const std::string picture = platform::pathJoin(folder, pageFile(bundle, page, ".jpg"));
        const std::string narration = platform::pathJoin(folder, pageFile(bundle, page, ".mp3"));
        std::string why;
        if (!platform::checkPictureFile(picture, &why))
            return "page " + std::to_string(page) + " has no picture: " + why;
        if (!platform::checkAudioFile(narration, &why))
            return "page " + std::to_string(page) + " has no narration: " + why;
    }
    return {};
}

std::uint64_t bytesBelow(const std::string& folder) {
    std::uint64_t total = 0;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const auto size = it->file_size(sizeError);
            if (!sizeError)
                total += size;
        }
    }
    return total;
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
    Enqueue(Download{url, bundle, std::move(onProgress), std::move(onFinish), std::move(onError),
                     std::move(onCancel)});
}

void BookDownloader::CancelDownload(const std::string&) {
    throw NotImplementedError("BookDownloader::CancelDownload is not implemented");
}

void BookDownloader::CancelAllDownloads() {
    throw NotImplementedError("BookDownloader::CancelAllDownloads is not implemented");
}

bool BookDownloader::RemoveDownload(const std::string& bundle) {
    if (!MayRemove(bundle))
        return false;
    const std::string archive = ResolveBookPath(bundle);
    const bool book = platform::deleteDirectory(platform::pathJoin(platform::dataFolder(), bundle));
    const bool partial = platform::deleteFile(archive);
    const bool record = platform::deleteFile(platform::ResumableDownload::sidecarPath(archive));
    return book && partial && record;
}

void BookDownloader::RebindView(const std::string&, const std::string& bundle,
                                ProgressCallback onProgress, DownloadCallback onFinish,
                                DownloadCallback onError, DownloadCallback onCancel) {
    if (!Rebind(bundle, std::move(onProgress), std::move(onFinish), std::move(onError),
                std::move(onCancel)))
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
    return UnpackBook(FileZipPath, OutputFolder, bundle, pagesOf(bundle)) ==
           platform::DownloadFailure::None;
}

platform::DownloadFailure BookDownloader::UnpackBook(const std::string& FileZipPath,
                                                     const std::string& OutputFolder,
                                                     const std::string& bundle, int pageCount) {
    const std::string working = platform::pathJoin(OutputFolder, bundle + kUnpackingSuffix);
    std::string problem;
    bool diskFull = false;
    platform::deleteDirectory(working);
    {
        platform::ZipArchive archive;
        if (!archive.open(FileZipPath)) {
            problem = archive.error();
        } else {
            const platform::ZipArchive::ExtractResult result = archive.extractAll(working);
            if (!result.refused.empty()) {
                problem = "entry outside its folder: " + result.refused.front();
            } else if (!result.ok) {
                problem = result.error;
                std::uint64_t total = 0;
                for (const auto& entry : archive.entries())
                    total += entry.size;
                const std::uint64_t written = bytesBelow(working);
                diskFull = UnpackRanOutOfRoom(problem, OutputFolder,
                                              total > written ? total - written : 0);
            }
        }
    }
    if (problem.empty())
        problem = checkPages(platform::pathJoin(working, bundle), bundle, pageCount);
    if (problem.empty())
        moveInto(working, OutputFolder, problem);
    platform::deleteDirectory(working);
    platform::deleteFile(FileZipPath);
    if (problem.empty())
        return platform::DownloadFailure::None;
    platform::logLine(platform::LogLevel::warning, "books",
                      "Cannot unpack the book " + bundle + ": " + problem);
    return diskFull ? platform::DownloadFailure::Storage : platform::DownloadFailure::BadBundle;
}

void BookDownloader::FixedUpdate() {
    StartNext(object());
}

std::string BookDownloader::ArchivePathFor(const std::string& bundle) const {
    return ResolveBookPath(bundle);
}

UnpackBundle BookDownloader::UnpackerFor(const std::string& bundle) const {
    return [folder = platform::dataFolder(), bundle,
            pageCount = pagesOf(bundle)](const std::string& archive) {
        return UnpackBook(archive, folder, bundle, pageCount);
    };
}

// A bundle that arrived whole but is no book ends like a download: the
// receiver looks for the book and finds none. Only a transfer that did not
// deliver, or a disk too full to unpack on, is an error.
bool BookDownloader::EndsInFinish(const BundleOutcome& outcome) const {
    return outcome.succeeded() || outcome.failure == platform::DownloadFailure::BadBundle;
}

}  // namespace pomtik
