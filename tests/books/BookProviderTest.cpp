/*
 * Loads pages through BookProvider from a bundle folder that the tests fill with fixture media.
 * The fixture sets the static BookProvider::book, putPage lays down the files a test wants, and
 * load asks for a page and runs frames until the callback delivers it. Files go in place before
 * the page is asked for, since what is missing on disk simply comes back as an empty part of the
 * page. The last test destroys the provider while a load is pending and then loads again through a
 * new one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "books/BookProvider.h"
#include "platform/core/Object.h"
#include "platform/io/Files.h"
#include "platform/media/AudioClip.h"
#include "platform/render/Texture.h"
#include "support/Harness.h"
#include "support/LogLines.h"

namespace pomtik {
namespace {

namespace fs = std::filesystem;

// Names are appended with their own leading slash, so the folder the build passes in needs none at
// its end.
const std::string kFixtures = POMTIK_MEDIA_FIXTURES;

class BookProviderTest : public ::testing::Test {
  public:
    // LoadPage takes just an index; the bundle comes from this static, set anew for each test. The
    // harness member is already built when this body runs.
    BookProviderTest() { BookProvider::book = std::make_shared<Book>(kBundle, 15); }

    // Page `index` of the book on the device, with its picture and/or narration.
    void putPage(int index, bool picture, bool narration) {
        // No error when the folder exists, so a test may put several pages. copy_file does throw
        // when its target exists, so a page's file can be put once per test.
        fs::create_directories(harness.dataDir().path() / kBundle);
        if (picture)
            fs::copy_file(kFixtures + "/page.jpg", BookProvider::PagePath(kBundle, index, ".jpg"));
        if (narration)
            fs::copy_file(kFixtures + "/tone.mp3", BookProvider::PagePath(kBundle, index, ".mp3"));
    }
    // Loads a page and runs frames until it arrives; the narration decodes in
    // real time beside the frames.
    std::optional<BookPageData> load(int index, bool* arrivedWithinTheCall = nullptr) {
        std::optional<BookPageData> arrived;
        BookProvider::instance().LoadPage(index, [&](BookPageData data) { arrived = data; });
        // Read before the first frame runs, so it tells a callback made inside LoadPage from one
        // made later.
        if (arrivedWithinTheCall)
            *arrivedWithinTheCall = arrived.has_value();
        // Real time, as decoding does not follow the frames. When it runs out the result is an
        // empty optional, so callers check has_value before using the page.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!arrived && std::chrono::steady_clock::now() < deadline) {
            harness.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return arrived;
    }

    static constexpr const char* kBundle = "acigarraeaformigaen";
    test::Harness harness;
};

TEST_F(BookProviderTest, APageComesWithItsPictureAndNarrationAFrameLaterAtTheEarliest) {
    putPage(3, true, true);
    putPage(4, true, true);
    // Starts as true so that the check below passes only if load really wrote false.
    bool withinTheCall = true;
    std::optional<BookPageData> page = load(3, &withinTheCall);
    EXPECT_FALSE(withinTheCall);
    ASSERT_TRUE(page.has_value());
    ASSERT_TRUE(page->texture);
    // Neither 333 nor 222 is a power of two, so a picture padded or scaled to one would fail here.
    EXPECT_EQ(page->texture->width(), 333) << "the picture keeps its own size";
    EXPECT_EQ(page->texture->height(), 222);
    ASSERT_TRUE(page->clip);
    EXPECT_NEAR(page->clip->length(), 1.5, 0.1);
    // The clip is named after its file without the extension: the bundle less its two language
    // letters, then the index in two digits.
    EXPECT_EQ(page->clip->name(), "acigarraeaformiga_03");
    // Every call makes its own picture.
    std::optional<BookPageData> next = load(4);
    ASSERT_TRUE(next && next->texture);
    // Pages 3 and 4 are copies of the same page.jpg, so this compares the texture pointers, not
    // what the pictures show.
    EXPECT_NE(next->texture, page->texture);
}

TEST_F(BookProviderTest, AMissingPictureOrNarrationLeavesThatPartEmpty) {
    putPage(5, false, true);
    putPage(6, true, false);
    std::optional<BookPageData> noPicture = load(5);
    ASSERT_TRUE(noPicture.has_value());
    EXPECT_FALSE(noPicture->texture);
    EXPECT_TRUE(noPicture->clip);

    // Capturing starts after page 5 has loaded, so its missing picture puts nothing into this log.
    test::LogLines capture;
    std::optional<BookPageData> silent = load(6);
    const std::string log = capture.text();
    ASSERT_TRUE(silent.has_value());
    EXPECT_TRUE(silent->texture);
    EXPECT_FALSE(silent->clip);
    // The log line has to name the full path of the missing file; what follows the arrow is left
    // open.
    const std::string missing = BookProvider::PagePath(kBundle, 6, ".mp3");
    EXPECT_NE(log.find("isNetworkError " + missing + " -> "), std::string::npos) << log;

    // Page 9 lies within the book's fifteen, and the bundle's folder exists from the calls above;
    // just the page's own files are absent.
    std::optional<BookPageData> nothing = load(9);
    ASSERT_TRUE(nothing.has_value()) << "a page with no files still arrives";
    EXPECT_FALSE(nothing->texture);
    EXPECT_FALSE(nothing->clip);
}

TEST_F(BookProviderTest, APageComesWithItsWordTimesWhenItsBundleHasThem) {
    struct Case {
        int page;
        std::optional<std::string> file;  // the page's timing file, none for an older bundle
        bool narration;
        std::vector<WordTime> times;
    };
    // Page 2 gets both its pairs. Page 4's text breaks off after a complete first pair, and not
    // even that pair is kept. Page 5 has good timing but no narration, so its times are dropped
    // too.
    const std::vector<Case> cases = {
        {2, "[[0.1,0.4],[0.45,0.9]]", true, {{0.1, 0.4}, {0.45, 0.9}}},
        {3, std::nullopt, true, {}},
        {4, "[[0.1,0.4],", true, {}},   // cut short
        {5, "[[0.1,0.4]]", false, {}},  // nothing to time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        putPage(c.page, true, c.narration);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // load reads it.
        if (c.file)
            std::ofstream(BookProvider::PagePath(kBundle, c.page, ".json")) << *c.file;
        std::optional<BookPageData> page = load(c.page);
        ASSERT_TRUE(page.has_value());
        EXPECT_EQ(page->clip != nullptr, c.narration) << "the page reads as before";
        EXPECT_EQ(page->wordTimes, c.times);
    }
}

TEST_F(BookProviderTest, LoadsPendingWhenTheReaderGoesNeverArrive) {
    putPage(0, true, true);
    platform::Ref<BookProvider> first = &BookProvider::instance();
    bool arrived = false;
    first->LoadPage(0, [&](BookPageData) { arrived = true; });
    // No frame has run since LoadPage, so the load is still pending when its provider is
    // destroyed.
    platform::Object::Destroy(&first->object());
    // At two milliseconds a frame this waits at least 0.6 seconds of real time, room for a stray
    // decode to finish and call back.
    for (int frame = 0; frame < 300; ++frame) {
        harness.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(arrived);
    // The Ref turns false once its object is destroyed, which a plain pointer could not show.
    EXPECT_FALSE(first);
    // The next reader gets a loader of its own.
    EXPECT_TRUE(load(0).has_value());
}

}  // namespace
}  // namespace pomtik
