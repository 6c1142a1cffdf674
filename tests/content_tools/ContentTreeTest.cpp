// Checks the demo content that `make content` writes into the build tree: the
// served episode and book archives hold exactly the entries the app looks
// for, and every video, picture and narration in them is what the app's
// decoders can read.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/io/ZipArchive.h"
#include "platform/media/Audio.h"
#include "platform/media/AudioClip.h"
#include "platform/media/Picture.h"
#include "platform/media/VideoSurface.h"
#include "platform/render/Renderer.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// These paths build on one another and rely on being initialised in the order they are written.
// The root is a macro supplied by the build.
const fs::path kBuild = POMTIK_BINARY_DIR;
const fs::path kTreeContent = kBuild / "content";
const fs::path kAssets = kBuild / "assets";
const fs::path kBooks = kTreeContent / "pomtik" / "v4" / "historias";

// A prefix plus a language code forms a bundle name, such as os3porquinhospt. The page count
// includes the cover, so 17 pages are numbered 00 to 16.
struct Story {
    const char* prefix;
    int pages;
};
// The five stories, each in the three languages, with their page counts.
constexpr std::array<Story, 5> kStories{{{"os3porquinhos", 17},
                                         {"achapeuzinhovermelho", 20},
                                         {"agalinharuiva", 18},
                                         {"acigarraeaformiga", 15},
                                         {"opatinhofeio", 18}}};
// The codes are appended directly to a story's prefix, with no separator.
constexpr std::array<const char*, 3> kLanguages{"pt", "en", "es"};

// The bundle names the archive, its folder and its video; the asset names the thumbnail. The URL
// prefix is copied from the collection the episode belongs to. An embedded episode is looked for
// among the packaged assets, the others in the served tree.
struct Episode {
    std::string bundle;
    std::string asset;
    std::string urlPrefix;
    bool embedded = false;
};

// An unreadable catalog gives an empty list, which the callers must assert against, or their loops
// would pass without checking anything. Malformed JSON or a missing key throws instead; only the
// embedded field may be absent, and then counts as false.
std::vector<Episode> catalogEpisodes() {
    std::ifstream in(kAssets / "ExternalAssets" / "ondrix_inapps_android.json");
    std::vector<Episode> episodes;
    if (!in)
        return episodes;
    const auto catalog = nlohmann::json::parse(in);
    for (const auto& collection : catalog)
        for (const auto& item : collection.at("items"))
            episodes.push_back(
                {item.at("bundle").get<std::string>(), item.at("assets").get<std::string>(),
                 collection.at("urlPrefix").get<std::string>(), item.value("embedded", false)});
    return episodes;
}

// The served file behind an address of the demo server: its path below the host.
fs::path servedFile(const std::string& url) {
    // The search for the path starts after the three characters of the scheme separator, since
    // otherwise it would stop at the slashes inside it. The leading slash is dropped because
    // joining an absolute path would replace the content folder. An address without a path gives
    // the content folder itself.
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return kTreeContent / (slash == std::string::npos ? std::string() : url.substr(slash + 1));
}

// Page numbers in file names: at least two digits.
std::string pageNumber(std::size_t page) {
    // 7 becomes 07 and 12 stays 12. Numbers of three digits would pass through unchanged.
    const auto digits = std::to_string(page);
    return digits.size() < 2 ? "0" + digits : digits;
}

// A file shorter than n gives only the bytes it has, and one that cannot be opened gives an empty
// string, so callers can compare or check the size without a separate error path.
std::string readStart(const fs::path& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Runs a command and returns its exit status with everything it printed.
int runCommand(const std::string& command, std::string& output) {
    // Callers reuse one string for several commands, so text from the last one must go first.
    // Error output is sent into the same pipe and ends up here as well.
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::array<char, 4096> buffer{};
    // A line longer than the buffer arrives in pieces and is joined again. Reading to the end
    // before closing lets the command finish writing.
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        output += buffer.data();
    // This is the wait status rather than the bare exit code. Zero still means the command ended
    // normally with code 0, which is what the callers compare with.
    return pclose(pipe);
}

// Wraps a path for the shell. Inside single quotes only the quote itself is special, so each one
// closes the string, adds an escaped quote and opens it again. Spaces and dollar signs need
// nothing more.
std::string quoted(const fs::path& path) {
    std::string q = "'";
    for (char c : path.string())
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Folder entries are kept apart because an archive may or may not carry them, while its files must
// match exactly. As sets, the two ignore the order of entries.
struct ArchiveListing {
    std::set<std::string> files;
    std::set<std::string> folders;
};

ArchiveListing listArchive(ZipArchive& archive) {
    ArchiveListing listing;
    // The condition chooses which of the two sets receives the name.
    for (const auto& entry : archive.entries())
        (entry.isFolder ? listing.folders : listing.files).insert(entry.name);
    return listing;
}

// Adds the check for built content and the episode check to the headless engine, which the video,
// picture and sound decoders here run on.
class ContentTreeTest : public pomtik::test::HeadlessEngineTest {
  protected:
    // The content is checked before the engine starts. A failure here makes gtest skip the test
    // body, so a missing build step is reported once with its remedy instead of as many missing
    // files.
    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(kTreeContent))
            << "no demo content at " << kTreeContent
            << ": run `make content` (or `make test`, which makes it first)";
        HeadlessEngineTest::SetUp();
    }

    // What the player needs from an episode: the platform opens it and reads
    // 30 pictures a second for 20 to 40 seconds; ffmpeg decodes every
    // picture and sample of it without an error.
    void expectPlayableEpisode(const fs::path& video) {
        // The assertions below end only this helper. The trace puts the video's path on each
        // failure, since callers run it in a loop.
        SCOPED_TRACE(video.string());
        ASSERT_TRUE(fs::is_regular_file(video));
        auto* surface = Object::create("screen")->addComponent<VideoSurface>();
        surface->playOnAwake = false;
        surface->setUrl(video.string());
        surface->Prepare();
        // Preparation advances with the frames, so the loop has to drive them. It ends early on
        // success or failure and gives up after 600 frames, which is 10 seconds of engine time.
        for (int i = 0; i < 600 && !surface->isPrepared() && !surface->hasFailed(); ++i)
            FrameLoop::frame(1.0 / 60);
        ASSERT_TRUE(surface->isPrepared()) << surface->error();
        EXPECT_DOUBLE_EQ(surface->frameRate(), 30);
        EXPECT_GE(surface->length(), 20);
        EXPECT_LE(surface->length(), 40);
        // Allows two pictures of rounding: a video of 30 seconds may report 898 to 902.
        EXPECT_NEAR(static_cast<double>(surface->frameCount()), surface->length() * 30, 2);
        EXPECT_GE(surface->width(), 640);
        surface->Stop();

        std::string output;
        // ffprobe prints one line per stream with the codec name before its type, whatever order
        // the fields were asked in, hence the form of the strings searched for.
        EXPECT_EQ(
            runCommand("ffprobe -v error -show_entries stream=codec_type,codec_name -of csv=p=0 " +
                           quoted(video),
                       output),
            0);
        EXPECT_NE(output.find("h264,video"), std::string::npos) << output;
        EXPECT_NE(output.find("aac,audio"), std::string::npos) << output;
        // The null output makes ffmpeg decode the whole file and throw the result away. Stopping
        // on errors affects the exit status, and at this log level anything printed is an error,
        // so the output must be empty too. Standard input is turned off so ffmpeg cannot wait for
        // or consume it.
        EXPECT_EQ(runCommand("ffmpeg -nostdin -v error -xerror -i " + quoted(video) + " -f null -",
                             output),
                  0)
            << output;
        EXPECT_EQ(output, "");
    }
};

TEST_F(ContentTreeTest, EveryServedEpisodeArchiveHoldsOnlyItsPlayableVideo) {
    const auto episodes = catalogEpisodes();
    ASSERT_FALSE(episodes.empty()) << "no configured catalog in " << kAssets;
    // Counts the archives really checked, because a catalog with only embedded episodes would
    // otherwise pass without opening one.
    int served = 0;
    for (const auto& episode : episodes) {
        if (episode.embedded)
            continue;
        SCOPED_TRACE(episode.bundle);
        // The layout is prefix, android, bundle, then the archive named after the bundle, all
        // mapped from the catalog's address to a file in the tree.
        const auto zip = servedFile(episode.urlPrefix + "/android/" + episode.bundle + "/" +
                                    episode.bundle + ".zip");
        ZipArchive archive;
        const auto opened = archive.open(zip.string());
        ASSERT_TRUE(opened) << zip << ": " << opened.error().message;
        const auto listing = listArchive(archive);
        const std::string videoEntry = episode.bundle + "/" + episode.bundle + "_video.m4v";
        // Equality of the sets means an extra file in the archive fails just as a missing video
        // does.
        EXPECT_EQ(listing.files, std::set<std::string>{videoEntry});
        // Folder entries are optional, but the only one allowed is the bundle's own.
        for (const auto& folder : listing.folders)
            EXPECT_EQ(folder, episode.bundle + "/");

        // Each episode is unpacked into a folder of its own, so the same output name can be used
        // every time.
        pomtik::test::TempDir out;
        const auto extracted = archive.extractEntry(videoEntry, out.file("video.m4v"));
        ASSERT_TRUE(extracted) << extracted.error().message;
        expectPlayableEpisode(out.file("video.m4v"));
        ++served;
    }
    EXPECT_GT(served, 0);
}

TEST_F(ContentTreeTest, PackagedEpisodesAreSmallPlayableVideosAndEveryAssetHasAThumbnail) {
    const auto episodes = catalogEpisodes();
    ASSERT_FALSE(episodes.empty()) << "no configured catalog in " << kAssets;
    // Episodes may share an asset, and the set makes each thumbnail be checked once. Assets are
    // collected before the embedded test, so served episodes need a packaged thumbnail as well.
    std::set<std::string> assets;
    for (const auto& episode : episodes) {
        assets.insert(episode.asset);
        if (!episode.embedded)
            continue;
        const auto video = kAssets / "Videos" / (episode.bundle + "_video.m4v");
        ASSERT_TRUE(fs::is_regular_file(video)) << video;
        // The limit is 2 MiB, 2097152 bytes, and the size must stay below it.
        EXPECT_LT(fs::file_size(video), 2u * 1024 * 1024) << video;
        expectPlayableEpisode(video);
    }
    for (const auto& asset : assets) {
        const auto picture = kAssets / "Playlist" / ("pl_th_" + asset + ".png");
        SCOPED_TRACE(picture.string());
        const auto texture = Picture::loadFile(picture.string());
        ASSERT_TRUE(texture);
        // The thumbnail must be wider than tall and at least 200 pixels high.
        EXPECT_GT(texture->width(), texture->height());
        EXPECT_GE(texture->height(), 200);
    }
}

// Goes through 15 books, five stories in three languages. The names are compared first, then the
// archive is unpacked and each file is checked according to its extension.
TEST_F(ContentTreeTest, EveryBookArchiveHoldsItsPagesAndNarration) {
    for (const auto& story : kStories) {
        const std::string prefix = story.prefix;
        for (const char* language : kLanguages) {
            const std::string bundle = prefix + language;
            SCOPED_TRACE(bundle);
            const auto zip = kBooks / bundle / (bundle + ".zip");
            ZipArchive archive;
            const auto opened = archive.open(zip.string());
            ASSERT_TRUE(opened) << zip << ": " << opened.error().message;
            const auto listing = listArchive(archive);
            std::set<std::string> expected;
            // Every page has a picture, a narration and a file of word times. A story of 17 pages
            // therefore expects 51 files, numbered 00 to 16.
            for (int page = 0; page < story.pages; ++page) {
                const auto number = pageNumber(static_cast<std::size_t>(page));
                expected.insert(bundle + "/" + prefix + "_" + number + ".jpg");
                expected.insert(bundle + "/" + prefix + "_" + number + ".mp3");
                expected.insert(bundle + "/" + prefix + "_" + number + ".json");
            }
            EXPECT_EQ(listing.files, expected);
            for (const auto& folder : listing.folders)
                EXPECT_EQ(folder, bundle + "/");

            pomtik::test::TempDir data;
            const auto result = archive.extractAll(data.str());
            ASSERT_TRUE(result) << result.error().message;
            // Extraction can succeed as a whole and still refuse single entries, so the refusals
            // are checked separately.
            EXPECT_TRUE(result->refused.empty());
            for (const auto& name : expected) {
                // The expected names already include the bundle folder, so they can be joined
                // directly to the output folder.
                const fs::path file = data.path() / name;
                SCOPED_TRACE(name);
                if (file.extension() == ".json") {
                    // [start, end] seconds per word, in reading order, inside the narration
                    std::ifstream in(file);
                    // With exceptions turned off, malformed JSON gives a discarded value, which is
                    // not an array and fails the next assertion.
                    const auto times = nlohmann::json::parse(in, nullptr, false);
                    ASSERT_TRUE(times.is_array());
                    // A copy, because replacing the extension changes the path in place.
                    fs::path narration = file;
                    const auto clip =
                        AudioClip::loadFile(narration.replace_extension(".mp3").string());
                    ASSERT_TRUE(clip);
                    double previous = 0;
                    for (const auto& span : times) {
                        // The shape is asserted before the two elements are read by index.
                        ASSERT_TRUE(span.is_array() && span.size() == 2);
                        const double start = span[0].get<double>(), end = span[1].get<double>();
                        // Compared with the previous start, not the previous end: starts may
                        // repeat but never go back, and spans may overlap. The first word only has
                        // to start at 0 or later.
                        EXPECT_GE(start, previous);
                        EXPECT_LE(start, end);
                        // a few milliseconds apart where decoders resample
                        EXPECT_LE(end, clip->length() + 0.05);
                        previous = start;
                    }
                } else if (file.extension() == ".jpg") {
                    // A JPEG begins with these three bytes: the start-of-image marker, then the
                    // first byte of the next marker.
                    EXPECT_EQ(readStart(file, 3), std::string("\xFF\xD8\xFF"));
                    const auto texture = Picture::loadFile(file.string());
                    ASSERT_TRUE(texture);
                    EXPECT_EQ(texture->width(), 800);
                    EXPECT_EQ(texture->height(), 600);
                } else {
                    // MPEG audio: an ID3 tag or a frame sync at the start
                    const auto head = readStart(file, 3);
                    // Fatal because the test below indexes the first two bytes.
                    ASSERT_EQ(head.size(), 3u);
                    // A frame sync is eleven set bits: the whole first byte and the top three bits
                    // of the second. A second byte of 0xFB, for example, leaves 0xE0 under the
                    // mask.
                    EXPECT_TRUE(head == "ID3" ||
                                (static_cast<unsigned char>(head[0]) == 0xFF &&
                                 (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0));
                    std::string error;
                    const auto clip = AudioClip::loadFile(file.string(), &error);
                    ASSERT_TRUE(clip) << error;
                    EXPECT_GT(clip->length(), 0.5);
                }
            }
        }
    }
}

// The pixels of a texture as the renderer draws it, one ARGB8888 value each.
std::vector<Uint32> drawnPixels(SDL_Texture* texture, int w, int h) {
    // The pixels are read back from an off-screen target of exactly w by h, so the texture is
    // drawn without scaling when those are its own dimensions.
    SDL_Renderer* r = Renderer::instance().sdl();
    SDL_Texture* target =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    std::vector<Uint32> pixels(std::size_t(w) * std::size_t(h));
    // A failure returns an empty vector, which the caller notices by comparing the size with w
    // times h.
    if (!target || SDL_SetRenderTarget(r, target) != 0)
        return {};
    // A new target has undefined contents, so it is cleared to opaque black before the copy.
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, texture, nullptr, nullptr);
    // Reading must happen while the target is still set. Rows are packed without padding, four
    // bytes per pixel, so a pixel lies at y times w plus x.
    const bool read =
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
    // The default target is restored before this one is destroyed, so later drawing goes to the
    // right place.
    SDL_SetRenderTarget(r, nullptr);
    SDL_DestroyTexture(target);
    return read ? pixels : std::vector<Uint32>{};
}

// Every page the books show: the picture that lands in the page's texture is
// the one SDL_image's general decoder makes of the file, within 1 % of the
// full range per colour on average (the page decoder's quick upsampling and
// transform trade no more than that).
TEST_F(ContentTreeTest, EveryBookPageTexturesThePictureOfItsFile) {
    double worst = 0;
    for (const auto& story : kStories) {
        for (const char* language : kLanguages) {
            const std::string bundle = std::string(story.prefix) + language;
            ZipArchive archive;
            ASSERT_TRUE(archive.open((kBooks / bundle / (bundle + ".zip")).string()));
            pomtik::test::TempDir data;
            ASSERT_TRUE(archive.extractAll(data.str()));
            for (int page = 0; page < story.pages; ++page) {
                const fs::path file = data.path() / bundle /
                                      (std::string(story.prefix) + "_" +
                                       pageNumber(static_cast<std::size_t>(page)) + ".jpg");
                SCOPED_TRACE(file.string());
                std::ifstream in(file, std::ios::binary);
                // The extra parentheses around the first iterator keep this from being parsed as a
                // function declaration.
                const std::string bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
                // The final argument lets SDL_image close the memory stream, even when decoding
                // fails. The stream reads straight from the string, which therefore has to live
                // through this call.
                SDL_Surface* decoded =
                    IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
                ASSERT_TRUE(decoded) << IMG_GetError();
                // Converted to the format that drawnPixels reads back, so the two images can be
                // compared value by value.
                SDL_Surface* expected =
                    SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(decoded);
                ASSERT_TRUE(expected);
                const int w = expected->w, h = expected->h;

                // The picture is loaded into an existing texture of 800 by 600. The size checks
                // that follow then require the file to have those dimensions.
                auto texture = Picture::createTexture(800, 600);
                ASSERT_TRUE(Picture::loadImage(*texture, bytes));
                ASSERT_EQ(texture->width(), w);
                ASSERT_EQ(texture->height(), h);
                const std::vector<Uint32> seen = drawnPixels(texture->sdl(), w, h);
                ASSERT_EQ(seen.size(), std::size_t(w) * std::size_t(h));
                double difference = 0;
                int notOpaque = 0;
                for (int y = 0; y < h; ++y) {
                    // A surface row may be padded, so its start is found from the pitch in bytes.
                    // The pixels read back have no padding and are indexed by width.
                    const auto* row = reinterpret_cast<const Uint32*>(
                        static_cast<const Uint8*>(expected->pixels) +
                        std::size_t(y) * expected->pitch);
                    for (int x = 0; x < w; ++x) {
                        const Uint32 a = row[x], b = seen[std::size_t(y) * w + x];
                        // The shifts 0, 8 and 16 select blue, green and red. Alpha is left out of
                        // the average and has to be 255 in every pixel instead.
                        for (int shift : {0, 8, 16})
                            difference +=
                                std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
                        notOpaque += (b >> 24) != 0xffu;
                    }
                }
                SDL_FreeSurface(expected);
                EXPECT_EQ(notOpaque, 0);
                // Divides by three colours, the full range of 255 and the number of pixels, giving
                // a share from 0 to 1. Being off by 2 levels everywhere gives about 0.0078 and
                // passes; 3 levels give about 0.0118 and fail.
                difference /= 3.0 * 255.0 * w * h;
                EXPECT_LT(difference, 0.01);
                worst = std::max(worst, difference);
            }
        }
    }
    // The largest page average is stored as a percentage in the test report, which shows how near
    // the limit the decoder comes.
    RecordProperty("worst_mean_difference_percent", std::to_string(worst * 100));
}

TEST_F(ContentTreeTest, NarrationFollowsTheSubtitleTextsPageForPage) {
    // A page with more to read takes longer to read aloud: the narration of
    // the longest page of each book outlasts that of its cover (the title).
    std::ifstream in(fs::path(POMTIK_SOURCE_DIR) / "src" / "books" / "subtitles" /
                     "book_subtitles.json");
    ASSERT_TRUE(in);
    const auto subtitles = nlohmann::json::parse(in);
    for (const auto& story : kStories) {
        const std::string prefix = story.prefix;
        for (const char* language : kLanguages) {
            const std::string bundle = prefix + language;
            SCOPED_TRACE(bundle);
            const auto& lines = subtitles.at(bundle);
            // The subtitles hold one line per page, cover and last page included, so line and page
            // numbers match.
            ASSERT_EQ(static_cast<int>(lines.size()), story.pages);
            // The search starts at page 1 and stops before the last one, so neither the cover nor
            // the final page can win; with 17 lines it covers 1 to 15. Length is counted in bytes,
            // where an accented letter in UTF-8 counts more than once, and the earlier page wins a
            // tie.
            std::size_t longest = 1;
            for (std::size_t i = 1; i + 1 < lines.size(); ++i)
                if (lines[i].get<std::string>().size() > lines[longest].get<std::string>().size())
                    longest = i;
            ZipArchive archive;
            const auto opened = archive.open((kBooks / bundle / (bundle + ".zip")).string());
            ASSERT_TRUE(opened) << opened.error().message;
            pomtik::test::TempDir out;
            const auto number = pageNumber(longest);
            // Page 00 is the cover. If the longest page is 7, the other file ends in _07.mp3.
            const std::string base = bundle + "/" + prefix + "_";
            ASSERT_TRUE(archive.extractEntry(base + "00.mp3", out.file("cover.mp3")));
            ASSERT_TRUE(archive.extractEntry(base + number + ".mp3", out.file("page.mp3")));
            const auto cover = AudioClip::loadFile(out.file("cover.mp3"));
            const auto page = AudioClip::loadFile(out.file("page.mp3"));
            ASSERT_TRUE(cover && page);
            // The page must run more than three times as long as the cover, and more than 10
            // seconds.
            EXPECT_GT(page->length(), cover->length() * 3);
            EXPECT_GT(page->length(), 10);
        }
    }
}

// Mean power of the decoded narration from `from` to `to` seconds, all
// channels together.
double powerBetween(const AudioClip& clip, double from, double to) {
    // The samples are interpreted in the engine's audio format, so the sample type, width and
    // channel count all have to come from here.
    const Audio::Format format = Audio::format();
    const Mix_Chunk* chunk = clip.chunk();
    const int channels = std::max(1, format.channels);
    const bool floats = SDL_AUDIO_ISFLOAT(format.sdlFormat);
    const int bytes = SDL_AUDIO_BITSIZE(format.sdlFormat) / 8;
    // A frame is one sample for each channel. For example, 176400 bytes of 16-bit stereo are 44100
    // frames.
    const auto frames = static_cast<std::int64_t>(chunk->alen / (bytes * channels));
    // Both ends are kept within the clip, and the second never comes before the first. A span past
    // the end or turned around therefore becomes empty instead of reading outside the buffer.
    const auto a = std::clamp<std::int64_t>(std::llround(from * format.frequency), 0, frames);
    const auto b = std::clamp<std::int64_t>(std::llround(to * format.frequency), a, frames);
    double sum = 0;
    // Channels are interleaved, so multiplying the frame numbers by the channel count covers all
    // of them in one run.
    for (std::int64_t i = a * channels; i < b * channels; ++i) {
        // Integer samples are scaled to the range -1 to 1, so that -32768 becomes -1. A sample
        // width not handled below stays 0 and gives no power.
        double v = 0;
        if (floats)
            v = reinterpret_cast<const float*>(chunk->abuf)[i];
        else if (bytes == 2)
            v = reinterpret_cast<const std::int16_t*>(chunk->abuf)[i] / 32768.0;
        else if (bytes == 4)
            v = reinterpret_cast<const std::int32_t*>(chunk->abuf)[i] / 2147483648.0;
        sum += v * v;
    }
    // An empty span has power 0, which also avoids dividing by zero.
    return b > a ? sum / static_cast<double>((b - a) * channels) : 0;
}

TEST_F(ContentTreeTest, TheWordTimesFallWhereTheNarrationIsHeard) {
    // Five pages drawn from every story page of every book, the same five on
    // every run: inside each word's span the decoded narration is louder than
    // in the pauses between words.
    std::vector<std::pair<std::string, std::string>> pages;  // archive, page base name
    // Leaves out the cover and the last page of each book. That gives 78 pages per language and
    // 234 in all.
    for (const auto& story : kStories)
        for (const char* language : kLanguages)
            for (int page = 1; page + 1 < story.pages; ++page)
                pages.emplace_back(
                    std::string(story.prefix) + language,
                    std::string(story.prefix) + "_" + pageNumber(static_cast<std::size_t>(page)));
    // The fixed seed repeats the draw. How shuffle uses the generator is left to the standard
    // library, so a different library may pick another five.
    std::mt19937 draw(19);
    std::shuffle(pages.begin(), pages.end(), draw);
    pages.resize(5);
    for (const auto& [bundle, base] : pages) {
        SCOPED_TRACE(base + " of " + bundle);
        ZipArchive archive;
        ASSERT_TRUE(archive.open((kBooks / bundle / (bundle + ".zip")).string()));
        pomtik::test::TempDir out;
        ASSERT_TRUE(archive.extractEntry(bundle + "/" + base + ".mp3", out.file("page.mp3")));
        ASSERT_TRUE(archive.extractEntry(bundle + "/" + base + ".json", out.file("page.json")));
        const auto clip = AudioClip::loadFile(out.file("page.mp3"));
        ASSERT_TRUE(clip);
        std::ifstream in(out.file("page.json"));
        const auto times = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(times.is_array());
        // Too few words would leave too few pauses to compare with.
        ASSERT_GT(times.size(), 5u);

        std::vector<std::pair<double, double>> words, gaps;
        for (std::size_t i = 0; i < times.size(); ++i) {
            const double start = times[i][0].get<double>(), end = times[i][1].get<double>();
            // Words shorter than 50 ms are not measured, though their ends still bound the pauses.
            if (end - start >= 0.05)
                words.emplace_back(start, end);
            // After the last word there is no next start. The value -1 makes the difference
            // negative, so the silence at the end of the clip is not counted as a pause.
            const double next = i + 1 < times.size() ? times[i + 1][0].get<double>() : -1;
            if (next - end >= 0.05)
                gaps.emplace_back(end, next);
        }
        // Without a single pause the division by the total pause time below would be by zero.
        ASSERT_FALSE(gaps.empty());
        double gapPower = 0, gapSeconds = 0;
        for (const auto& [a, b] : gaps) {
            // Each pause is weighted by its length. One of 0.1 s at power 4 and one of 0.3 s at
            // power 0 average to 1, not 2.
            gapPower += powerBetween(*clip, a, b) * (b - a);
            gapSeconds += b - a;
        }
        gapPower /= gapSeconds;
        // Four times the power is twice the amplitude. Each word is compared with the average
        // pause of its own page, so the narration's overall volume does not matter.
        for (const auto& [a, b] : words)
            EXPECT_GT(powerBetween(*clip, a, b), gapPower * 4) << "word at " << a << " s";
    }
}

TEST_F(ContentTreeTest, TheOutsidePagesOfTheDefaultSettingsAreServed) {
    for (const char* page : {"pages/partner.html", "pages/listing.html"}) {
        const auto file = kTreeContent / page;
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        // The expected text is exactly 15 bytes and must open the file, with nothing before it. A
        // missing page reads as an empty string and fails here too, and the loop still goes on to
        // the other page.
        EXPECT_EQ(readStart(file, 15), "<!DOCTYPE html>") << file;
    }
}

}  // namespace
