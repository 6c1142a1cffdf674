/*
 * Splits a subtitle into words, reads the times at which words are spoken and picks the one being
 * heard. The index from WordAt matches a word from SplitWords only when both lists hold the same
 * words in the same order; nothing here compares them.
 */
#include "books/ReadAlong.h"

#include <nlohmann/json.hpp>

#include "platform/ui/Utf8.h"

namespace pomtik {
namespace {

bool isSpace(char32_t c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Letters and digits of the books' languages (Latin with its accents); the
// quotes, dashes and marks around them are not.
bool isWordLetter(char32_t c) {
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // The two code points left out are the multiplication and division signs, which sit among the
    // accented letters.
    return c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
}

}  // namespace

// For "a - b" the result is {0,1} and {4,5}: the dash is scanned as a piece but dropped, as it has
// no letter or digit.
std::vector<SubtitleWord> SplitWords(std::string_view subtitle) {
    std::vector<SubtitleWord> words;
    std::size_t i = 0;
    while (i < subtitle.size()) {
        std::size_t begin = i;
        char32_t c = platform::nextCodePoint(subtitle, i);
        if (isSpace(c))
            continue;
        bool lettered = isWordLetter(c);
        std::size_t end = i;
        while (i < subtitle.size()) {
            std::size_t at = i;
            c = platform::nextCodePoint(subtitle, i);
            if (isSpace(c)) {
                i = at;
                break;
            }
            lettered = lettered || isWordLetter(c);
            end = i;
        }
        if (lettered)
            words.push_back({begin, end});
    }
    return words;
}

std::optional<std::vector<WordTime>> ParseWordTimes(std::string_view json) {
    // With exceptions off, malformed JSON yields a discarded value, which is no array. An empty
    // array is valid and gives an empty list.
    const auto root = nlohmann::json::parse(json, nullptr, false);
    if (!root.is_array())
        return std::nullopt;
    std::vector<WordTime> times;
    for (const auto& pair : root) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number())
            return std::nullopt;
        times.push_back({pair[0].get<double>(), pair[1].get<double>()});
    }
    return times;
}

int WordAt(const std::vector<WordTime>& times, double seconds) {
    int word = -1;
    for (std::size_t i = 0; i < times.size() && times[i].start <= seconds; ++i)
        word = static_cast<int>(i);
    if (word < 0 || (word == static_cast<int>(times.size()) - 1 && seconds >= times.back().end))
        return -1;
    return word;
}

}  // namespace pomtik
