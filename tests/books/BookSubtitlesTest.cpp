/*
 * Checks the built-in subtitle table, both its shape and its text. The story list gives the
 * prefixes and page counts, and adding a language code to a prefix gives the bundle name used as
 * key. Some tests fix the order of the bundles, the number of lines and the exact keys; others go
 * through the lines for punctuation, line breaks and length. Everything is read straight from the
 * table, so no harness or files are needed.
 */
#include "books/BookSubtitles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace pomtik {
namespace {

// The page count includes the cover and the closing page, and it is the same in all three
// languages.
struct Story {
    const char* prefix;
    std::size_t pages;
};

// Tile order.
const std::vector<Story> kStories = {
    {"os3porquinhos", 17},     {"achapeuzinhovermelho", 20}, {"agalinharuiva", 18},
    {"acigarraeaformiga", 15}, {"opatinhofeio", 18},
};

// The reference points into the list the table holds. An unknown bundle makes at() throw, which
// fails the test that asked.
const BookSubtitles::SubtitleList& listOf(const std::string& bundle) {
    return *BookSubtitles::subtitles().at(bundle);
}

std::size_t codePoints(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // In UTF-8 the bytes after the first of a character have the form 10xxxxxx and are
        // skipped. “é” is C3 A9: C3 counts, A9 does not, so it adds one.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

TEST(BookSubtitlesTest, HoldsTheFifteenBundlesPortugueseThenEnglishThenSpanish) {
    std::vector<std::string> expected;
    // The language is the outer loop: the five stories in Portuguese come first, then the same
    // five in English and in Spanish.
    for (const char* language : {"pt", "en", "es"}) {
        for (const Story& story : kStories) {
            expected.push_back(std::string(story.prefix) + language);
        }
    }
    std::vector<std::string> actual;
    for (const auto& [bundle, lines] : BookSubtitles::subtitles()) {
        actual.push_back(bundle);
        EXPECT_NE(lines, nullptr) << bundle;
    }
    // Compares the order as well as the names. A table sorted by key would start with
    // achapeuzinhovermelhoen and fail here.
    EXPECT_EQ(actual, expected);
}

TEST(BookSubtitlesTest, OneLinePerPageWithEmptyCoverAndClosingPage) {
    for (const Story& story : kStories) {
        for (const char* language : {"pt", "en", "es"}) {
            const std::string bundle = std::string(story.prefix) + language;
            const auto& lines = listOf(bundle);
            // Stops the test on a wrong size, because front() and back() below need a list that is
            // not empty.
            ASSERT_EQ(lines.size(), story.pages) << bundle;
            EXPECT_EQ(lines.front(), "") << bundle;
            EXPECT_EQ(lines.back(), "") << bundle;
            // Written as page + 1 so that nothing is subtracted from an unsigned size. With 15
            // lines it visits pages 1 to 13.
            for (std::size_t page = 1; page + 1 < lines.size(); ++page) {
                EXPECT_FALSE(lines[page].empty()) << bundle << " page " << page;
            }
        }
    }
    const auto& grasshopper = listOf("acigarraeaformigaes");
    ASSERT_EQ(grasshopper.size(), 15u);
    EXPECT_TRUE(grasshopper[0].empty());
    EXPECT_FALSE(grasshopper[1].empty());
    EXPECT_TRUE(grasshopper[14].empty());
}

TEST(BookSubtitlesTest, DialoguePagesBreakLinesWithSingleLineFeeds) {
    // The number of pages that hold at least one line break, not the number of breaks. It can
    // differ by language: acigarraeaformiga has 2 in Portuguese and 3 in the others.
    const std::vector<std::pair<const char*, std::size_t>> pagesWithBreaks = {
        {"os3porquinhospt", 0},        {"achapeuzinhovermelhopt", 2}, {"agalinharuivapt", 6},
        {"acigarraeaformigapt", 2},    {"opatinhofeiopt", 0},         {"os3porquinhosen", 0},
        {"achapeuzinhovermelhoen", 2}, {"agalinharuivaen", 6},        {"acigarraeaformigaen", 3},
        {"opatinhofeioen", 0},         {"os3porquinhoses", 0},        {"achapeuzinhovermelhoes", 2},
        {"agalinharuivaes", 6},        {"acigarraeaformigaes", 3},    {"opatinhofeioes", 0},
    };
    for (const auto& [bundle, expected] : pagesWithBreaks) {
        const auto& lines = listOf(bundle);
        const auto withBreaks = std::count_if(lines.begin(), lines.end(), [](const std::string& s) {
            return s.find('\n') != std::string::npos;
        });
        EXPECT_EQ(static_cast<std::size_t>(withBreaks), expected) << bundle;
        for (const std::string& line : lines) {
            // Two breaks in a row would show as an empty line, and a carriage return would mean
            // foreign line endings.
            EXPECT_EQ(line.find("\n\n"), std::string::npos) << bundle << ": " << line;
            EXPECT_EQ(line.find('\r'), std::string::npos) << bundle << ": " << line;
            // Covers and closing pages are empty, and an empty string has no first or last
            // character to look at.
            if (!line.empty()) {
                EXPECT_NE(line.front(), '\n') << bundle << ": " << line;
                EXPECT_NE(line.back(), '\n') << bundle << ": " << line;
            }
        }
    }
}

TEST(BookSubtitlesTest, EveryStoryInEveryLanguageNamesPomtik) {
    for (const auto& [bundle, lines] : BookSubtitles::subtitles()) {
        // One line with the name is enough; which page it stands on does not matter.
        EXPECT_TRUE(std::any_of(lines->begin(), lines->end(), [](const std::string& line) {
            return line.find("Pomtik") != std::string::npos;
        })) << bundle;
    }
}

TEST(BookSubtitlesTest, PagesAreShortParagraphsWithTypographicPunctuation) {
    for (const auto& [bundle, lines] : BookSubtitles::subtitles()) {
        const bool spanish = bundle.ends_with("es");
        for (const std::string& line : *lines) {
            // Counted in characters and not in bytes, so accents and curly quotes do not use up
            // the limit faster.
            EXPECT_LE(codePoints(line), 450u) << bundle << ": " << line;
            // Rules out straight quotes and the straight apostrophe; the texts use the curly ones.
            EXPECT_EQ(line.find_first_of("\"'"), std::string::npos) << bundle << ": " << line;
            EXPECT_EQ(line.find(" - "), std::string::npos) << bundle << ": " << line;
            const std::string open = spanish ? "«" : "“";
            const std::string close = spanish ? "»" : "”";
            // The opening mark of the other style, which must not appear: guillemets belong to
            // Spanish, curly quotes to Portuguese and English.
            const std::string foreign = spanish ? "“" : "«";
            // Each mark is several bytes long, so it is searched for as a string and not as a
            // single character.
            auto occurrences = [&line](const std::string& mark) {
                std::size_t n = 0;
                for (auto at = line.find(mark); at != std::string::npos;
                     at = line.find(mark, at + 1)) {
                    ++n;
                }
                return n;
            };
            // Equal numbers mean that each quotation opened on a page is also closed on it. The
            // order of the marks is not checked.
            EXPECT_EQ(occurrences(open), occurrences(close)) << bundle << ": " << line;
            EXPECT_EQ(occurrences(foreign), 0u) << bundle << ": " << line;
        }
    }
}

TEST(BookSubtitlesTest, UnknownBundleIsAMissingKey) {
    const auto& table = BookSubtitles::subtitles();
    // Keys have to match exactly: another language, capitals, a missing language, a trailing space
    // and an empty name all find nothing.
    for (const char* bundle : {"os3porquinhosfr", "opatinhofeioPT", "OS3PORQUINHOSPT",
                               "agalinharuiva", "acigarraeaformigaes ", ""}) {
        EXPECT_FALSE(table.contains(bundle)) << bundle;
        EXPECT_THROW(table.at(bundle), std::out_of_range) << bundle;
    }
    EXPECT_TRUE(table.contains("opatinhofeioes"));
    EXPECT_NO_THROW(table.at("opatinhofeioes"));
}

TEST(BookSubtitlesTest, EveryLookupOfABundleSharesOneList) {
    const auto first = BookSubtitles::subtitles().at("agalinharuivaen");
    const auto second = BookSubtitles::subtitles().at("agalinharuivaen");
    // Compares the addresses and not the texts, so a lookup that made a copy would fail.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_NE(first.get(), BookSubtitles::subtitles().at("agalinharuivapt").get());
}

}  // namespace
}  // namespace pomtik
