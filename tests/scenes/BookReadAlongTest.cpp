// The reader lighting up the word being read, on the simulated clock: a book
// on the device made of one small picture and an 8 s narration per page (the
// cover's is 1.5 s), whose timing files spread each page's words evenly over
// their narration.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "ReaderSceneTest.h"
#include "books/BookProvider.h"
#include "books/BookSceneManager.h"
#include "books/BookSubtitles.h"
#include "books/ReadAlong.h"
#include "books/ReadAlongText.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/media/AudioSource.h"
#include "scenes/Scenes.h"

namespace pomtik {
namespace {

constexpr const char* kBundle = "os3porquinhosen";
constexpr int kPages = 17;
constexpr int kNarrationRate = 8000;
constexpr double kNarrationSeconds = 8;

std::vector<WordTime> evenTimes(const std::string& subtitle) {
    const std::size_t n = SplitWords(subtitle).size();
    std::vector<WordTime> times;
    const double each = n ? (kNarrationSeconds - 0.5) / static_cast<double>(n) : 0;
    for (std::size_t i = 0; i < n; ++i)
        times.push_back({0.1 + each * i, 0.1 + each * (i + 0.8)});
    return times;
}

class BookReadAlongTest : public test::ReaderSceneTest {
  public:
    BookReadAlongTest() : ReaderSceneTest(kBundle, kPages, 30) {}

    // A quiet narration long enough for every word to stay lit a few frames;
    // the mixer knows the sound by its content, whatever the file's name says.
    static void writeNarration(const std::string& path) {
        std::ofstream out(path, std::ios::binary);
        const auto samples = static_cast<std::uint32_t>(kNarrationRate * kNarrationSeconds);
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        u32(36 + samples * 2);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(kNarrationRate);
        u32(kNarrationRate * 2);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(samples * 2);
        const std::vector<char> quiet(samples * 2, 0);
        out.write(quiet.data(), static_cast<std::streamsize>(quiet.size()));
    }

    void putBook(bool timed) {
        putPages([](int page, const std::string& path) {
            if (page == 0)
                tone(page, path);
            else
                writeNarration(path);
        });
        if (!timed)
            return;
        const auto& subtitles = *BookSubtitles::subtitles().at(kBundle);
        for (int page = 0; page < kPages; ++page) {
            std::ofstream json(BookProvider::PagePath(kBundle, page, ".json"));
            json << "[";
            const auto times = evenTimes(subtitles[static_cast<std::size_t>(page)]);
            for (std::size_t i = 0; i < times.size(); ++i)
                json << (i ? "," : "") << "[" << times[i].start << "," << times[i].end << "]";
            json << "]";
        }
    }
    // Frames until the narration of `page` is playing from its start.
    void reachPage(BookSceneManager& reader, int page) {
        ASSERT_TRUE(runUntil([&] {
            return reader.currentPage == page && !reader.isFlipping &&
                   reader.audioSource->isPlaying();
        })) << "page "
            << page;
    }
    // The word lit on screen at each frame of the narration of the current
    // page, against the narration's clock.
    std::vector<std::pair<double, int>> litWhileReading(BookSceneManager& reader) {
        std::vector<std::pair<double, int>> seen;
        const int page = reader.currentPage;
        runUntil([&] {
            if (reader.currentPage != page || !reader.audioSource->isPlaying())
                return true;
            seen.emplace_back(reader.audioSource->time(), reader.readAlongText->highlightedWord);
            return false;
        });
        return seen;
    }
};

TEST_F(BookReadAlongTest, TheWordLitFollowsTheNarrationFromTheStartToTheEndOfAPage) {
    putBook(true);
    BookSceneManager& reader = openReader();
    ASSERT_NE(reader.readAlongText.get(), nullptr);
    reachPage(reader, 1);
    const std::string subtitle = subtitleOf(1);
    const auto times = evenTimes(subtitle);
    ASSERT_GT(times.size(), 10u);
    const auto seen = litWhileReading(reader);
    ASSERT_FALSE(seen.empty());
    const int last = static_cast<int>(times.size()) - 1;
    const int middle = last / 2;
    // On each frame, lit is the word whose stretch holds the narration's
    // moment; the frame's update may trail the clock by one frame.
    bool start = false, inMiddle = false, end = false, afterEnd = false;
    for (const auto& [t, lit] : seen) {
        if (t < times[0].start - 0.02) {
            EXPECT_EQ(lit, -1) << t;
        }
        if (t > times[0].start + 0.02 && t < times[1].start - 0.02) {
            EXPECT_EQ(lit, 0) << t;
            start = true;
        }
        if (t > times[middle].start + 0.02 && t < times[middle + 1].start - 0.02) {
            EXPECT_EQ(lit, middle) << t;
            inMiddle = true;
        }
        if (t > times[last].start + 0.02 && t < times[last].end - 0.02) {
            EXPECT_EQ(lit, last) << t;
            end = true;
        }
        if (t > times[last].end + 0.02) {
            EXPECT_EQ(lit, -1) << t;
            afterEnd = true;
        }
    }
    EXPECT_TRUE(start && inMiddle && end && afterEnd);
}

TEST_F(BookReadAlongTest, PauseSoundOffAndOnAndAFlipMidSentenceKeepToTheNarration) {
    putBook(true);
    BookSceneManager& reader = openReader();
    reachPage(reader, 1);
    reader.ToggleAutoPlay();  // off: the reader stays where it is sent
    runUntil([&] { return reader.audioSource->time() > 1; });
    harness.frames(1);
    const int midWord = reader.readAlongText->highlightedWord;
    EXPECT_GT(midWord, 0);

    // Sound off: the narration runs on silently and nothing is lit.
    reader.ToggleSound();
    harness.frames(1);
    bool litWhileMuted = false;
    runUntil([&] {
        litWhileMuted = litWhileMuted || reader.readAlongText->highlightedWord >= 0;
        return reader.audioSource->time() > 1.5;
    });
    EXPECT_FALSE(litWhileMuted);
    // Sound on: the page is read again from its first word.
    reader.ToggleSound();
    harness.frames(1);
    EXPECT_EQ(reader.readAlongText->highlightedWord, -1) << "before the first word";
    runUntil([&] { return reader.audioSource->time() > 0.15; });
    harness.frames(1);
    EXPECT_EQ(reader.readAlongText->highlightedWord, 0);

    // Next mid-sentence: the flip pauses the narration; the next page starts
    // unlit and lights its own first word.
    runUntil([&] { return reader.audioSource->time() > 0.7; });
    reader.OnNext();
    harness.frames(1);
    EXPECT_EQ(reader.readAlongText->highlightedWord, -1) << "nothing lit while the page turns";
    reachPage(reader, 2);
    EXPECT_EQ(reader.readAlongText->text, subtitleOf(2));
    runUntil([&] { return reader.audioSource->time() > 0.15; });
    harness.frames(1);
    EXPECT_EQ(reader.readAlongText->highlightedWord, 0);

    // Subtitles off: nothing is lit; on again: the word being read is.
    reader.ToggleSubtitles();
    harness.frames(1);
    EXPECT_EQ(reader.readAlongText->highlightedWord, -1);
    reader.ToggleSubtitles();
    harness.frames(1);
    EXPECT_GE(reader.readAlongText->highlightedWord, 0);
}

TEST_F(BookReadAlongTest, AWordSpokenAgainPlaysItsStretchThenTheNarrationGoesOn) {
    putBook(true);
    BookSceneManager& reader = openReader();
    reachPage(reader, 1);
    const auto times = evenTimes(subtitleOf(1));
    runUntil([&] { return reader.audioSource->time() > 3; });
    const double was = reader.audioSource->time();
    const int word = 5;
    reader.SpeakWord(word);
    harness.frames(1);
    EXPECT_NEAR(reader.audioSource->time(), times[word].start, 0.02);
    EXPECT_EQ(reader.readAlongText->highlightedWord, word);
    bool strayed = false;
    runUntil([&] {
        const int lit = reader.readAlongText->highlightedWord;
        strayed = strayed || (lit != word && reader.audioSource->time() < was - 0.1);
        return reader.audioSource->time() >= was;
    });
    EXPECT_FALSE(strayed) << "only the word is heard before the narration goes on";
    EXPECT_EQ(reader.currentPage, 1) << "autoplay does not take the word's end for the page's";
    EXPECT_NEAR(reader.audioSource->time(), was, 0.1);

    // With the sound off there is nothing to hear.
    reader.ToggleSound();
    harness.frames(1);
    const double silentAt = reader.audioSource->time();
    reader.SpeakWord(word);
    harness.frames(1);
    EXPECT_GT(reader.audioSource->time(), silentAt);
    EXPECT_LT(reader.audioSource->time(), times[word].start);
}

TEST_F(BookReadAlongTest, ABookWithoutTimingFilesReadsWithNothingLit) {
    putBook(false);
    BookSceneManager& reader = openReader();
    reachPage(reader, 1);
    bool lit = false;
    runUntil([&] {
        lit = lit || reader.readAlongText->highlightedWord >= 0;
        return reader.currentPage == 3;
    });
    EXPECT_EQ(reader.currentPage, 3) << "autoplay reads on";
    EXPECT_FALSE(lit);
    runUntil([&] { return !reader.isFlipping; });
    EXPECT_EQ(reader.subtitleText->text, subtitleOf(3));
}

}  // namespace
}  // namespace pomtik
