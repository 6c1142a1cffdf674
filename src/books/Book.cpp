/*
 * Finds a book's subtitles and its folder on disk by bundle name.
 */
#include "books/Book.h"

#include <utility>

#include "platform/io/Files.h"

namespace pomtik {

// The lookup uses this->bundle because the parameter is already moved from.
Book::Book(std::string bundle, int pageCount)
    : bundle(std::move(bundle)),
      pageCount(pageCount),
      subtitles(BookSubtitles::subtitles().at(this->bundle)) {}

bool Book::isDownloaded() const {
    return platform::directoryExists(platform::pathJoin(platform::dataFolder(), bundle));
}

}  // namespace pomtik
