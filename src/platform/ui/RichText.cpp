/*
 * Splits a marked-up string into runs of equal look in one pass from left to right. Plain
 * characters gather in a pending string, and a possible tag flushes them under the current look
 * before it changes the bold and italic depths or the colour stack. RichText parses afresh on each
 * request, so its runs follow the current text and colour.
 */
#include "platform/ui/RichText.h"

#include <optional>

#include "platform/ui/Utf8.h"

namespace platform {
namespace {

// Takes '#' with exactly six or eight hex digits in either case; other input gives nullopt, which
// leaves the tag visible as text.
std::optional<Color> parseHexColor(std::string_view v) {
    if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9))
        return std::nullopt;
    unsigned value = 0;
    for (char c : v.substr(1)) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0)
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(d);
    }
    if (v.size() == 7)
        return Color::hex(value);
    // The last two of eight digits are the alpha: #FF000080 gives colour FF0000 at 128/255, about
    // half.
    return Color::hex(value >> 8, (value & 0xFF) / 255.0f);
}

}  // namespace

std::vector<TextRun> parseMarkup(const std::string& markup, Color baseColor) {
    std::vector<TextRun> runs;
    // Depths rather than flags, so nested bold ends only with its outermost closing tag; surplus
    // closing tags stop at zero.
    int bold = 0, italic = 0;
    std::vector<Color> colors{baseColor};
    std::string pending;
    auto flush = [&] {
        if (pending.empty())
            return;
        TextRun run{pending, bold > 0, italic > 0, colors.back()};
        // Neighbours that look the same are joined, so "a<b></b>b" yields the single run "ab".
        if (!runs.empty() && runs.back().bold == run.bold && runs.back().italic == run.italic &&
            runs.back().color == run.color)
            runs.back().text += pending;
        else
            runs.push_back(std::move(run));
        pending.clear();
    };
    size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] == '<') {
            size_t close = markup.find('>', i);
            if (close != std::string::npos) {
                std::string_view tag(markup.data() + i + 1, close - i - 1);
                bool known = true;
                // Must come before the state changes, or earlier text would take the new look. For
                // an unknown tag the split is undone by the joining in flush.
                flush();
                if (tag == "b")
                    ++bold;
                else if (tag == "/b")
                    bold = std::max(0, bold - 1);
                else if (tag == "i")
                    ++italic;
                else if (tag == "/i")
                    italic = std::max(0, italic - 1);
                else if (tag.starts_with("color=") && parseHexColor(tag.substr(6)))
                    colors.push_back(*parseHexColor(tag.substr(6)));
                else if (tag == "/color") {
                    // The base colour stays at the bottom, so colors.back() is valid even after
                    // stray closing tags.
                    if (colors.size() > 1)
                        colors.pop_back();
                } else
                    known = false;
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only one character is taken, so a real tag right behind a stray '<' is still found:
        // "<<b>" shows '<' and then turns bold.
        pending += markup[i++];
    }
    flush();
    return runs;
}

std::vector<TextRun> RichText::runs() const {
    std::vector<TextRun> r = parseMarkup(text, color);
    // Done after parsing, since the tags are matched in lower case and would be lost if the markup
    // were raised first.
    if (upperCase)
        for (auto& run : r)
            run.text = toUpperUtf8(run.text);
    return r;
}

std::string RichText::shownText() const {
    std::string out;
    for (auto& run : runs())
        out += run.text;
    return out;
}

}  // namespace platform
