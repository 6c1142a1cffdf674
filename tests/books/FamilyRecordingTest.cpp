#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "books/BookSubtitles.h"
#include "books/FamilyRecording.h"
#include "platform/io/Files.h"
#include "platform/media/AudioClip.h"
#include "platform/media/Microphone.h"
#include "platform/media/SpeechAlignment.h"
#include "support/FamilyReading.h"
#include "support/Harness.h"

namespace pomtik {
namespace {

using test::FamilyStyle;

std::string pageOf(const std::string& bundle, int page) {
    return (*BookSubtitles::subtitles().at(bundle))[static_cast<std::size_t>(page)];
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(std::lround(share * (values.size() - 1)))];
}

struct TimingCase {
    const char* bundle;
    int page;
    FamilyStyle style;
};

class FamilyTimingTest : public ::testing::TestWithParam<TimingCase> {};

// A reading slower or faster than the reference, in another voice, with
// silence round it and between sentences and one word said twice, is timed
// close to its true onsets.
TEST_P(FamilyTimingTest, WordsOfAFamilyReadingAreTimedNearTheirTrueOnsets) {
    const TimingCase c = GetParam();
    const std::string subtitle = pageOf(c.bundle, c.page);
    const std::string language = FamilyRecording::LanguageOf(c.bundle);
    auto reading = test::MakeFamilyReading(subtitle, language, c.style);
    ASSERT_TRUE(reading) << "no espeak-ng voice for " << language;
    const std::vector<WordTime> times =
        FamilyRecording::TimeWords(subtitle, language, reading->samples, reading->rate);
    ASSERT_EQ(times.size(), reading->onsets.size());
    ASSERT_EQ(times.size(), SplitWords(subtitle).size());
    std::vector<double> errors;
    for (std::size_t i = 0; i < times.size(); ++i) {
        errors.push_back(std::fabs(times[i].start - reading->onsets[i]));
        EXPECT_LE(times[i].start, times[i].end) << "word " << i;
        if (i > 0) {
            EXPECT_LE(times[i - 1].start, times[i].start) << "word " << i;
        }
    }
    EXPECT_LE(percentile(errors, 0.5), 0.06);
    EXPECT_LE(percentile(errors, 0.95), 0.15);
    // The lead silence is no word.
    EXPECT_GE(times.front().start, c.style.leadSeconds - 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, FamilyTimingTest,
    ::testing::Values(
        TimingCase{"os3porquinhospt", 1, {}},
        TimingCase{"achapeuzinhovermelhoes", 4, {.variant = "m3", .speed = 175, .pitch = 30}},
        TimingCase{"opatinhofeioen",
                   7,
                   {.variant = "f2", .speed = 125, .pitch = 60, .sentencePauseSeconds = 1.6}}));

struct UnlitCase {
    const char* name;
    const char* bundle;
    int textPage;               // the text the reading is timed against
    const char* readingBundle;  // the text actually read
    int readingPage;            // -1 for a room with nobody reading
};

class FamilyTimingUnlitTest : public ::testing::TestWithParam<UnlitCase> {};

// Lighting the wrong words is worse than lighting none.
TEST_P(FamilyTimingUnlitTest, AReadingThatIsNotOfTheTextLightsNothing) {
    const UnlitCase c = GetParam();
    const std::string language = FamilyRecording::LanguageOf(c.bundle);
    const std::string readingLanguage = FamilyRecording::LanguageOf(c.readingBundle);
    std::vector<float> samples;
    int rate = platform::Microphone::kRate;
    if (c.readingPage >= 0) {
        auto reading =
            test::MakeFamilyReading(pageOf(c.readingBundle, c.readingPage), readingLanguage, {});
        ASSERT_TRUE(reading);
        samples = reading->samples;
        rate = reading->rate;
    } else {
        std::uint32_t seed = 7;
        samples.resize(static_cast<std::size_t>(rate * 8));
        for (float& s : samples) {
            seed = seed * 1664525u + 1013904223u;
            s = 0.01f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        }
    }
    EXPECT_TRUE(
        FamilyRecording::TimeWords(pageOf(c.bundle, c.textPage), language, samples, rate).empty());
}

INSTANTIATE_TEST_SUITE_P(Readings, FamilyTimingUnlitTest,
                         ::testing::Values(UnlitCase{"AnotherStory", "os3porquinhoses", 2,
                                                     "agalinharuivaes", 5},
                                           UnlitCase{"NobodyReading", "opatinhofeiopt", 5, "", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SubtitleWordSpans, ReportsFallToTheWordsOfTheSubtitle) {
    const std::string subtitle = "«No podemos», dijo\nla out of—";
    // code point offsets into the subtitle, as espeak-ng reports them
    const std::vector<ReportedWord> reported = {{1, 2, 0.1, 0.3},  {4, 0, 0.3, 0.8},
                                                {14, 4, 0.9, 1.2}, {8, 0, 1.2, 1.2},
                                                {19, 2, 1.3, 1.5}, {22, 3, 1.6, 2.0}};
    const std::vector<WordTime> spans = SubtitleWordSpans(subtitle, reported);
    ASSERT_EQ(spans.size(), 6u);
    const std::vector<WordTime> expected = {{0.1, 0.3}, {0.3, 0.8}, {0.9, 1.2}, {1.3, 1.5}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(spans[i].start, expected[i].start, 1e-9) << i;
        EXPECT_NEAR(spans[i].end, expected[i].end, 1e-9) << i;
    }
    // "out of" heard as one word: shared by length
    EXPECT_NEAR(spans[4].start, 1.6, 1e-9);
    EXPECT_NEAR(spans[4].end, 1.8, 1e-9);
    EXPECT_NEAR(spans[5].end, 2.0, 1e-9);
}

class FamilyStorageTest : public ::testing::Test {
  public:
    test::Harness harness;
};

TEST_F(FamilyStorageTest, ARecordedPageIsKeptBesideTheBookPlayableAndGoesWithTheBooksRecordings) {
    const std::string bundle = "agalinharuivapt";
    std::vector<float> tone(static_cast<std::size_t>(platform::Microphone::kRate * 2));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] =
            0.3f * static_cast<float>(std::sin(2 * M_PI * 440 * i / platform::Microphone::kRate));
    EXPECT_FALSE(FamilyRecording::HasAny(bundle));
    ASSERT_TRUE(FamilyRecording::SaveRecording(bundle, 3, tone, platform::Microphone::kRate));
    ASSERT_TRUE(FamilyRecording::SaveTiming(bundle, 3, {{0.5, 0.75}, {1, 1.5}}));
    EXPECT_EQ(FamilyRecording::RecordingPath(bundle, 3),
              platform::pathJoin(platform::dataFolder(), "agalinharuivapt.family/page_03.ogg"));
    EXPECT_TRUE(FamilyRecording::HasRecording(bundle, 3));
    EXPECT_FALSE(FamilyRecording::HasRecording(bundle, 4));
    EXPECT_EQ(FamilyRecording::WordTimes(bundle, 3),
              (std::vector<WordTime>{{0.5, 0.75}, {1, 1.5}}));
    EXPECT_EQ(FamilyRecording::RecordedBooks(), std::vector<std::string>{bundle});

    platform::AudioClipPtr clip =
        platform::AudioClip::loadFile(FamilyRecording::RecordingPath(bundle, 3));
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 2.0, 0.05);

    // Recording a page again drops its old timing until the new one is made.
    ASSERT_TRUE(FamilyRecording::SaveRecording(bundle, 3, tone, platform::Microphone::kRate));
    EXPECT_TRUE(FamilyRecording::WordTimes(bundle, 3).empty());

    FamilyRecording::Choose(bundle, true);
    EXPECT_TRUE(FamilyRecording::IsChosen(bundle));
    EXPECT_TRUE(FamilyRecording::Delete(bundle));
    EXPECT_FALSE(FamilyRecording::HasAny(bundle));
    EXPECT_FALSE(FamilyRecording::IsChosen(bundle));
    EXPECT_TRUE(FamilyRecording::RecordedBooks().empty());
    EXPECT_FALSE(std::filesystem::exists(FamilyRecording::Folder(bundle)));
    // The book's own folder is never reached through a name with a path in it.
    EXPECT_FALSE(FamilyRecording::Delete("../agalinharuivapt"));
    EXPECT_FALSE(FamilyRecording::SaveRecording("a/b", 0, tone, platform::Microphone::kRate));
}

}  // namespace
}  // namespace pomtik
