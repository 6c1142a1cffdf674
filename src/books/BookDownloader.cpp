#include "books/BookDownloader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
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

// Where a book folder that is being replaced waits until the new one is in
// place; a name the start-up sweep clears, like the working folder's.
constexpr const char* kReplacedSuffix = ".replaced.unpacking";

// The file types of a page the reader opens: its picture, its narration
// and the timing of its words.
constexpr const char* kPageFiles[] = {".jpg", ".mp3", ".json"};

// Puts the unpacked folder where the book belongs. Only the book's own
// folder is ever replaced: anything else of that name (a file, a link) is
// not the book's, and stays.
bool placeBook(const std::string& working, const std::string& target, std::string& problem) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::symlink_status(target, ec);
    const std::string replaced = target + kReplacedSuffix;
    const bool exists = fs::exists(status);
    if (exists && !fs::is_directory(status)) {
        problem = target + " is there already and is not the book's folder";
        return false;
    }
    platform::deleteDirectory(replaced);
    if (exists && !platform::renamePath(target, replaced, &ec)) {
        problem = "cannot move the old " + target + " aside: " + ec.message();
        return false;
    }
    if (!platform::renamePath(working, target, &ec)) {
        problem = "cannot move " + working + " into place: " + ec.message();
        if (exists)
            platform::renamePath(replaced, target);
        return false;
    }
    platform::deleteDirectory(replaced);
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

// The entries a book bundle owns, by stored name, each with the name it has
// in the book folder: the files of its pages the reader looks for, inside
// the bundle's folder of the archive.
std::map<std::string, std::string> ownedEntries(const std::string& bundle, int pageCount) {
    std::map<std::string, std::string> owned;
    for (int page = 0; page < pageCount; ++page)
        for (const char* extension : kPageFiles) {
            const std::string file = pageFile(bundle, page, extension);
            owned.emplace(bundle + "/" + file, file);
        }
    return owned;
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

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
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

std::string BookDownloader::BASE_URL() {
    return ContentHost::rebase(POMTIK_BOOKS_BASE_URL);
}

bool BookDownloader::RemoveUnpacked(const std::string& bundle) const {
    return platform::deleteDirectory(platform::pathJoin(platform::dataFolder(), bundle));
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
    const std::string target = platform::pathJoin(OutputFolder, bundle);
    // A name that is no plain folder name could lead anywhere: nothing of
    // it is touched.
    const bool plainName = isPlainName(bundle);
    std::string problem;
    bool diskFull = false;
    if (plainName)
        platform::deleteDirectory(working);
    if (!plainName) {
        problem = "not a folder name of its own";
    } else if (platform::ZipArchive archive; !archive.open(FileZipPath)) {
        problem = archive.error();
    } else if (std::error_code ec; !platform::createDirectory(working, &ec)) {
        problem = "cannot create " + working + ": " + ec.message();
    } else {
        const auto owned = ownedEntries(bundle, pageCount);
        const auto result = archive.extractOwned(
            working,
            [&](const std::string& name) -> std::optional<std::string> {
                const auto found = owned.find(name);
                return found == owned.end() ? std::nullopt : std::optional(found->second);
            },
            UnpackByteLimit(FileZipPath));
        if (!result.refused)
            LogSkippedEntries(bundle, result.skipped);
        if (!result.ok) {
            problem = result.error;
            if (!result.refused) {
                const std::uint64_t total = platform::fileSize(FileZipPath).value_or(0);
                const std::uint64_t written = bytesBelow(working);
                diskFull = UnpackRanOutOfRoom(problem, OutputFolder,
                                              total > written ? total - written : 0);
            }
        }
    }
    if (problem.empty())
        problem = checkPages(working, bundle, pageCount);
    if (problem.empty())
        placeBook(working, target, problem);
    if (plainName)
        platform::deleteDirectory(working);
    platform::deleteFile(FileZipPath);
    if (problem.empty())
        return platform::DownloadFailure::None;
    platform::logLine(platform::LogLevel::warning, "books",
                      "Cannot unpack the book " + bundle + ": " + problem);
    return diskFull ? platform::DownloadFailure::Storage : platform::DownloadFailure::BadBundle;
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

}  // namespace pomtik
