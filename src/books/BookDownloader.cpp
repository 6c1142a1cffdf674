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
platform::Status placeBook(const std::string& working, const std::string& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::symlink_status(target, ec);
    const std::string replaced = target + kReplacedSuffix;
    const bool exists = fs::exists(status);
    if (exists && !fs::is_directory(status)) {
        return platform::Error{platform::ErrorKind::Unsafe,
                               target + " is there already and is not the book's folder"};
    }
    platform::deleteDirectory(replaced);
    if (exists) {
        if (const auto aside = platform::renamePath(target, replaced); !aside)
            return platform::Error{aside.error().kind, "cannot move the old " + target +
                                                           " aside: " + aside.error().message};
    }
    if (const auto moved = platform::renamePath(working, target); !moved) {
        if (exists)
            platform::renamePath(replaced, target);
        return platform::Error{moved.error().kind,
                               "cannot move " + working + " into place: " + moved.error().message};
    }
    platform::deleteDirectory(replaced);
    return {};
}

// A book has one subtitle line per page, so the table knows how many pages
// a bundle must bring; 0 for a bundle that is no book.
int pagesOf(const std::string& bundle) {
    const auto& table = BookSubtitles::subtitles();
    return table.contains(bundle) ? static_cast<int>(table.at(bundle)->size()) : 0;
}

// The page files are named after the bundle without its language code.
std::string pageFile(const std::string& bundle, int page, const char* extension) {
    // Page 3 of a bundle called "FoxEN" with ".jpg" gives "Fox_03.jpg". The size test keeps the
    // subtraction from wrapping when the name has fewer than two characters; the stem is then
    // empty.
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

// Done when every page is there and is what it claims to be.
platform::Status checkPages(const std::string& folder, const std::string& bundle, int pageCount) {
    if (pageCount <= 0)
        return platform::Error{platform::ErrorKind::NotFound, "no such book"};
    for (int page = 0; page < pageCount; ++page) {
        const std::string picture = platform::pathJoin(folder, pageFile(bundle, page, ".jpg"));
        const std::string narration = platform::pathJoin(folder, pageFile(bundle, page, ".mp3"));
        std::string why;
        if (!platform::checkPictureFile(picture, &why))
            return platform::Error{platform::ErrorKind::Corrupt,
                                   "page " + std::to_string(page) + " has no picture: " + why};
        if (!platform::checkAudioFile(narration, &why))
            return platform::Error{platform::ErrorKind::Corrupt,
                                   "page " + std::to_string(page) + " has no narration: " + why};
    }
    return {};
}

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// Adds up the regular files at any depth. A missing folder counts as 0, a file whose size cannot
// be read is left out, and an error while walking ends the sum with what was counted so far.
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
    return platform::deleteDirectory(platform::pathJoin(platform::dataFolder(), bundle)).ok();
}

std::string BookDownloader::ResolveZipPath(const std::string& bundle) {
    return BASE_URL() + bundle + "/" + bundle + BOOK_SUFIX;
}

// The queue downloads to this path through ArchivePathFor and RemoveDownload deletes from it, so
// both must keep using this one function.
std::string BookDownloader::ResolveBookPath(const std::string& bundle) {
    return platform::pathJoin(platform::dataFolder(), bundle + BOOK_SUFIX);
}

bool BookDownloader::ExtractZipContent(const std::string& FileZipPath,
                                       const std::string& OutputFolder, const std::string& bundle) {
    return UnpackBook(FileZipPath, OutputFolder, bundle, pagesOf(bundle)).ok();
}

platform::Status BookDownloader::UnpackBook(const std::string& FileZipPath,
                                            const std::string& OutputFolder,
                                            const std::string& bundle, int pageCount) {
    const std::string working = platform::pathJoin(OutputFolder, bundle + kUnpackingSuffix);
    const std::string target = platform::pathJoin(OutputFolder, bundle);
    // A name that is no plain folder name could lead anywhere: nothing of
    // it is touched.
    const bool plainName = isPlainName(bundle);
    platform::Status unpacked;
    if (plainName)
        platform::deleteDirectory(working);
    platform::ZipArchive archive;
    if (!plainName) {
        unpacked = platform::Error{platform::ErrorKind::Unsafe, "not a folder name of its own"};
    } else if (auto opened = archive.open(FileZipPath); !opened) {
        unpacked = opened;
    } else if (auto created = platform::createDirectory(working); !created) {
        unpacked = platform::Error{created.error().kind,
                                   "cannot create " + working + ": " + created.error().message};
    } else {
        const auto owned = ownedEntries(bundle, pageCount);
        const auto result = archive.extractOwned(
            working,
            [&](const std::string& name) -> std::optional<std::string> {
                const auto found = owned.find(name);
                return found == owned.end() ? std::nullopt : std::optional(found->second);
            },
            UnpackByteLimit(FileZipPath));
        if (result) {
            LogSkippedEntries(bundle, result->skipped);
        } else {
            const std::uint64_t total = platform::fileSize(FileZipPath).value_or(0);
            const std::uint64_t written = bytesBelow(working);
            unpacked =
                UnpackFailure(result.error(), OutputFolder, total > written ? total - written : 0);
        }
    }
    archive.close();
    if (unpacked)
        unpacked = checkPages(working, bundle, pageCount);
    if (unpacked)
        unpacked = placeBook(working, target);
    if (plainName)
        platform::deleteDirectory(working);
    platform::deleteFile(FileZipPath);
    if (!unpacked)
        platform::logLine(platform::LogLevel::warning, "books",
                          "Cannot unpack the book " + bundle + ": " + unpacked.error().message);
    return unpacked;
}

std::string BookDownloader::ArchivePathFor(const std::string& bundle) const {
    return ResolveBookPath(bundle);
}

// Folder, name and page count are copied into the function when it is made, so running it on the
// worker reads neither this component nor the subtitle table.
UnpackBundle BookDownloader::UnpackerFor(const std::string& bundle) const {
    return [folder = platform::dataFolder(), bundle,
            pageCount = pagesOf(bundle)](const std::string& archive) {
        return UnpackBook(archive, folder, bundle, pageCount);
    };
}

}  // namespace pomtik
