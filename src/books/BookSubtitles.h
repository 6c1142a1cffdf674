#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pomtik {

// The subtitles of every storybook, one line per page, keyed by bundle name.
// They ship inside the app rather than in the downloaded bundles, and the same
// text file feeds the narration tools, so a page never reads differently from
// what is spoken.
class BookSubtitles {
  public:
    using SubtitleList = std::vector<std::string>;

    // Bundle name to its page lines, in the order the books were added. Every
    // book of one bundle shares the same list.
    class Table {
      public:
        using Entry = std::pair<std::string, std::shared_ptr<const SubtitleList>>;

        // Exact, case-sensitive; an unknown bundle throws std::out_of_range.
        const std::shared_ptr<const SubtitleList>& at(std::string_view bundle) const;
        bool contains(std::string_view bundle) const;

        std::size_t size() const { return entries_.size(); }
        std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
        std::vector<Entry>::const_iterator end() const { return entries_.end(); }

      private:
        friend class BookSubtitles;
        const Entry* find(std::string_view bundle) const;
        void add(std::string bundle, SubtitleList lines);

        std::vector<Entry> entries_;
    };

    // Filled on first use and never changed afterwards.
    static const Table& subtitles();
};

}  // namespace pomtik
