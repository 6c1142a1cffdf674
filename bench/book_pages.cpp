// Turning the pages of an 18-page book: what one page costs the reader and
// how smooth the frames stay while it turns.
//
// The book is "agalinharuivapt" from the demo content (build/content),
// unpacked into a temporary data folder. Measures:
// - A table row (round by round): the page loader's picture of each page
//   (read the file, decode the JPEG, make the texture) against libjpeg-turbo
//   itself decoding the same 18 files from memory in this process into
//   pixels a texture takes, with the library's default settings (goal:
//   within 1.2 times).
// - A table row against `tjbench page.jpg -benchtime 1` typed in a folder
//   holding one of the pages: its per-page time, read from the frame rate it
//   prints, against the page loader's for the same file, repeated for as
//   long (goal: no slower).
// - SdlImageDecode: the decoder the loader goes through, alone: how much of
//   a page's picture is the decode and how much the texture.
// - PageLoad: the whole page as the reader asks for it, picture and narration
//   (the MPEG audio decodes on the media worker), until it arrives.
// - PageTurns: the real reader scene flipping through the whole book on the
//   real clock; the longest frame of real time while a page turns (goal: none
//   over 50 ms).
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "books/Book.h"
#include "books/BookProvider.h"
#include "books/BookSceneManager.h"
#include "platform/core/Allocator.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "platform/io/ZipArchive.h"
#include "platform/media/Audio.h"
#include "platform/render/ArtCache.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Fonts.h"
#include "scenes/Scenes.h"
#include "support/BenchSupport.h"
#include "support/Harness.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kBundle = "agalinharuivapt";
constexpr int kPages = 18;

// The data folder with the book unpacked, and the platform open headless.
bool prepare() {
    static int ready = -1;
    if (ready >= 0)
        return ready == 1;
    ready = 0;
    platform::handLargeBlocksBack();
    const fs::path folder =
        fs::temp_directory_path() / ("pomtik-bench-book-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    platform::setDataFolder(folder.string());
    const std::string archive = std::string(POMTIK_BINARY_DIR) + "/content/pomtik/v4/historias/" +
                                kBundle + "/" + kBundle + ".zip";
    platform::ZipArchive zip;
    if (!zip.open(archive) || !zip.extractAll(folder.string())) {
        std::fprintf(stderr, "cannot unpack %s (make content first)\n", archive.c_str());
        return false;
    }
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::Resources::setRoot(POMTIK_BINARY_DIR "/assets");
    platform::ArtCache::setArtFolder(POMTIK_BINARY_DIR "/assets/art");
    platform::Fonts::setFontFolder(POMTIK_BINARY_DIR "/assets/fonts");
    if (!platform::Renderer::instance().openHeadless(1280, 800))
        return false;
    platform::Audio::open(true);
    pomtik::registerScenes();
    auto book = std::make_shared<pomtik::Book>(kBundle, kPages);
    pomtik::BookProvider::book = book;
    pomtik::BookSceneManager::currentBook = book;
    ready = 1;
    return true;
}

std::vector<std::string> pictureFiles() {
    std::vector<std::string> bytes;
    for (int page = 0; page < kPages; ++page)
        bytes.push_back(platform::readFile(pomtik::BookProvider::PagePath(kBundle, page, ".jpg"))
                            .value_or(std::string()));
    return bytes;
}

void frame() {
    platform::FrameLoop::frame(1.0 / 60);
    platform::RenderPass::drawFrame();
}

// The loader's picture of every page: seconds for the 18.
double pagePictures() {
    const auto start = Clock::now();
    for (int page = 0; page < kPages; ++page)
        benchmark::DoNotOptimize(pomtik::BookProvider::GetPageImage(kBundle, page));
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Minor page faults of this process so far.
long minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The loader's picture of one page, again and again for `seconds`: seconds
// per page.
double onePagePictures(int page, double seconds) {
    int made = 0;
    const auto start = Clock::now();
    double spent = 0;
    while (spent < seconds) {
        benchmark::DoNotOptimize(pomtik::BookProvider::GetPageImage(kBundle, page));
        ++made;
        spent = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return spent / made;
}

// tjbench's seconds per page, from the frame rate it prints for the decode.
double tjbenchPerPage(const std::string& command, const std::string& folder) {
    const std::string output = bench::shellOutput(command, folder);
    const std::size_t at = output.find("Decompress");
    const std::size_t rate = output.find("Frame rate:", at == std::string::npos ? 0 : at);
    if (at == std::string::npos || rate == std::string::npos)
        throw std::runtime_error("no frame rate from " + command);
    const double fps = std::atof(output.c_str() + rate + std::strlen("Frame rate:"));
    if (fps <= 0)
        throw std::runtime_error("no frame rate from " + command);
    return 1.0 / fps;
}

// libjpeg-turbo decoding the same files from memory into pixels a texture
// takes: seconds for the 18.
double turboDecodes(const std::vector<std::string>& files) {
    std::vector<unsigned char> pixels;
    const auto start = Clock::now();
    for (const std::string& file : files) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGRA;  // what a texture takes
        jpeg_start_decompress(&info);
        const std::size_t stride = std::size_t(info.output_width) * info.output_components;
        pixels.resize(stride * info.output_height);
        while (info.output_scanline < info.output_height) {
            unsigned char* row = pixels.data() + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The picture decoder the page loader goes through (SDL_image), alone: how
// much of PagePicture is the decode and how much the texture.
void SdlImageDecode(benchmark::State& state) {
    if (!prepare()) {
        state.SkipWithError("no book");
        return;
    }
    const std::vector<std::string> files = pictureFiles();
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const std::string& file : files) {
            SDL_Surface* surface =
                IMG_Load_RW(SDL_RWFromConstMem(file.data(), int(file.size())), 1);
            benchmark::DoNotOptimize(surface);
            SDL_FreeSurface(surface);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() /
                               kPages);
    }
}

void PageLoad(benchmark::State& state) {
    if (!prepare()) {
        state.SkipWithError("no book or no headless renderer");
        return;
    }
    platform::FrameLoop::reset();
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int page = 0; page < kPages; ++page) {
            bool arrived = false;
            pomtik::BookProvider::instance().LoadPage(
                page, [&](pomtik::BookPageData) { arrived = true; });
            while (!arrived) {
                platform::FrameLoop::frame(1.0 / 60);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() /
                               kPages);
    }
}

void PageTurns(benchmark::State& state) {
    if (!prepare()) {
        state.SkipWithError("no book or no headless renderer");
        return;
    }
    double longestMs = 0;
    for (auto _ : state) {
        platform::FrameLoop::reset();
        pomtik::registerScenes();
        platform::SceneManager::instance().LoadScene("BookScene");
        frame();
        platform::Object* root = platform::SceneManager::instance().sceneRoot();
        pomtik::BookSceneManager* reader =
            root ? root->getComponentInChildren<pomtik::BookSceneManager>() : nullptr;
        if (!reader) {
            state.SkipWithError("no reader in BookScene");
            return;
        }
        reader->isAutoPlayEnabled = false;
        auto last = Clock::now();
        int turned = 0;
        while (turned < kPages - 1) {
            if (!reader->isFlipping &&
                reader->pageObjects.size() > std::size_t(reader->currentPage + 1)) {
                reader->isAutoPlayEnabled = false;
                reader->OnNext();
                ++turned;
            }
            const auto before = Clock::now();
            frame();
            const auto after = Clock::now();
            if (reader->isFlipping)
                longestMs = std::max(
                    longestMs, std::chrono::duration<double, std::milli>(after - before).count());
            // On the real clock: a frame is due every 1/60 s.
            std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
            last = Clock::now();
        }
    }
    state.counters["longest_frame_ms"] = longestMs;
}

BENCHMARK(SdlImageDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(PageLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PageTurns)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    bench::Comparison c;
    c.row.work = "decode and texture an 800x600 book page (18 pages a round)";
    c.row.ours = "BookProvider::GetPageImage";
    c.row.peer =
        "libjpeg-turbo decoding the same files from memory to BGRA, default settings (in process)";
    c.row.quantity = "our s / peer s";
    c.row.goal = bench::Goal::atMost(1.2);
    c.rounds = 15;
    if (!prepare()) {
        bench::reportUnmeasured(c.row, "no book or no headless renderer");
    } else {
        const std::vector<std::string> files = pictureFiles();
        // What a page costs in fresh memory, from runs of their own before
        // the rounds (so no round is timed with the counting).
        pagePictures();
        const long before = minorFaults();
        for (int i = 0; i < 3; ++i)
            pagePictures();
        char faults[96];
        std::snprintf(faults, sizeof faults, "our side's minor page faults a page %.1f",
                      double(minorFaults() - before) / (3 * kPages));
        c.row.note = faults;
        c.ours = [] { return pagePictures(); };
        c.peer = [&files] { return turboDecodes(files); };
        c.ratio = [](double ours, double peer) { return ours / peer; };
        bench::compare(c);
    }

    // One page file in a folder of its own, for tjbench as it is typed there.
    const char* tjbench = "tjbench page.jpg -benchtime 1";
    bench::Comparison t;
    t.row.work = "decode and texture one 800x600 book page, per page";
    t.row.ours = "BookProvider::GetPageImage, repeated for 1 s";
    t.row.peer = tjbench;
    t.row.quantity = "our ms / peer ms a page";
    t.row.goal = bench::Goal::atMost(1.0);
    t.rounds = 7;
    if (!prepare()) {
        bench::reportUnmeasured(t.row, "no book or no headless renderer");
    } else {
        constexpr int kPage = 3;
        const fs::path folder =
            fs::temp_directory_path() / ("pomtik-bench-tjbench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        fs::copy_file(pomtik::BookProvider::PagePath(kBundle, kPage, ".jpg"), folder / "page.jpg",
                      fs::copy_options::overwrite_existing);
        t.ours = [] { return 1000 * onePagePictures(kPage, 1.0); };
        t.peer = [&] { return 1000 * tjbenchPerPage(tjbench, folder.string()); };
        t.ratio = [](double ours, double peer) { return ours / peer; };
        t.unit = "ms a page";
        bench::compare(t);
        fs::remove_all(folder);
    }
    benchmark::Shutdown();
    return 0;
}
