/*
 * Loads the pages of the current book, each as a picture, a sound, the times of its words and a
 * drawing area. LoadPage reads all but the sound at once, then starts a routine on the provider's
 * object that waits for the clip and hands everything over in one callback. A missing part doesn't
 * stop the page: it arrives without it. The chosen family recording replaces the narration page by
 * page, and word times and sound must follow the same choice.
 */
#include "books/BookProvider.h"

#include <cstdio>
#include <utility>

#include "books/FamilyRecording.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/io/Files.h"
#include "platform/media/AudioClipRequest.h"
#include "platform/media/Picture.h"

namespace pomtik {
namespace {

constexpr int kPageTextureWidth = 800;
constexpr int kPageTextureHeight = 600;

// Pads to two digits, as the files are named: 3 gives "03" and 12 gives "12".
std::string pageNumber(int index) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", index);
    return digits;
}

// The bundle name less its language code.
std::string filePrefix(const std::string& bundle) {
    return bundle.size() >= 2 ? bundle.substr(0, bundle.size() - 2) : std::string();
}

}  // namespace

std::shared_ptr<Book> BookProvider::book;
static const platform::ResetStep noBook([] { BookProvider::book.reset(); });

// The slot is filled here at once rather than left to Start, so another call before Start finds
// the same provider. A provider whose host object is destroyed is replaced by a new one.
BookProvider& BookProvider::instance() {
    auto& live = platform::live<BookProvider>();
    if (!live || live->object().destroyed()) {
        platform::Object* host = platform::Object::create("BookProvider");
        live = host->addComponent<BookProvider>();
    }
    return *live;
}

void BookProvider::Start() {
    platform::live<BookProvider>() = this;
}

void BookProvider::OnDestroy() {
    // Clears the slot only if it still points here; otherwise an old provider going away would
    // wipe out its successor.
    if (auto& live = platform::live<BookProvider>(); live.get() == this)
        live.reset();
}

std::string BookProvider::PagePath(const std::string& bundle, int index,
                                   const std::string& extension) {
    const std::string folder = platform::pathJoin(platform::dataFolder(), bundle);
    return platform::pathJoin(folder, filePrefix(bundle) + "_" + pageNumber(index) + extension);
}

// The bundle name is copied up front, so the page stays with one book even if `book` changes while
// the sound loads.
void BookProvider::LoadPage(int index, PageCallback onFinish) {
    const std::string bundle = book ? book->bundle : std::string();
    platform::TexturePtr texture = bundle.empty() ? nullptr : GetPageImage(bundle, index);
    // The family's voice where it read the page, Pomtik's narration elsewhere.
    const bool family =
        FamilyRecording::IsChosen(bundle) && FamilyRecording::HasRecording(bundle, index);
    std::vector<WordTime> times = bundle.empty() ? std::vector<WordTime>{}
                                  : family       ? FamilyRecording::WordTimes(bundle, index)
                                                 : GetWordTimes(bundle, index);
    PageDrawing drawing =
        texture ? PageDrawing::OfFile(PagePath(bundle, index, ".jpg")) : PageDrawing{};
    platform::startRoutine(
        object(), LoadAudio(bundle, index,
                            [texture, times = std::move(times), drawing = std::move(drawing),
                             onFinish = std::move(onFinish)](platform::AudioClipPtr clip) {
                                if (!onFinish)
                                    return;
                                BookPageData data(texture, clip);
                                data.drawing = drawing;
                                // Word times are positions in the clip, so without a clip they are
                                // left out and no word is lit.
                                if (clip)
                                    data.wordTimes = times;
                                onFinish(std::move(data));
                            }));
}

// Null stands for a page with no picture file, and LoadPage then leaves the drawing empty too.
platform::TexturePtr BookProvider::GetPageImage(const std::string& bundle, int index) {
    const std::string path = PagePath(bundle, index, ".jpg");
    if (!platform::fileExists(path))
        return nullptr;
    // The picture takes the texture over at its own size; until then it is
    // a page-sized texture with no pixels of its own, so nothing is cleared
    // only to be replaced.
    auto texture =
        std::make_shared<platform::Texture>(nullptr, kPageTextureWidth, kPageTextureHeight);
    const auto bytes = platform::readFile(path);
    if (bytes)
        platform::Picture::loadImage(*texture, *bytes);
    return texture;
}

std::vector<WordTime> BookProvider::GetWordTimes(const std::string& bundle, int index) {
    // Books from before the narration was timed have no such file.
    const auto json = platform::readFile(PagePath(bundle, index, ".json"));
    if (!json)
        return {};
    // Timing that cannot be parsed counts as no timing: the page still plays, with its words
    // unlit.
    return ParseWordTimes(*json).value_or(std::vector<WordTime>{});
}

// Takes the bundle by value because the routine outlives the call that starts it; a reference to
// LoadPage's local string would dangle after the co_await.
platform::Routine BookProvider::LoadAudio(std::string bundle, int index, ClipCallback onFinish) {
    // Must pick the voice by the same test as LoadPage, or the words would light to the timing of
    // the other recording.
    const std::string path =
        FamilyRecording::IsChosen(bundle) && FamilyRecording::HasRecording(bundle, index)
            ? FamilyRecording::RecordingPath(bundle, index)
            : PagePath(bundle, index, ".mp3");
    auto request = platform::AudioClipRequest::GetAudioClip("file://" + path);
    auto decoded = request->finished();  // named before the co_await (see Routine.h)
    const platform::Result<platform::AudioClipPtr> clip = co_await decoded;
    if (!clip) {
        platform::logNotice("isNetworkError " + path + " -> " + clip.error().message);
        // A failed load still calls back, with no clip, so the reader gets the page's picture
        // instead of waiting for good.
        onFinish(nullptr);
    } else {
        onFinish(*clip);
    }
}

}  // namespace pomtik
