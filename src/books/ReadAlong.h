#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pomtik {

// The words of a subtitle as the reader lights them up while the narration
// speaks them: whitespace-separated pieces holding at least one letter or
// digit, punctuation and quotes included ("“Straw", "quick!”"). A dash on its
// own is no word. The content tools split by the same rule when they time
// the narration.
struct SubtitleWord {
    std::size_t begin = 0;  // byte offsets into the subtitle
    std::size_t end = 0;
};

// When one word is heard in its page's narration, in seconds of the clip.
struct WordTime {
    double start = 0;
    double end = 0;
    bool operator==(const WordTime&) const = default;
};

std::vector<SubtitleWord> SplitWords(std::string_view subtitle);

// A page's timing file: a JSON array of [start, end] pairs. Nothing when it
// is not one.
std::optional<std::vector<WordTime>> ParseWordTimes(std::string_view json);

// The word being spoken `seconds` into the narration: the last word begun,
// kept through the short pause after it, until the next begins; -1 before
// the first word and after the last has ended.
int WordAt(const std::vector<WordTime>& times, double seconds);

}  // namespace pomtik
