// The reader as a child meets it: the real scene, a book on the device made
// of one small picture and a 1.5 s narration per page.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "ReaderSceneTest.h"
#include "books/BookPage.h"
#include "books/BookProvider.h"
#include "books/BookSceneManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Picture.h"
#include "platform/ui/Button.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/Scenes.h"
#include "shell/Navigator.h"
#include "shell/WindDownTimer.h"

namespace pomtik {
namespace {

// Runs the real reader scene on simulated time and checks autoplay, the arrows, dragging, sound,
// late pages, leaving, subtitles and the wind-down. All but one of the tests first put a book's
// pages in place and then open the reader, since the reader loads them as it goes. After that they
// alternate between advancing time with run or runUntil and reading the manager's public fields. A
// place on the strip is checked by comparing stripX, where the book is, with target, where a page
// should rest. Tests that need a page to stay put turn autoplay off first.
constexpr const char* kReaderBundle = "acigarraeaformigapt";
constexpr int kReaderPages = 15;
// Must match the length of the clips that tone writes, because the time limits and the pace checks
// below are computed from it.
constexpr double kReaderNarrationSeconds = 1.5;

class BookReaderTest : public test::ReaderSceneTest {
  public:
    BookReaderTest() : ReaderSceneTest(kReaderBundle, kReaderPages, 20) {}

    void putBook(bool narration = true) { putPages(narration ? Narrate(tone) : Narrate()); }
    // openReader returns before any page has arrived, so tests that index pageObjects or turn to
    // page 1 start from here.
    BookSceneManager& openAndWaitForTwoPages() {
        BookSceneManager& reader = openReader();
        runUntil([&] { return reader.pageObjects.size() >= 2; });
        return reader;
    }
    static float stripX(const BookSceneManager& reader) {
        return reader.bookObject->worldPosition().x;
    }
    // The strip moves left as pages advance, hence the subtraction. pageWidth is in the strip's
    // local units and canvasScale brings it to world units: with a width of 1000 and a scale of
    // 1.5, page 2 rests 3000 left of the start.
    static float target(const BookSceneManager& reader, int page) {
        return reader.initialBookPosition - reader.pageWidth * page * reader.canvasScale;
    }
};

TEST_F(BookReaderTest, ReadsAloudPageByPageToTheLastWithAutoplay) {
    putBook();
    BookSceneManager& reader = openAndWaitForTwoPages();
    // Opened: all three settings on, the cover's narration at full volume.
    EXPECT_TRUE(reader.isAutoPlayEnabled && reader.isSoundEnabled && reader.isSubtitlesEnabled);
    EXPECT_EQ(reader.pageToLoad, 2) << "pages 0 and 1 at start, no more";
    EXPECT_FLOAT_EQ(reader.audioSource->volume(), 1.0f);
    EXPECT_TRUE(reader.audioSource->isPlaying());
    EXPECT_EQ(reader.subtitleText->text, "");
    EXPECT_EQ(reader.currentPageImage->texture, reader.pageObjects[0]->pageImage->texture);
    EXPECT_GT(reader.pageWidth, 0);

    int turns = 0;
    int shownPage = 0;
    // These flags are set inside the loop and checked once after it, so a fault lasting many
    // frames is reported a single time.
    bool aheadOfTheReader = false;
    bool wrongSubtitle = false;
    runUntil(
        [&] {
            // On page 3 the pages 0 to 4 may exist, which is five objects, or currentPage + 2; a
            // sixth would be too early.
            if (static_cast<int>(reader.pageObjects.size()) > reader.currentPage + 2)
                aheadOfTheReader = true;
            // currentPage changes as soon as a flip starts, while the text is only due when the
            // flip is over, so frames in mid-flip are skipped.
            if (!reader.isFlipping && reader.subtitleText->text != subtitleOf(reader.currentPage))
                wrongSubtitle = true;
            if (reader.currentPage != shownPage) {
                ++turns;
                shownPage = reader.currentPage;
            }
            // On the last page autoplay still tries to turn. That flip is refused and leaves
            // isFlipping set, so the three conditions together mean the last narration has ended
            // and the attempt has been made.
            return reader.currentPage == kReaderPages - 1 && !reader.audioSource->isPlaying() &&
                   reader.isFlipping;
        },
        kReaderPages * (kReaderNarrationSeconds + 1) + 5);
    EXPECT_EQ(turns, kReaderPages - 1);
    EXPECT_FALSE(aheadOfTheReader) << "pages load one ahead of the reader, never more";
    EXPECT_FALSE(wrongSubtitle);
    EXPECT_EQ(reader.pageObjects.size(), static_cast<std::size_t>(kReaderPages));
    // Another 3 s, two narrations long, would show a late turn or a return to the cover.
    run(kReaderNarrationSeconds * 2);
    EXPECT_EQ(reader.currentPage, kReaderPages - 1) << "autoplay ends on the last page";
    EXPECT_TRUE(reader.isControlsAvailable()) << "the controls come back on the last page";
    EXPECT_FALSE(reader.nextButton->interactable);
    EXPECT_TRUE(reader.previousButton->interactable);
    EXPECT_NEAR(stripX(reader), target(reader, kReaderPages - 1), 0.5);
}

// A flip with no page to go to pauses the narration and leaves isFlipping set, and that holds
// autoplay back. Only a move that completes clears the flag and starts a narration again.
TEST_F(BookReaderTest, ARefusedFlipStopsAutoplayUntilAMoveCompletes) {
    putBook();
    BookSceneManager& reader = openAndWaitForTwoPages();
    const float atRest = stripX(reader);
    reader.OnPrevious();  // on the cover
    EXPECT_TRUE(reader.audioSource->isPaused());
    // Twice the narration's length, so autoplay would have turned the page by now had it still
    // been running.
    run(kReaderNarrationSeconds * 2);
    EXPECT_EQ(reader.currentPage, 0);
    EXPECT_TRUE(reader.isFlipping);
    EXPECT_EQ(stripX(reader), atRest) << "nothing moves";

    // Next with page 1 there: an eased move of one page in half of flipSpeed.
    reader.OnNext();
    EXPECT_EQ(reader.currentPage, 1);
    EXPECT_EQ(reader.pageToLoad, 3) << "page 2 is asked for";
    EXPECT_FALSE(reader.nextButton->interactable);
    EXPECT_FALSE(reader.previousButton->interactable);
    // flipSpeed is a time in seconds, not a speed. The strip travels during its first half, and
    // the arrows stay disabled until the whole of it has passed.
    const double move = reader.flipSpeed * 0.5;
    run(move / 2);
    const float halfway = stripX(reader);
    // Only the bounds are checked, because an eased move need not be at the exact midpoint after
    // half its time.
    EXPECT_LT(halfway, atRest);
    EXPECT_GT(halfway, target(reader, 1));
    // The two extra sixtieths of a second let the frame that ends the move run, along with what
    // follows from it.
    run(move / 2 + 2.0 / 60);
    EXPECT_NEAR(stripX(reader), target(reader, 1), 0.5);
    EXPECT_NEAR(atRest - stripX(reader), reader.pageWidth * reader.canvasScale, 0.5);
    EXPECT_FALSE(reader.isFlipping);
    EXPECT_EQ(reader.subtitleText->text, subtitleOf(1));
    EXPECT_TRUE(reader.audioSource->isPlaying()) << "page 1's narration plays";
    EXPECT_FALSE(reader.nextButton->interactable) << "the arrows rest for flipSpeed";
    // The second half of flipSpeed, after which the arrows must work again.
    run(reader.flipSpeed - move);
    EXPECT_TRUE(reader.nextButton->interactable);
    EXPECT_TRUE(reader.previousButton->interactable);

    // Autoplay goes on from there.
    EXPECT_TRUE(runUntil([&] { return reader.currentPage == 2; }, kReaderNarrationSeconds + 2));
}

TEST_F(BookReaderTest, LettingGoOfTheStripFlipsOrKeepsByHowFarItWasPulled) {
    putBook();
    BookSceneManager& reader = openAndWaitForTwoPages();
    reader.OnNext();
    ASSERT_TRUE(runUntil([&] { return !reader.isFlipping && reader.pageObjects.size() >= 3; }));
    reader.ToggleAutoPlay();  // off, so only the releases turn pages
    ASSERT_FALSE(reader.isAutoPlayEnabled);
    struct Release {
        float pulledRight;  // in page widths
        int pageAfter;
    };
    // The releases build on each other, starting from page 1. Pulling left by 0.15 keeps page 1
    // and by 0.25 goes to 2; pulling right by 0.25 returns to 1, 0.15 keeps it, and 0.25 reaches
    // the cover. The threshold therefore has to lie between 0.15 and 0.25 of a page, in both
    // directions.
    const Release releases[] = {{-0.15f, 1}, {-0.25f, 2}, {0.25f, 1}, {0.15f, 1}, {0.25f, 0}};
    for (const Release& release : releases) {
        SCOPED_TRACE(release.pulledRight);
        platform::Object& strip = *reader.bookObject;
        // Shifts the strip directly in place of a drag. localPosition is in the same units as
        // pageWidth, so canvasScale is not applied here as it is in target.
        strip.localPosition.x += release.pulledRight * reader.pageWidth;
        reader.OnPagerPointerUp();
        ASSERT_TRUE(runUntil([&] { return !reader.isFlipping; }, 3));
        EXPECT_EQ(reader.currentPage, release.pageAfter);
        EXPECT_NEAR(stripX(reader), target(reader, release.pageAfter), 0.5);
        EXPECT_EQ(reader.currentPageImage->texture,
                  reader.pageObjects[reader.currentPage]->pageImage->texture);
    }
}

TEST_F(BookReaderTest, SoundTogglesWorkWithNoNarrationAndMutingKeepsThePace) {
    putBook();
    BookSceneManager& reader = openReader();
    ASSERT_TRUE(reader.audioClips.empty()) << "nothing has arrived yet";
    reader.ToggleSound();
    EXPECT_TRUE(reader.isSoundEnabled);
    EXPECT_FLOAT_EQ(reader.audioSource->volume(), 1.0f);
    EXPECT_FALSE(reader.audioSource->isPlaying());
    // Opening switches it once more, as it does every setting.
    ASSERT_TRUE(runUntil([&] { return reader.pageObjects.size() >= 2; }));
    // Untouched, the setting is on once the book has opened, as the autoplay test sees. The early
    // toggle had already put it on, so the switch at opening turns it off.
    EXPECT_FALSE(reader.isSoundEnabled);
    EXPECT_FLOAT_EQ(reader.audioSource->volume(), 0.0f);

    // The sound is off here, so reaching page 1 shows that a silent narration still drives
    // autoplay.
    ASSERT_TRUE(runUntil([&] { return reader.currentPage == 1 && !reader.isFlipping; }));
    // Moves well into the clip, so that a restart can be told from a narration that simply carried
    // on.
    run(0.5);
    reader.ToggleSound();  // back on: the page's narration starts again
    EXPECT_FLOAT_EQ(reader.audioSource->volume(), 1.0f);
    EXPECT_LT(reader.audioSource->time(), 0.05);
    reader.ToggleSound();  // muted: it restarts silently and keeps the pace
    EXPECT_TRUE(reader.audioSource->isPlaying());
    EXPECT_FLOAT_EQ(reader.audioSource->volume(), 0.0f);
    // 1.3 s after the restart the 1.5 s clip is still running. Without a restart it would stand at
    // about 1.8 s and the page would have turned already.
    run(kReaderNarrationSeconds - 0.2);
    EXPECT_EQ(reader.currentPage, 1);
    EXPECT_TRUE(runUntil([&] { return reader.currentPage == 2; }, 1));
}

// Pages whose narration is missing stay for the time their text takes to
// read, about 0.4 s a word, before autoplay turns them; the narrated pages
// around them keep their own pace.
TEST_F(BookReaderTest, AutoplayLeavesAPageWithoutNarrationForTheReadingTimeOfItsText) {
    // Page 2 lies between the two silent pages, so its own pace can be measured right after a
    // timed wait.
    const std::set<int> silent = {1, 3};
    putPages([&](int page, const std::string& path) {
        if (!silent.contains(page))
            tone(page, path);
    });
    BookSceneManager& reader = openAndWaitForTwoPages();
    std::map<int, double> reached;  // simulated time each page became current
    runUntil(
        [&] {
            // try_emplace keeps the first time stored for a page; the later frames on the same
            // page do not overwrite it.
            reached.try_emplace(reader.currentPage, platform::Time::time());
            return reader.currentPage == 5;
        },
        80);
    // Must stop the test on failure: reading reached for a page that never came would insert a
    // zero and give meaningless durations.
    ASSERT_EQ(reader.currentPage, 5);
    for (int page : silent) {
        SCOPED_TRACE(page);
        std::istringstream text(subtitleOf(page));
        // Stream extraction splits at white space, so punctuation attached to a word does not
        // count as another one.
        const auto words = std::distance(std::istream_iterator<std::string>(text),
                                         std::istream_iterator<std::string>());
        ASSERT_GE(words, 3) << "a page with a text to read";
        const double reading = 0.4 * static_cast<double>(words);
        // Measured from one change of currentPage to the next, so it includes the flip onto the
        // page. Ten words must give at least 4 s, and at most flipSpeed + 0.3 s more.
        const double stayed = reached[page + 1] - reached[page];
        EXPECT_GE(stayed, reading);
        EXPECT_LT(stayed, reading + reader.flipSpeed + 0.3);
    }
    const double narrated = reached[3] - reached[2];
    EXPECT_GE(narrated, kReaderNarrationSeconds);
    EXPECT_LT(narrated, kReaderNarrationSeconds + reader.flipSpeed + 0.5);
}

TEST_F(BookReaderTest, PagesArrivingOutOfOrderTakeTheirPlaceInPageOrder) {
    putBook();
    BookSceneManager& reader = openAndWaitForTwoPages();
    reader.isAutoPlayEnabled = false;
    // Both pictures have the same size, so the checks below tell them apart by which texture
    // object they are.
    platform::TexturePtr third = platform::Picture::createTexture(8, 6);
    platform::TexturePtr fourth = platform::Picture::createTexture(8, 6);
    // Calls the arrival handler directly, with a page the reader has not asked for yet: on the
    // cover it has stopped before page 2.
    reader.OnPageLoaded(3, BookPageData(fourth, nullptr));
    EXPECT_EQ(reader.pageObjects.size(), 2u) << "page 3 waits for page 2";
    // Page 2 also releases the page 3 that was waiting, taking the count from two to four.
    reader.OnPageLoaded(2, BookPageData(third, nullptr));
    // The repeat carries the other picture, so the check for fourth below proves that the first
    // arrival is kept.
    reader.OnPageLoaded(3, BookPageData(third, nullptr));  // a page arrives only once
    ASSERT_EQ(reader.pageObjects.size(), 4u);
    // A page with a null clip still takes an entry, which keeps the index of audioClips equal to
    // the page number.
    ASSERT_EQ(reader.audioClips.size(), 4u);
    EXPECT_EQ(reader.pageObjects[2]->pageImage->texture, third);
    EXPECT_EQ(reader.pageObjects[3]->pageImage->texture, fourth);
    EXPECT_LT(reader.pageObjects[2]->object().siblingIndex(),
              reader.pageObjects[3]->object().siblingIndex());
    // Turning the pages shows them in that order.
    for (int page : {1, 2, 3}) {
        reader.OnNext();
        ASSERT_TRUE(runUntil([&] { return !reader.isFlipping; }, 3));
        EXPECT_EQ(reader.currentPage, page);
    }
    EXPECT_EQ(reader.currentPageImage->texture, fourth);
}

TEST_F(BookReaderTest, TheBackKeyClosesTheBookAndTheLibraryOpensASecondLater) {
    putBook();
    BookSceneManager& reader = openAndWaitForTwoPages();
    // The scene change destroys the reader, so this reference is tested before the plain one is
    // used again.
    platform::Ref<BookSceneManager> alive = &reader;
    run(0.5);
    platform::Input::pressBack();
    harness.frames(1);
    EXPECT_TRUE(reader.isExiting);
    EXPECT_TRUE(reader.audioSource->isPaused());
    run(0.9);
    ASSERT_TRUE(alive);
    EXPECT_EQ(reader.currentPage, 0) << "no page turns while the book closes";
    EXPECT_EQ(platform::SceneManager::instance().activeSceneName(), "BookScene");
    // About 1.1 s since the key, past the one second delay. From here only static state is read,
    // as the reader may be gone.
    run(0.2);
    EXPECT_EQ(platform::SceneManager::instance().activeSceneName(), "LibraryScene");
    EXPECT_EQ(BookSceneManager::currentBook->bundle, kReaderBundle) << "the book stays chosen";
}

TEST_F(BookReaderTest, EverySubtitleIsReadableOnItsBand) {
    putBook();
    BookSceneManager& reader = openAndWaitForTwoPages();
    reader.isAutoPlayEnabled = false;  // the page stays; only the test changes its text
    platform::Text& subtitle = *reader.subtitleText;
    // The reader is on the cover, whose text is empty, so the band is switched on by hand before
    // it is measured.
    reader.subtitleBand->setActive(true);
    const platform::Rect box = platform::RectTransform::screenRectOf(subtitle.object());
    EXPECT_EQ(subtitle.font, platform::Fonts::kReading);
    // Goes through the texts of all books in the table, not just the open one, as they share this
    // box.
    for (const auto& [bundle, lines] : BookSubtitles::subtitles()) {
        for (const std::string& line : *lines) {
            if (line.empty())
                continue;
            subtitle.text = line;
            // The new text has to be laid out and drawn before its size and texture can be read.
            harness.frames(2);
            SCOPED_TRACE(line);
            EXPECT_GE(subtitle.renderedPixelSize(), 28) << bundle;
            ASSERT_TRUE(subtitle.texture());
            const float height = static_cast<float>(subtitle.texture()->height());
            EXPECT_LE(height, box.h + 1) << bundle << ": " << subtitle.lineCount() << " lines";
            EXPECT_LE(subtitle.texture()->width(), box.w + 1) << bundle;
            // The lines sit at the bottom of their box, on the band.
            const platform::Rect band = platform::RectTransform::screenRectOf(*reader.subtitleBand);
            // Screen y grows downwards. With a box from 600 to 750 and text 80 high, the text
            // begins at 670, so the band must start at 670 or above and reach at least 750.
            EXPECT_LE(band.y, box.y + box.h - height) << bundle;
            EXPECT_GE(band.y + band.h, box.y + box.h) << bundle;
            EXPECT_LE(band.x, box.x);
            EXPECT_GE(band.x + band.w, box.x + box.w);
        }
    }
}

// Loads the scene directly, without choosing a book, and expects the provider's fallback to become
// the manager's current book too.
TEST_F(BookReaderTest, WithoutAChosenBookTheReaderOpensTheUglyDuckling) {
    platform::SceneManager::instance().LoadScene("BookScene");
    harness.frames(3);
    ASSERT_TRUE(BookProvider::book);
    EXPECT_EQ(BookProvider::book->bundle, "opatinhofeiopt");
    EXPECT_EQ(BookProvider::book->pageCount, 18);
    EXPECT_EQ(BookSceneManager::currentBook, BookProvider::book);
}

TEST_F(BookReaderTest, AtTheWindDownDeadlineThePageIsReadToItsEndThenPomtikSleeps) {
    WindDownTimer& timer = WindDownTimer::instance();
    // A fixed day keeps the timer's count from depending on the date the test runs.
    timer.today = [] { return std::string("2026-12-24"); };
    // The timer needs an Update on each frame to notice that the time is up and act on it.
    platform::FrameLoop::addFrameHook([] { WindDownTimer::instance().Update(); });
    putBook();
    // Held as a Ref because the goodnight scene replaces the reader while the loop below is still
    // looking at it.
    platform::Ref<BookSceneManager> reader = &openAndWaitForTwoPages();
    timer.setLimitMinutes(15);
    // A page whose narration has just begun (and the reader has seen it
    // playing), with a fifth of it left of the time.
    ASSERT_TRUE(runUntil([&] { return reader->currentPage == 1 && !reader->isFlipping; }));
    harness.frames(1);
    const int page = reader->currentPage;
    // Uses up all but 0.3 s of the 900 s limit: with nothing counted so far, this adds 899.7 s.
    timer.Count(15 * 60 - timer.usedSeconds() - kReaderNarrationSeconds / 5,
                Navigator::Scenes::HOME_SCENE);

    // 0.75 s is past the 0.3 s that were left but only halfway through the narration.
    run(kReaderNarrationSeconds / 2);
    ASSERT_TRUE(timer.timeUp());
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->audioSource->isPlaying()) << "the narration goes on past the deadline";
    EXPECT_EQ(reader->currentPage, page);

    bool turned = false;
    const bool asleep = runUntil(
        [&] {
            if (reader && reader->currentPage != page)
                turned = true;
            return platform::SceneManager::instance().activeSceneName() ==
                   Navigator::Scenes::GOODNIGHT_SCENE;
        },
        kReaderNarrationSeconds * 2);
    EXPECT_TRUE(asleep);
    EXPECT_FALSE(turned) << "autoplay turns no page after the deadline";
}

}  // namespace
}  // namespace pomtik
