// The words of a subtitle, the timing files that say when each is heard, and
// which word is being spoken at a moment of the narration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "books/BookSubtitles.h"
#include "books/ReadAlong.h"
#include "platform/io/ZipArchive.h"
#include "support/TempDir.h"

namespace pomtik {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> wordsOf(const std::string& subtitle) {
    std::vector<std::string> out;
    for (const SubtitleWord& w : SplitWords(subtitle))
        out.push_back(subtitle.substr(w.begin, w.end - w.begin));
    return out;
}

TEST(ReadAlongTest, SubtitlesSplitIntoWordsWithTheirMarksAndAccents) {
    struct Case {
        std::string subtitle;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"  \n ", {}},
        {"“Straw is light and quick!” he laughed.",
         {"“Straw", "is", "light", "and", "quick!”", "he", "laughed."}},
        // a dash standing alone is no word; one inside a word stays there
        {"Toc, toc — quem é? Bem-vindo…", {"Toc,", "toc", "quem", "é?", "Bem-vindo…"}},
        // dialogue lines
        {"«¿Quién llama?»\n—¡Soy yo, el lobo!",
         {"«¿Quién", "llama?»", "—¡Soy", "yo,", "el", "lobo!"}},
        {"A galinha ruiva: «Não!»\nÀ noite, três.",
         {"A", "galinha", "ruiva:", "«Não!»", "À", "noite,", "três."}},
        {"Pomtik’s 3 friends", {"Pomtik’s", "3", "friends"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wordsOf(c.subtitle), c.words) << c.subtitle;
}

TEST(ReadAlongTest, TimingFilesAreArraysOfStartAndEnd) {
    EXPECT_EQ(ParseWordTimes("[]"), std::vector<WordTime>{});
    EXPECT_EQ(ParseWordTimes("[[0.05,0.3],[0.3,0.72]]\n"),
              (std::vector<WordTime>{{0.05, 0.3}, {0.3, 0.72}}));
    for (const char* broken : {"", "{}", "[[1]]", "[[0,\"1\"]]", "[[0,1],", "[0.1,0.2]"})
        EXPECT_FALSE(ParseWordTimes(broken)) << broken;
}

TEST(ReadAlongTest, TheWordSpokenAtAMomentOfTheNarration) {
    // three words, a pause after the second
    const std::vector<WordTime> times = {{0.10, 0.40}, {0.40, 0.70}, {1.00, 1.50}};
    const std::vector<std::pair<double, int>> moments = {
        {0.0, -1}, {0.099, -1}, {0.10, 0},  {0.39, 0},
        {0.40, 1}, {0.80, 1},  // the pause keeps the word just read
        {1.00, 2}, {1.49, 2},   {1.50, -1}, {9.0, -1},
    };
    for (const auto& [seconds, word] : moments)
        EXPECT_EQ(WordAt(times, seconds), word) << seconds << " s";
    EXPECT_EQ(WordAt({}, 0.5), -1);
}

// Every page of every book in every language, as the demo server serves them:
// one timing entry per word the reader lights.
TEST(ReadAlongTest, TheTimingFilesOfEveryBookMatchTheWordsOfItsSubtitles) {
    const fs::path books = fs::path(POMTIK_BINARY_DIR) / "content" / "pomtik" / "v4" / "historias";
    ASSERT_TRUE(fs::is_directory(books)) << "no demo content: run `make content`";
    int checked = 0;
    for (const auto& [bundle, pages] : BookSubtitles::subtitles()) {
        SCOPED_TRACE(bundle);
        platform::ZipArchive zip;
        const auto opened = zip.open((books / bundle / (bundle + ".zip")).string());
        ASSERT_TRUE(opened) << opened.error().message;
        test::TempDir out;
        const std::string prefix = bundle.substr(0, bundle.size() - 2);
        for (std::size_t page = 0; page < pages->size(); ++page) {
            char name[128];
            std::snprintf(name, sizeof name, "%s/%s_%02zu.json", bundle.c_str(), prefix.c_str(),
                          page);
            SCOPED_TRACE(name);
            ASSERT_TRUE(zip.extractEntry(name, out.file("page.json")));
            std::ifstream in(out.file("page.json"));
            const std::string json((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            const auto times = ParseWordTimes(json);
            ASSERT_TRUE(times);
            EXPECT_EQ(times->size(), SplitWords((*pages)[page]).size());
        }
        ++checked;
    }
    EXPECT_EQ(checked, 15);
}

}  // namespace
}  // namespace pomtik
