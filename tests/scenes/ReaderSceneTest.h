#pragma once
// The reader's scene opened on a book in the data folder, for the scene tests
// of the reader: the small test picture on every page and each page's
// narration as the test writes it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "Automation.h"
#include "books/Book.h"
#include "books/BookProvider.h"
#include "books/BookSceneManager.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"

namespace pomtik::test {

class ReaderSceneTest : public ::testing::Test {
  public:
    // Writes a page's narration to the given path.
    using Narrate = std::function<void(int page, const std::string& path)>;

    // `waitSeconds`: how long runUntil waits unless told otherwise.
    ReaderSceneTest(std::string bundle, int pages, double waitSeconds)
        : bundle(std::move(bundle)), pages(pages), waitSeconds(waitSeconds) {
        registerScenes();
    }

    static std::string fixture(const std::string& name) {
        return std::string(POMTIK_MEDIA_FIXTURES) + "/" + name;
    }
    // The 1.5 s tone as a page's narration.
    static void tone(int, const std::string& path) {
        std::filesystem::copy_file(fixture("tone.mp3"), path);
    }
    // The book's folder with the picture on every page; no narration when
    // `narrate` is empty.
    void putPages(const Narrate& narrate) {
        std::filesystem::create_directories(harness.dataDir().path() / bundle);
        for (int page = 0; page < pages; ++page) {
            std::filesystem::copy_file(fixture("page.jpg"),
                                       BookProvider::PagePath(bundle, page, ".jpg"));
            if (narrate)
                narrate(page, BookProvider::PagePath(bundle, page, ".mp3"));
        }
    }
    // Opens the reader on the book and lets its scene start.
    BookSceneManager& openReader() {
        auto book = std::make_shared<Book>(bundle, pages);
        BookSceneManager::currentBook = book;
        BookProvider::book = book;
        platform::SceneManager::instance().LoadScene("BookScene");
        harness.frames(1);
        platform::Object* host = Automation::findObject("BookSceneManager");
        EXPECT_NE(host, nullptr);
        return *host->getComponent<BookSceneManager>();
    }
    // Frames of simulated time, with a little real time for the narration
    // decoder beside them, until `done` or `seconds` of simulated time.
    template <class Done>
    bool runUntil(Done done, double seconds = 0) {
        const double limit = seconds > 0 ? seconds : waitSeconds;
        for (int frame = 0; frame < limit * 60 && !done(); ++frame) {
            harness.frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return done();
    }
    void run(double seconds) {
        runUntil([] { return false; }, seconds);
    }
    static std::string subtitleOf(int page) {
        return (*BookSceneManager::currentBook->subtitles)[static_cast<std::size_t>(page)];
    }

    Harness harness;
    const std::string bundle;
    const int pages;

  private:
    const double waitSeconds;
};

}  // namespace pomtik::test
