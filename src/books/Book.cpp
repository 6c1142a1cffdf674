/*
 * Judges from the disk alone whether a book counts as downloaded; no result is kept, so each check
 * follows the files as they stand. One test serves both the query on a book and the clean-up by
 * name, so whatever passes as whole is never removed.
 */
#include "books/Book.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"
#include "platform/io/Files.h"

namespace pomtik {

// The subtitles are looked up through the member because the parameter has been moved from by
// then; this needs `bundle` declared before `subtitles`.
Book::Book(std::string bundle, int pageCount)
    : bundle(std::move(bundle)),
      pageCount(pageCount),
      subtitles(BookSubtitles::subtitles().at(this->bundle)) {}

std::string Book::FolderOf(const std::string& bundle) {
    return platform::pathJoin(platform::dataFolder(), bundle);
}

std::string Book::FirstPageOf(const std::string& bundle) {
    // A name under two characters gives an empty prefix, since the subtraction would wrap around.
    const std::string prefix = bundle.substr(0, bundle.size() >= 2 ? bundle.size() - 2 : 0);
    return platform::pathJoin(FolderOf(bundle), prefix + "_00.jpg");
}

bool Book::isDownloaded() const {
    return IsWhole(bundle);
}

bool Book::IsWhole(const std::string& bundle) {
    std::error_code ec;
    const std::filesystem::path first = FirstPageOf(bundle);
    // A failing file_size returns the largest value, which passes as more than 0; testing `ec`
    // last turns that into false.
    return std::filesystem::is_directory(FolderOf(bundle), ec) &&
           std::filesystem::is_regular_file(first, ec) &&
           std::filesystem::file_size(first, ec) > 0 && !ec;
}

bool Book::RemoveIfIncomplete(const std::string& bundle) {
    const std::string folder = FolderOf(bundle);
    std::error_code ec;
    // The link itself is looked at, not its target, so a dangling link counts as something to
    // remove.
    const auto status = std::filesystem::symlink_status(folder, ec);
    if (!std::filesystem::exists(status) || IsWhole(bundle))
        return false;
    const bool isFolder = std::filesystem::is_directory(status);
    const platform::Status removed =
        isFolder ? platform::deleteDirectory(folder) : platform::deleteFile(folder);
    platform::logLine(platform::LogLevel::warning, "books",
                      "The book " + bundle +
                          (isFolder ? " lacks its first page" : " is no folder") +
                          (removed ? "; removed, to be downloaded again" : "; cannot remove it: ") +
                          (removed ? "" : removed.error().message));
    return removed.ok();
}

}  // namespace pomtik
