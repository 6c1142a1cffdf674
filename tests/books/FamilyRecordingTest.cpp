/*
 * Tests how a family's own reading of a page is timed and how it is stored. The parameterised
 * suites have MakeFamilyReading speak a page, hand the samples to FamilyRecording::TimeWords with
 * the text of that page or another, and expect either times near the known onsets or no times at
 * all. The remaining tests cover the rival texts, the spreading of reported words over a subtitle,
 * and what is kept per bundle: recordings, timing, the reader's face and name, and the choice of
 * voice. That choice lives in the preference store and the rest in files beside the book.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "books/BookSubtitles.h"
#include "books/FamilyRecording.h"
#include "platform/io/Files.h"
#include "platform/io/PreferenceStore.h"
#include "platform/media/AudioClip.h"
#include "platform/media/Microphone.h"
#include "platform/media/SpeechAlignment.h"
#include "support/FamilyReading.h"
#include "support/Harness.h"

namespace pomtik {
namespace {

using test::FamilyStyle;

// An unknown bundle throws from at(), but the page index is not checked, so it must lie within the
// book. The -1 that marks a silent room must not get here.
std::string pageOf(const std::string& bundle, int page) {
    return (*BookSubtitles::subtitles().at(bundle))[static_cast<std::size_t>(page)];
}

// Takes the value at the nearest rank of a sorted copy. With 21 values and a share of 0.95 that is
// index 19, the second largest. The list must hold at least one value, as size() - 1 would wrap
// round on an empty one.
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
    // An assertion that ends the test, since the reading is dereferenced right after.
    ASSERT_TRUE(reading) << "no espeak-ng voice for " << language;
    const std::vector<WordTime> times =
        FamilyRecording::TimeWords(subtitle, language, reading->samples, reading->rate);
    // One time per word is what lets errors be taken by index below; a word too many or too few
    // would compare every later word with the wrong onset.
    ASSERT_EQ(times.size(), reading->onsets.size());
    ASSERT_EQ(times.size(), SplitWords(subtitle).size());
    std::vector<double> errors;
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Starts are measured against the truth. Ends are held just to not coming before their own
        // start, so a word may run into the next one.
        errors.push_back(std::fabs(times[i].start - reading->onsets[i]));
        EXPECT_LE(times[i].start, times[i].end) << "word " << i;
        if (i > 0) {
            EXPECT_LE(times[i - 1].start, times[i].start) << "word " << i;
        }
    }
    // Half the words must start within 60 ms of the truth and nearly all within 150 ms. Of 40
    // words the second check looks at index 37, so the two worst may be further off.
    EXPECT_LE(percentile(errors, 0.5), 0.06);
    EXPECT_LE(percentile(errors, 0.95), 0.15);
    // The lead silence is no word.
    EXPECT_GE(times.front().start, c.style.leadSeconds - 0.1);
}

// One reading per language. The Portuguese one keeps FamilyStyle's defaults; the others change
// just the fields they name, so speed goes from 125 to 175 and pitch from 30 to 60.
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
    // Also asked for the silent room, which has no reading bundle; the result is not used there.
    const std::string readingLanguage = FamilyRecording::LanguageOf(c.readingBundle);
    std::vector<float> samples;
    int rate = platform::Microphone::kRate;
    if (c.readingPage >= 0) {
        // Spoken in the language of the text being read, while TimeWords below is told the
        // language of the text expected.
        auto reading =
            test::MakeFamilyReading(pageOf(c.readingBundle, c.readingPage), readingLanguage, {});
        ASSERT_TRUE(reading);
        samples = reading->samples;
        rate = reading->rate;
    } else {
        // A fixed seed gives the same noise on every run, so a failure can be repeated.
        std::uint32_t seed = 7;
        samples.resize(static_cast<std::size_t>(rate * 8));
        for (float& s : samples) {
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves 24 bits, which a float holds exactly. Dividing by 2^23 and taking 1
            // away gives -1 up to just under 1, and the factor brings that down to a faint hiss. A
            // shifted value of 12582912 becomes 1.5, then 0.5, then 0.005.
            s = 0.01f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        }
    }
    EXPECT_TRUE(
        FamilyRecording::TimeWords(pageOf(c.bundle, c.textPage), language, samples, rate).empty());
}

// Both stories of the first case are Spanish, so the text alone has to give the mismatch away, not
// the language. The case names become test names, which googletest wants unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Readings, FamilyTimingUnlitTest,
                         ::testing::Values(UnlitCase{"AnotherStory", "os3porquinhoses", 2,
                                                     "agalinharuivaes", 5},
                                           UnlitCase{"NobodyReading", "opatinhofeiopt", 5, "", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WhichTextCase {
    const char* name;
    const char* bundle;
    int textPage;               // the page the reading is timed as
    const char* readingBundle;  // the text actually read
    int readingPage;
    bool lit;
};

class FamilyTimingWhichTextTest : public ::testing::TestWithParam<WhichTextCase> {};

// A parent who reads the page before or after, or the page in the book's
// other language, close as those are in sound, gets nothing lit; the page
// itself, read by a voice far from the reference, is still timed.
TEST_P(FamilyTimingWhichTextTest, OnlyAReadingOfThePageItselfIsTimed) {
    const WhichTextCase c = GetParam();
    const std::string language = FamilyRecording::LanguageOf(c.bundle);
    auto reading = test::MakeFamilyReading(pageOf(c.readingBundle, c.readingPage),
                                           FamilyRecording::LanguageOf(c.readingBundle),
                                           {.variant = "grandma", .speed = 115, .pitch = 70});
    ASSERT_TRUE(reading);
    // The suites above pass no rivals. Here RivalsOf supplies the texts this page is likely to be
    // mistaken for, and TimeWords must return nothing when the reading is one of them.
    const std::vector<WordTime> times =
        FamilyRecording::TimeWords(pageOf(c.bundle, c.textPage), language, reading->samples,
                                   reading->rate, FamilyRecording::RivalsOf(c.bundle, c.textPage));
    EXPECT_EQ(times.empty(), !c.lit);
}

// In the four unlit cases the text read is among the rivals of the page it is timed as: the page
// after 13, the page before 9, and pages 5 and 7 in another language. The first case uses the same
// voice and must be timed, so refusing everything would not pass.
INSTANTIATE_TEST_SUITE_P(
    Readings, FamilyTimingWhichTextTest,
    ::testing::Values(
        WhichTextCase{"ThePage", "achapeuzinhovermelhoen", 13, "achapeuzinhovermelhoen", 13, true},
        WhichTextCase{"TheNextPage", "achapeuzinhovermelhoen", 13, "achapeuzinhovermelhoen", 14,
                      false},
        WhichTextCase{"ThePageBefore", "agalinharuivapt", 9, "agalinharuivapt", 8, false},
        WhichTextCase{"ThePageInSpanish", "os3porquinhospt", 5, "os3porquinhoses", 5, false},
        WhichTextCase{"ThePageInEnglish", "opatinhofeioes", 7, "opatinhofeioen", 7, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FamilyRecordingRivals, AreTheNeighbouringPagesAndThePageInTheOtherLanguages) {
    const auto& pages = *BookSubtitles::subtitles().at("agalinharuivaes");
    // The order is fixed: the page before, the page after, then the same page in the other
    // languages. Page 4 has both neighbours and two other languages, so four in all.
    const std::vector<FamilyRecording::Rival> rivals =
        FamilyRecording::RivalsOf("agalinharuivaes", 4);
    ASSERT_EQ(rivals.size(), 4u);
    EXPECT_EQ(rivals[0].text, pages[3]);
    EXPECT_EQ(rivals[1].text, pages[5]);
    EXPECT_EQ(rivals[2].text, pageOf("agalinharuivapt", 4));
    EXPECT_EQ(rivals[2].language, "pt");
    EXPECT_EQ(rivals[3].text, pageOf("agalinharuivaen", 4));
    EXPECT_EQ(rivals[3].language, "en");
    // the first page has no page before it; an unknown book no rivals
    EXPECT_EQ(FamilyRecording::RivalsOf("agalinharuivaes", 0).size(), 3u);
    EXPECT_TRUE(FamilyRecording::RivalsOf("nosuchbookes", 2).empty());
}

TEST(SubtitleWordSpans, ReportsFallToTheWordsOfTheSubtitle) {
    const std::string subtitle = "«No podemos», dijo\nla out of—";
    // code point offsets into the subtitle, as espeak-ng reports them
    const std::vector<ReportedWord> reported = {{1, 2, 0.1, 0.3},  {4, 0, 0.3, 0.8},
                                                {14, 4, 0.9, 1.2}, {8, 0, 1.2, 1.2},
                                                {19, 2, 1.3, 1.5}, {22, 3, 1.6, 2.0}};
    // Offsets count from 0 in code points, not bytes: "podemos" starts at 4, though « takes two
    // bytes in UTF-8. A report of length 0 still falls to the word it points into. The one at
    // offset 8 points into "podemos" again, out of order and with no duration, and must not
    // stretch that word to 1.2.
    const std::vector<WordTime> spans = SubtitleWordSpans(subtitle, reported);
    // Punctuation stays with its word and a line break parts words as a space does: «No, podemos»,
    // dijo, la, out, of—.
    ASSERT_EQ(spans.size(), 6u);
    const std::vector<WordTime> expected = {{0.1, 0.3}, {0.3, 0.8}, {0.9, 1.2}, {1.3, 1.5}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(spans[i].start, expected[i].start, 1e-9) << i;
        EXPECT_NEAR(spans[i].end, expected[i].end, 1e-9) << i;
    }
    // "out of" heard as one word: shared by length
    EXPECT_NEAR(spans[4].start, 1.6, 1e-9);
    // The report runs 0.4 seconds from 1.6. "out" and "of—" are three characters each with the
    // dash counted, so they get half each and meet at 1.8.
    EXPECT_NEAR(spans[4].end, 1.8, 1e-9);
    EXPECT_NEAR(spans[5].end, 2.0, 1e-9);
}

// googletest builds a new fixture for each test, and with it a new harness.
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
    // Comes after SaveRecording, which drops any timing the page already had; the other way round
    // this timing would be lost.
    ASSERT_TRUE(FamilyRecording::SaveTiming(bundle, 3, {{0.5, 0.75}, {1, 1.5}}));
    // The folder is the bundle's name with .family added, next to the book's own folder and not
    // inside it, so removing the downloaded book does not reach it.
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
    // Delete takes more than the audio: the choice of voice and the folder itself have to go as
    // well.
    EXPECT_FALSE(FamilyRecording::HasAny(bundle));
    EXPECT_FALSE(FamilyRecording::IsChosen(bundle));
    EXPECT_TRUE(FamilyRecording::RecordedBooks().empty());
    EXPECT_FALSE(std::filesystem::exists(FamilyRecording::Folder(bundle)));
    // The book's own folder is never reached through a name with a path in it.
    EXPECT_FALSE(FamilyRecording::Delete("../agalinharuivapt"));
    EXPECT_FALSE(FamilyRecording::SaveRecording("a/b", 0, tone, platform::Microphone::kRate));
}

TEST_F(FamilyStorageTest, WhoReadsIsKeptBesideTheRecordingsAndOnlyAsOneOfTheFaces) {
    const std::string bundle = "opatinhofeioes";
    EXPECT_EQ(FamilyRecording::Recorder(bundle), "");
    EXPECT_EQ(FamilyRecording::RecorderArt(bundle), "icon_family_voice");
    ASSERT_TRUE(FamilyRecording::SetRecorder(bundle, "grandpa"));
    EXPECT_EQ(FamilyRecording::Recorder(bundle), "grandpa");
    EXPECT_EQ(FamilyRecording::RecorderArt(bundle), "icon_recorder_grandpa");
    // Picked before any page is recorded, the book has no recordings yet.
    EXPECT_FALSE(FamilyRecording::HasAny(bundle));

    // Names that are not among the faces, and bundles with a path in them, are refused, and a
    // refused call leaves the stored face as it was.
    EXPECT_FALSE(FamilyRecording::SetRecorder(bundle, "../../pomtik_face"));
    EXPECT_FALSE(FamilyRecording::SetRecorder("a/b", "mum"));
    EXPECT_EQ(FamilyRecording::Recorder(bundle), "grandpa");
    // What the file holds is only ever one of the faces.
    for (const char* stored : {R"({"icon":"../../pomtik_face"})", R"({"icon":7})", "not json"}) {
        // Writes past SetRecorder's check, so Recorder has to check again on reading. An unknown
        // face, a value of the wrong type and text that is no JSON all read as nobody picked, with
        // the general icon.
        ASSERT_TRUE(platform::writeFile(FamilyRecording::RecorderPath(bundle), stored));
        EXPECT_EQ(FamilyRecording::Recorder(bundle), "") << stored;
        EXPECT_EQ(FamilyRecording::RecorderArt(bundle), "icon_family_voice") << stored;
    }
    // Not every face's art begins with icon_recorder_, so the name cannot be made by adding that
    // prefix.
    EXPECT_EQ(FamilyRecording::RecorderArtOf("heart"), "icon_heart");
}

TEST_F(FamilyStorageTest, TheChosenVoiceOutlivesARestartAndNotItsRecordings) {
    const std::string bundle = "os3porquinhosen";
    const std::vector<float> tone(static_cast<std::size_t>(platform::Microphone::kRate), 0.2f);
    ASSERT_TRUE(FamilyRecording::SaveRecording(bundle, 2, tone, platform::Microphone::kRate));
    FamilyRecording::Choose(bundle, true);
    EXPECT_FALSE(FamilyRecording::IsChosen("os3porquinhospt"));

    // A new process finds the same store.
    ASSERT_TRUE(platform::PreferenceStore::open(harness.prefsPath()));
    EXPECT_TRUE(FamilyRecording::IsChosen(bundle));
    FamilyRecording::Choose(bundle, false);
    ASSERT_TRUE(platform::PreferenceStore::open(harness.prefsPath()));
    EXPECT_FALSE(FamilyRecording::IsChosen(bundle));

    // Deleted, the recordings take the choice with them: a new recording of
    // the book starts on the packaged narration.
    FamilyRecording::Choose(bundle, true);
    ASSERT_TRUE(FamilyRecording::Delete(bundle));
    ASSERT_TRUE(platform::PreferenceStore::open(harness.prefsPath()));
    // Recorded again before asking, so the answer below cannot be put down to the book having no
    // recordings.
    ASSERT_TRUE(FamilyRecording::SaveRecording(bundle, 2, tone, platform::Microphone::kRate));
    EXPECT_FALSE(FamilyRecording::IsChosen(bundle));
}

TEST(FamilyRecorderName, IsTextToShowAndNothingElse) {
    // Control characters vanish with nothing in their place, so a line break joins "Ana" and
    // "Beto". Broken UTF-8 loses just the bad byte: the space after \xC3 stays, which leaves two
    // in a row. The cut at twenty counts characters, so é, two bytes long, counts once and is not
    // split. Markup, quotes and slashes are kept as plain text.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"Grandma Rosa", "Grandma Rosa"},
        {"Vovó Zé ❤", "Vovó Zé ❤"},
        {"<b>Tía</b> & \"../\"", "<b>Tía</b> & \"../\""},
        {"Ana\nBeto\t\x7f!", "AnaBeto!"},
        {"broken \xC3 byte \xFF", "broken  byte "},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},
        {"ééééééééééééééééééééé", "éééééééééééééééééééé"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FamilyRecording::CleanRecorderName(c.typed), c.kept) << c.typed;
}

TEST_F(FamilyStorageTest, TheNameTypedIsKeptBesideTheFaceAsTyped) {
    const std::string bundle = "achapeuzinhovermelhopt";
    EXPECT_EQ(FamilyRecording::RecorderName(bundle), "");
    // The quotes would end a JSON string early if they were not escaped on the way into the file.
    ASSERT_TRUE(FamilyRecording::SetRecorderName(bundle, "Vovó \"Zé\" <3"));
    ASSERT_TRUE(FamilyRecording::SetRecorder(bundle, "grandpa"));
    // Face and name share one file, so SetRecorder has to carry over the name already there, and
    // SetRecorderName the face.
    EXPECT_EQ(FamilyRecording::RecorderName(bundle), "Vovó \"Zé\" <3");
    EXPECT_EQ(FamilyRecording::Recorder(bundle), "grandpa");
    // Clears the name alone; the face picked stays.
    ASSERT_TRUE(FamilyRecording::SetRecorderName(bundle, ""));
    EXPECT_EQ(FamilyRecording::RecorderName(bundle), "");
    EXPECT_EQ(FamilyRecording::Recorder(bundle), "grandpa");
    // Nothing a name holds becomes a file: the folder keeps its one file.
    ASSERT_TRUE(FamilyRecording::SetRecorderName(bundle, "../../x/y.json"));
    EXPECT_EQ(FamilyRecording::RecorderName(bundle), "../../x/y.json");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FamilyRecording::Folder(bundle)))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"recorder.json"});
    // A name written by something else is read as the app would keep it.
    ASSERT_TRUE(platform::writeFile(FamilyRecording::RecorderPath(bundle),
                                    R"({"icon":"mum","name":"Mãe\u0000\u001b[2Jzinha"})"));
    // The JSON escapes turn into NUL and ESC when parsed, and reading drops both. The "[2J" after
    // the ESC is ordinary text by itself, so it stays.
    EXPECT_EQ(FamilyRecording::RecorderName(bundle), "Mãe[2Jzinha");
    EXPECT_FALSE(FamilyRecording::SetRecorderName("../x", "Ana"));
}

}  // namespace
}  // namespace pomtik
