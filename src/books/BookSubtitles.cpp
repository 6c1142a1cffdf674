/*
 * Parses the subtitle JSON compiled into the program into a table that maps each bundle to its
 * page lines. The first call to subtitles() checks the shape of the data and fills the table
 * through linesOf and add; later calls return that same table. The lookups at and contains both
 * rest on find, a linear search over the entries.
 */
#include "books/BookSubtitles.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace pomtik {

// Defined in the source the build generates from subtitles/book_subtitles.json.
std::string_view bookSubtitlesJson();

namespace {

// Line i of the result is page i, and an empty array gives an empty list. One page that is not a
// string fails the whole table, because the exception passes out through subtitles().
BookSubtitles::SubtitleList linesOf(const std::string& bundle,
                                    const nlohmann::ordered_json& pages) {
    if (!pages.is_array()) {
        throw std::runtime_error("book subtitles: \"" + bundle + "\" is not a list of pages");
    }
    BookSubtitles::SubtitleList lines;
    lines.reserve(pages.size());
    for (const auto& page : pages) {
        if (!page.is_string()) {
            throw std::runtime_error("book subtitles: a page of \"" + bundle + "\" is not text");
        }
        lines.push_back(page.get<std::string>());
    }
    return lines;
}

}  // namespace

// The pointer leads into entries_, so a later add could leave it dangling.
const BookSubtitles::Table::Entry* BookSubtitles::Table::find(std::string_view bundle) const {
    for (const Entry& entry : entries_) {
        if (entry.first == bundle) {
            return &entry;
        }
    }
    return nullptr;
}

const std::shared_ptr<const BookSubtitles::SubtitleList>& BookSubtitles::Table::at(
    std::string_view bundle) const {
    const Entry* entry = find(bundle);
    if (entry == nullptr) {
        throw std::out_of_range("no subtitles for book bundle \"" + std::string(bundle) + "\"");
    }
    return entry->second;
}

bool BookSubtitles::Table::contains(std::string_view bundle) const {
    return find(bundle) != nullptr;
}

void BookSubtitles::Table::add(std::string bundle, SubtitleList lines) {
    entries_.emplace_back(std::move(bundle),
                          std::make_shared<const SubtitleList>(std::move(lines)));
}

const BookSubtitles::Table& BookSubtitles::subtitles() {
    // The file is part of the binary; ordered_json keeps the books in file order.
    static const Table table = [] {
        // If parsing or a shape check throws, the static stays uninitialised: the next call runs
        // the fill again, and a half-filled table is never returned.
        const auto root = nlohmann::ordered_json::parse(bookSubtitlesJson());
        if (!root.is_object()) {
            throw std::runtime_error("book subtitles: expected an object of bundles");
        }
        Table filled;
        for (const auto& [bundle, pages] : root.items()) {
            filled.add(bundle, linesOf(bundle, pages));
        }
        return filled;
    }();
    return table;
}

}  // namespace pomtik
