// The subtitle band over a page that fills a tablet's screen: placed, page
// by page, where it hides least of the page's drawing, with its words still
// read out when tapped and the reading settings on the edge it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "Automation.h"
#include "books/Book.h"
#include "books/BookProvider.h"
#include "books/BookSceneManager.h"
#include "books/ReadAlongText.h"
#include "books/SubtitleBandPlacement.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "scenes/Scenes.h"
#include "support/DrawnPage.h"
#include "support/Harness.h"

namespace pomtik {

void PrintTo(SubtitleBandPlacement::Edge e, std::ostream* os) {
    *os << (e == SubtitleBandPlacement::Edge::Top ? "the top" : "the foot");
}

namespace test {
namespace {

using Edge = SubtitleBandPlacement::Edge;

constexpr const char* kBundle = "os3porquinhosen";
constexpr int kPages = 17;

struct BandShape {
    int width, height;
};

void PrintTo(const BandShape& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

class ReaderBandTest : public ::testing::TestWithParam<BandShape> {
  public:
    ReaderBandTest() { registerScenes(); }
    ~ReaderBandTest() override {
        BookProvider::book.reset();
        BookSceneManager::currentBook.reset();
    }

    Harness harness{{.width = GetParam().width, .height = GetParam().height}};
};

struct Page {
    const char* drawn;
    float from, to;  // where its figures stand, as shares of its height
    Edge band;
};

TEST_P(ReaderBandTest, TheBandTakesTheEdgeOfThePageWithLessDrawnOnIt) {
    const Page pages[] = {
        {"figures along the foot", 0.5f, 0.98f, Edge::Top},
        {"figures along the top", 0.02f, 0.45f, Edge::Bottom},
        // The line where the grass meets the sky is no reason to move.
        {"nothing but sky and grass", 0, 0, Edge::Bottom},
        {"a row of figures at the foot", 0.84f, 0.98f, Edge::Top},
    };
    std::filesystem::create_directories(harness.dataDir().path() / kBundle);
    for (int page = 0; page < kPages; ++page) {
        const Page& p = pages[(page + 3) % 4];  // pages 1 to 4 as listed
        writeDrawnPage(BookProvider::PagePath(kBundle, page, ".jpg"), p.from, p.to);
    }
    auto book = std::make_shared<Book>(kBundle, kPages);
    BookSceneManager::currentBook = book;
    BookProvider::book = book;
    platform::SceneManager::instance().LoadScene("BookScene");
    harness.frames(1);
    platform::Object* host = Automation::findObject("BookSceneManager");
    ASSERT_NE(host, nullptr);
    auto& reader = *host->getComponent<BookSceneManager>();
    ASSERT_TRUE(reader.bandPlacement);
    for (int frame = 0; frame < 600 && reader.pageObjects.size() < 2; ++frame)
        harness.frames(1);
    ASSERT_GE(reader.pageObjects.size(), 2u);
    reader.isAutoPlayEnabled = false;  // the test turns the pages

    const float screenHeight = static_cast<float>(GetParam().height);
    for (int page = 1; page <= 4; ++page) {
        const Page& p = pages[page - 1];
        SCOPED_TRACE(p.drawn);
        reader.OnNext();
        for (int frame = 0; frame < 600 && (reader.isFlipping || reader.currentPage != page);
             ++frame)
            harness.frames(1);
        ASSERT_EQ(reader.currentPage, page);
        harness.seconds(0.5);
        ASSERT_TRUE(reader.subtitleBand->activeInHierarchy());
        EXPECT_EQ(reader.bandPlacement->edge(), p.band);

        const platform::Rect band = platform::RectTransform::screenRectOf(*reader.subtitleBand);
        const platform::Rect settings =
            platform::RectTransform::screenRectOf(reader.controlsAnimator->object());
        const bool atTop = p.band == Edge::Top;
        if (atTop) {
            EXPECT_LT(band.y + band.h, screenHeight / 2) << "the band stays by the top";
            EXPECT_GT(settings.y, screenHeight / 2) << "the settings go to the foot";
        } else {
            EXPECT_GT(band.y, screenHeight / 2) << "the band stays by the foot";
            EXPECT_LT(settings.y + settings.h, screenHeight / 2) << "the settings stay at the top";
        }
        // The lines sit inside the band, away from the buttons in the corner
        // and the arrows at the sides.
        ReadAlongText& text = *reader.readAlongText;
        ASSERT_TRUE(text.texture());
        const platform::Rect box = platform::RectTransform::screenRectOf(text.object());
        const float linesHeight = static_cast<float>(text.texture()->height());
        const float linesTop = atTop ? box.y : box.y + box.h - linesHeight;
        EXPECT_GE(linesTop, band.y);
        EXPECT_LE(linesTop + linesHeight, band.y + band.h);
        for (const char* control : {"HomeButton", "NextButton", "PreviousButton"}) {
            const platform::Rect c =
                platform::RectTransform::screenRectOf(*Automation::findObject(control));
            const bool apart = c.x >= band.x + band.w || c.x + c.w <= band.x ||
                               c.y >= band.y + band.h || c.y + c.h <= band.y;
            EXPECT_TRUE(apart) << control << " is off the band";
        }
        // A tap on the middle of the first line reaches the reader, which
        // finds a word there to say again.
        const platform::Vec2 firstLine{box.x + box.w / 2, linesTop + 12};
        platform::Object* hit = platform::EventSystem::instance().raycast(firstLine);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->name, "Pager");
        EXPECT_GE(text.WordAtPoint(firstLine), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Tablets, ReaderBandTest,
                         ::testing::Values(BandShape{1024, 768}, BandShape{1280, 800}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace test
}  // namespace pomtik
