// Every scene and its main states laid out on the screens children hold,
// from a 4:3 tablet to a 21:9 phone, in each language, and looked over the
// way a child meets them: every control whole inside the safe area and big
// enough for a finger, no two controls on top of each other, every text
// inside its box at a size a parent can read, and a backdrop from edge to
// edge.
//
// POMTIK_LAYOUT_SHOTS=DIR keeps a screenshot of every case in DIR.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Automation.h"
#include "books/Book.h"
#include "books/BookProvider.h"
#include "books/BookSceneManager.h"
#include "books/SubtitleBandPlacement.h"
#include "home/LocalContentShelfManager.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "scenes/Scenes.h"
#include "shell/LocalStorageManager.h"
#include "shell/Navigator.h"
#include "shell/ProjectManager.h"
#include "support/DrawnPage.h"
#include "support/Harness.h"

namespace pomtik::test {
namespace {

using platform::Object;
using platform::Rect;

struct LayoutShape {
    int width, height;
};

void PrintTo(const LayoutShape& shape, std::ostream* os) {
    *os << shape.width << "x" << shape.height;
}

// What a phone's corners and notch take in these runs: enough that a part
// pinned to the screen's edge instead of the safe area is caught.
constexpr platform::Screen::Insets kPhoneInsets{.left = 48, .top = 0, .right = 48, .bottom = 24};

bool isPhone(const LayoutShape& s) {
    return static_cast<float>(s.height) / static_cast<float>(s.width) < 0.58f;
}

// --- the states: how each case reaches what it shows ---

struct Case {
    const char* name;
    const char* scene;  // variant rule applied
    std::function<void(Harness&)> reach{};
    // A video keeps its own shape: the bars beside it are the player's black.
    bool letterboxed = false;
    // The reader's pages have figures along their foot, which send the
    // subtitle band to the top on a tablet.
    bool figuresAtTheFoot = false;
};

void tapOrFail(Harness& h, const std::string& name) {
    ASSERT_TRUE(h.tap(name)) << "no " << name << " to tap";
    h.seconds(0.6);
}

void show(Harness& h, const std::string& name) {
    Object* o = platform::SceneManager::instance().sceneRoot()->findDeep(name);
    ASSERT_NE(o, nullptr) << "no " << name;
    o->setActive(true);
    h.seconds(0.6);
}

// A book in the data folder, opened in the reader.
void openBook(Harness& h, bool figuresAtTheFoot) {
    const std::string bundle = "acigarraeaformigapt";
    constexpr int kPages = 15;
    std::filesystem::create_directories(h.dataDir().path() / bundle);
    for (int page = 0; page < kPages; ++page)
        if (figuresAtTheFoot)
            writeDrawnPage(BookProvider::PagePath(bundle, page, ".jpg"), 0.5f, 0.98f);
        else
            std::filesystem::copy_file(std::string(POMTIK_MEDIA_FIXTURES) + "/page.jpg",
                                       BookProvider::PagePath(bundle, page, ".jpg"));
    auto book = std::make_shared<Book>(bundle, kPages);
    BookSceneManager::currentBook = book;
    BookProvider::book = book;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"splash", nullptr},
        {"intro", "IntroScene"},
        {"home", "HomeScene"},
        {"home, left end", "HomeScene", [](Harness& h) { tapOrFail(h, "LeftArrow"); }},
        {"home, right end", "HomeScene", [](Harness& h) { tapOrFail(h, "RightArrow"); }},
        {"settings", "HomeScene", [](Harness& h) { tapOrFail(h, "SettingsButton"); }},
        {"language picker", "HomeScene",
         [](Harness& h) {
             tapOrFail(h, "SettingsButton");
             tapOrFail(h, "LanguageButton");
         }},
        {"gate", "HomeScene",
         [](Harness& h) {
             tapOrFail(h, "SettingsButton");
             tapOrFail(h, "DeleteContentButton");
         }},
        {"storage shelf", "HomeScene",
         [](Harness& h) {
             tapOrFail(h, "SettingsButton");
             Object* shelf =
                 platform::SceneManager::instance().sceneRoot()->findDeep("LocalContentShelf");
             ASSERT_NE(shelf, nullptr);
             shelf->getComponent<LocalContentShelfManager>()->Open();
             h.seconds(0.6);
         }},
        {"wind-down picker", "HomeScene",
         [](Harness& h) {
             tapOrFail(h, "SettingsButton");
             show(h, "WindDownPicker");
         }},
        {"videos", "VideosScene"},
        {"player", "VideoPlayer", {}, true},
        {"library", "LibraryScene"},
        {"library, error", "LibraryScene", [](Harness& h) { show(h, "ConnectionErrorPanel"); }},
        {"reader", "BookScene"},
        {"reader, band at the top", "BookScene",
         [](Harness& h) {
             Object* host =
                 platform::SceneManager::instance().sceneRoot()->findDeep("BookSceneManager");
             ASSERT_NE(host, nullptr);
             auto* reader = host->getComponent<BookSceneManager>();
             // A phone's band has a place of its own, beside the page.
             if (reader->bandPlacement) {
                 EXPECT_EQ(reader->bandPlacement->edge(), SubtitleBandPlacement::Edge::Top);
             }
             // With the reading settings on show, at the foot the band left.
             reader->setIsControlsAvailable(true);
             h.seconds(0.6);
         },
         false, true},
        {"puzzle selector", "PuzzleSelectorScene"},
        {"puzzle", "PuzzleScene"},
        {"puzzle, victory", "PuzzleScene", [](Harness& h) { show(h, "VictoryPanel"); }},
        {"bee game", "HideAndSeekGameScene"},
        {"goodnight", "GoodnightScene"},
    };
    return all;
}

// --- the checks ---

struct Control {
    const Object* object;
    Rect rect;     // all of it
    Rect visible;  // inside the masks above it
    bool scrolls;  // in the content of a scroll view, which runs past its edges
};

bool inside(const Object* o, const Object* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

Rect intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect clipToScreen(Rect r) {
    const float x0 = std::max(0.0f, r.x), y0 = std::max(0.0f, r.y);
    const float x1 = std::min<float>(platform::Screen::width(), r.x + r.w);
    const float y1 = std::min<float>(platform::Screen::height(), r.y + r.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

float canvasScale() {
    auto canvases = platform::Canvas::activeCanvases();
    return canvases.empty() ? 1 : canvases.front()->scaleFactor();
}

// The controls a finger can reach now: switched on, drawn, and not under a
// dim or another panel at the middle of what of them is on screen.
std::vector<Control> reachableControls() {
    std::vector<platform::Selectable*> all;
    auto& scenes = platform::SceneManager::instance();
    scenes.sceneRoot()->getComponentsInChildren(all);
    scenes.persistentRoot()->getComponentsInChildren(all);
    std::vector<Control> out;
    for (platform::Selectable* s : all) {
        const Object& o = s->object();
        if (!s->enabled || !s->interactable || !o.activeInHierarchy() ||
            !platform::RectTransform::of(o))
            continue;
        float alpha = 1;
        for (const Object* p = &o; p; p = p->parent())
            alpha *= p->alpha;
        if (alpha < 0.05f)
            continue;
        const Rect r = platform::RectTransform::screenRectOf(o);
        Rect visible = r;
        bool scrolls = false;
        for (const Object* p = o.parent(); p; p = p->parent()) {
            if (p->getComponent<platform::RectMask2D>())
                visible = intersect(visible, platform::RectTransform::screenRectOf(*p));
            scrolls = scrolls || p->getComponent<platform::ScrollRect>();
        }
        if (visible.w <= 0 || visible.h <= 0)
            continue;  // scrolled out of its window
        const Rect seen = clipToScreen(visible);
        if (seen.w > 0 && seen.h > 0) {
            Object* hit = platform::EventSystem::instance().raycast(
                {seen.x + seen.w / 2, seen.y + seen.h / 2});
            if (!inside(hit, &o))
                continue;
        }
        out.push_back({&o, r, visible, scrolls});
    }
    return out;
}

std::string describe(const Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.x)) + "," +
           std::to_string(static_cast<int>(r.y)) + " " + std::to_string(static_cast<int>(r.w)) +
           "x" + std::to_string(static_cast<int>(r.h)) + ")";
}

void checkControls(std::vector<std::string>& slips) {
    const platform::Screen::Insets in = platform::Screen::safeInsets();
    const float w = static_cast<float>(platform::Screen::width());
    const float h = static_cast<float>(platform::Screen::height());
    const float units = canvasScale();
    const auto controls = reachableControls();
    constexpr float kSlack = 1;  // rounding of placements
    for (const Control& c : controls) {
        const Rect& r = c.rect;
        const bool out = r.x < in.left - kSlack || r.y < in.top - kSlack ||
                         r.x + r.w > w - in.right + kSlack || r.y + r.h > h - in.bottom + kSlack;
        if (out && !c.scrolls)
            slips.push_back("control " + c.object->name + " " + describe(r) +
                            " leaves the safe area");
        if (std::min(r.w, r.h) / units < 64 - kSlack)
            slips.push_back("control " + c.object->name + " " + describe(r) + " is under 64 units");
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Control &a = controls[i], &b = controls[j];
            if (inside(a.object, b.object) || inside(b.object, a.object))
                continue;
            const Rect both = intersect(a.visible, b.visible);
            if (both.w > 2 && both.h > 2)
                slips.push_back("controls " + a.object->name + " " + describe(a.rect) + " and " +
                                b.object->name + " " + describe(b.rect) + " overlap");
        }
}

// The smallest text a parent reads to a child: 20 px where the layout's own
// 1280x800 is shown, following the screen's scale, and never under 16 px.
float textFloor() {
    return std::max(16.0f, 20 * canvasScale()) - 0.6f;
}

void checkTexts(std::vector<std::string>& slips) {
    const float floor = textFloor();
    for (platform::Canvas* canvas : platform::Canvas::activeCanvases()) {
        std::vector<platform::PlacedGraphic> placed;
        canvas->collect(placed);
        for (const auto& p : placed) {
            auto* text = dynamic_cast<platform::Text*>(p.graphic);
            if (!text || p.alpha < 0.05f || text->shownText().empty() || !text->texture())
                continue;
            const std::string what = "text \"" + text->shownText() + "\" in " +
                                     text->object().name + " " + describe(p.screenRect);
            const float boxW = p.localSize.x * p.pixelsPerUnit;
            const float boxH = p.localSize.y * p.pixelsPerUnit;
            const float kx = boxW > 0 ? p.screenRect.w / boxW : 1;
            const float ky = boxH > 0 ? p.screenRect.h / boxH : 1;
            const float tw = static_cast<float>(text->texture()->width()) * kx;
            const float th = static_cast<float>(text->texture()->height()) * ky;
            if (tw > p.screenRect.w + 2 || th > p.screenRect.h + 2)
                slips.push_back(what + " spills: " + std::to_string(static_cast<int>(tw)) + "x" +
                                std::to_string(static_cast<int>(th)));
            const float size = static_cast<float>(text->renderedPixelSize()) * ky;
            if (size < floor)
                slips.push_back(what + " is " + std::to_string(size) + " px, under " +
                                std::to_string(floor));
            bool scrolls = false;
            for (const Object* o = &text->object(); o && !scrolls; o = o->parent())
                scrolls = o->getComponent<platform::ScrollRect>() != nullptr;
            if (scrolls || p.clip)
                continue;  // a row that scrolls runs under the screen's edges
            const platform::Screen::Insets in = platform::Screen::safeInsets();
            const float left = p.screenRect.x + (p.screenRect.w - tw) / 2;
            if (left < in.left - 1 || left + tw > platform::Screen::width() - in.right + 1)
                slips.push_back(what + " leaves the safe area");
        }
    }
}

// A flat strip: a column or row by an edge where the backdrop does not
// reach, so the camera's clear colour shows from end to end. (The software
// renderer of headless runs may leave the very last pixel column of a picture
// clipped at the edge undrawn; a strip is wider than that.)
void checkBackdrop(std::vector<std::string>& slips) {
    auto* camera = platform::Camera::main();
    if (!camera)
        return;
    const int w = platform::Screen::width(), h = platform::Screen::height();
    std::vector<Uint32> pixels(static_cast<size_t>(w) * h);
    ASSERT_TRUE(platform::Renderer::instance().readPixels(nullptr, pixels.data(), w * 4));
    const platform::Color c = camera->background;
    const int clear[3] = {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                          static_cast<int>(c.b * 255 + 0.5f)};
    auto bare = [&](int x, int y) {
        const Uint32 p = pixels[static_cast<size_t>(y) * w + x];
        return std::abs(static_cast<int>((p >> 16) & 0xFF) - clear[0]) <= 2 &&
               std::abs(static_cast<int>((p >> 8) & 0xFF) - clear[1]) <= 2 &&
               std::abs(static_cast<int>(p & 0xFF) - clear[2]) <= 2;
    };
    for (int x : {2, w - 3}) {
        bool strip = true;
        for (int y = 0; y < h && strip; ++y)
            strip = bare(x, y);
        if (strip)
            slips.push_back("column " + std::to_string(x) + " shows no backdrop");
    }
    for (int y : {2, h - 3}) {
        bool strip = true;
        for (int x = 0; x < w && strip; ++x)
            strip = bare(x, y);
        if (strip)
            slips.push_back("row " + std::to_string(y) + " shows no backdrop");
    }
}

struct Param {
    LayoutShape shape;
    const char* language;
};

void PrintTo(const Param& p, std::ostream* os) {
    PrintTo(p.shape, os);
    *os << " " << p.language;
}

class LayoutCheck : public ::testing::TestWithParam<Param> {};

TEST_P(LayoutCheck, EverySceneFitsTheScreen) {
    const Param param = GetParam();
    const char* shots = std::getenv("POMTIK_LAYOUT_SHOTS");
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Harness::Options options;
        options.width = param.shape.width;
        options.height = param.shape.height;
        if (isPhone(param.shape))
            options.safeInsets = kPhoneInsets;
        Harness harness(options);
        LocalStorageManager::setAppLanguage(param.language);
        registerScenes();
        auto& scenes = platform::SceneManager::instance();
        std::string scene = c.scene ? c.scene : firstSceneName();
        if (scene == "HomeScene" || scene == "VideosScene")
            scene = Navigator::SceneVariant(scene);
        if (scene == "BookScene")
            openBook(harness, c.figuresAtTheFoot);
        scenes.LoadScene(scene);
        harness.frames(1);
        ASSERT_EQ(scenes.activeSceneName(), scene);
        harness.seconds(1.5);
        if (c.reach) {
            c.reach(harness);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        ASSERT_EQ(scenes.activeSceneName(), scene) << "the state left its scene";

        std::vector<std::string> slips;
        checkControls(slips);
        checkTexts(slips);
        if (!c.letterboxed)
            checkBackdrop(slips);
        if (shots) {
            std::string file = std::to_string(param.shape.width) + "x" +
                               std::to_string(param.shape.height) + "_" + param.language + "_" +
                               c.name + ".png";
            std::replace(file.begin(), file.end(), ' ', '_');
            std::replace(file.begin(), file.end(), ',', '_');
            std::filesystem::create_directories(shots);
            platform::Renderer::instance().saveScreenshot(std::string(shots) + "/" + file);
        }
        EXPECT_TRUE(slips.empty()) << ::testing::PrintToString(slips);
        BookProvider::book.reset();
        BookSceneManager::currentBook.reset();
    }
}

std::vector<Param> params() {
    const LayoutShape shapes[] = {{1024, 768},  {1280, 800}, {1280, 720},
                                  {2400, 1080}, {1280, 576}, {2560, 1080}};
    std::vector<Param> out;
    for (const LayoutShape& s : shapes)
        for (const char* language : {"en", "es", "pt"})
            out.push_back({s, language});
    return out;
}

INSTANTIATE_TEST_SUITE_P(ScreensAndLanguages, LayoutCheck, ::testing::ValuesIn(params()),
                         [](const auto& info) {
                             return std::to_string(info.param.shape.width) + "x" +
                                    std::to_string(info.param.shape.height) + "_" +
                                    info.param.language;
                         });

}  // namespace
}  // namespace pomtik::test
