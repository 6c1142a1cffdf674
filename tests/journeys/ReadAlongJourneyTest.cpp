// Reading along with a storybook on the device: page 2 of the cicada and the
// ant read with autoplay on the simulated clock, the word being read lit in
// its colour at three moments of the page, then a tap on a word of the
// subtitle speaking that word again, at both screen shapes.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "journeys/AppRun.h"
#include "journeys/LitWord.h"
#include "journeys/SceneDump.h"
#include "journeys/Session.h"
#include "platform/io/ZipArchive.h"

namespace pomtik::test {
namespace {

using nlohmann::json;

constexpr const char* kReadAlongBundle = "acigarraeaformigaen";
constexpr const char* kReadAlongPrefix = "acigarraeaformiga";
constexpr double kFlipSeconds = 0.4 + 2.0 / 60;
constexpr double kOpening = 0.5;  // the first two pages loading

std::string readAlongArchive() {
    return std::string(POMTIK_BINARY_DIR) + "/content/pomtik/v4/historias/" + kReadAlongBundle +
           "/" + kReadAlongBundle + ".zip";
}

json entry(platform::ZipArchive& zip, const std::string& name, const TempDir& scratch) {
    const std::string out = scratch.file("entry.json");
    if (!zip.extractEntry(std::string(kReadAlongBundle) + "/" + name, out))
        return json();
    return readJson(out);
}

double seconds(platform::ZipArchive& zip, const std::string& name, const TempDir& scratch) {
    const std::string out = scratch.file("page.mp3");
    if (!zip.extractEntry(std::string(kReadAlongBundle) + "/" + name, out))
        return 0;
    // 48 kbit/s mono, as the content tools make it
    return static_cast<double>(std::filesystem::file_size(out)) * 8 / 48000.0;
}

std::string script(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

std::string decimal(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.3f", v);
    return s;
}

class ReadAlongJourney : public ::testing::TestWithParam<const char*> {};

TEST_P(ReadAlongJourney, TheWordReadLightsUpAndATappedWordIsSpokenAgain) {
    const std::string size = GetParam();
    platform::ZipArchive zip;
    ASSERT_TRUE(zip.open(readAlongArchive())) << readAlongArchive() << ": run `make content`";
    TempDir data;
    ASSERT_TRUE(zip.extractAll(data.str())) << "the book is on the device";
    TempDir scratch;
    const json times = entry(zip, std::string(kReadAlongPrefix) + "_01.json", scratch);
    ASSERT_TRUE(times.is_array());
    ASSERT_GT(times.size(), 12u);
    const double cover = seconds(zip, std::string(kReadAlongPrefix) + "_00.mp3", scratch);
    ASSERT_GT(cover, 0.5);

    // Three words, at the start, the middle and the end of the page: the
    // longest of each third, shot half-way through.
    const std::size_t n = times.size();
    std::vector<std::size_t> words;
    for (std::size_t third = 0; third < 3; ++third) {
        std::size_t best = third * n / 3;
        for (std::size_t i = third * n / 3; i < (third + 1) * n / 3; ++i)
            if (times[i][1].get<double>() - times[i][0].get<double>() >
                times[best][1].get<double>() - times[best][0].get<double>())
                best = i;
        words.push_back(best);
    }
    const double pageStart = kOpening + cover + kFlipSeconds;
    const std::string home = size == "1280x720" ? "HomeScene_smartphone" : "HomeScene";
    std::vector<std::string> lines = {"until-scene " + home + " 15", "wait 1.1", "tap Library",
                                      "until-scene LibraryScene 5",  "wait 1",   "tap Book4",
                                      "until-scene BookScene 5"};
    double now = 0;
    TempDir dumps;
    std::vector<std::string> shots;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const auto& span = times[words[k]];
        const double at = pageStart + (span[0].get<double>() + span[1].get<double>()) / 2;
        lines.push_back("wait " + decimal(at - now));
        now = at;
        shots.push_back(artefactPath("readalong_" + size + "_" + std::to_string(k + 1) + ".png"));
        lines.push_back("screenshot " + shots.back());
    }
    lines.push_back("dump " + dumps.file("page.json"));
    lines.push_back("quit");
    const AppRun reading =
        runApp(script(lines), {"--size", size, "--system-language", "en_US"}, data.str());
    ASSERT_EQ(reading.status, 0) << reading.output;

    const json page = readJson(dumps.file("page.json"));
    const json* band = findNamed(page["objects"], "SubtitleBand");
    ASSERT_TRUE(band && (*band)["active"].get<bool>());
    std::vector<LitBox> lit;
    for (const auto& shot : shots) {
        lit.push_back(litPixels(shot, (*band)["rect"]));
        EXPECT_GT(lit.back().pixels, 40) << shot << ": a word is lit";
    }
    // Three different words: each lit somewhere else, later in the text.
    for (std::size_t k = 1; k < lit.size(); ++k) {
        const bool later = lit[k].after(lit[k - 1]);
        EXPECT_TRUE(later) << "word " << k + 1 << " is lit after word " << k << ": " << lit[k].left
                           << "," << lit[k].top << " after " << lit[k - 1].right << ","
                           << lit[k - 1].bottom;
    }

    // A tap in the middle of the subtitle's lines speaks the word there from
    // its stretch of the page's narration, and the narration then goes on.
    const auto& rect = (*band)["rect"];
    const double tapX = rect[0].get<double>() + rect[2].get<double>() / 2;
    const double tapY = rect[1].get<double>() + rect[3].get<double>() / 2;
    const double tapAt = pageStart + 2;
    const AppRun tapping =
        runApp(script({"until-scene " + home + " 15", "wait 1.1", "tap Library",
                       "until-scene LibraryScene 5", "wait 1", "tap Book4",
                       "until-scene BookScene 5", "wait " + decimal(tapAt),
                       "tap " + decimal(tapX) + " " + decimal(tapY), "wait 1.5", "quit"}),
               {"--size", size, "--system-language", "en_US", "--log-sounds"}, data.str());
    ASSERT_EQ(tapping.status, 0) << tapping.output;
    std::vector<double> froms;
    std::istringstream log(tapping.output);
    const std::string said = std::string("sound played: ") + kReadAlongPrefix + "_01 from ";
    for (std::string line; std::getline(log, line);) {
        const auto at = line.find(said);
        if (at != std::string::npos)
            froms.push_back(std::stod(line.substr(at + said.size())));
    }
    ASSERT_EQ(froms.size(), 2u) << tapping.output;
    const bool aWordsStart = std::any_of(times.begin(), times.end(), [&](const json& span) {
        return std::abs(span[0].get<double>() - froms[0]) < 0.0015;
    });
    EXPECT_TRUE(aWordsStart) << "the tap played from " << froms[0];
    // where it was: two seconds into the page, as near as the page's start is known
    EXPECT_NEAR(froms[1], 2, 0.75) << "and the narration went on from where it was";
}

INSTANTIATE_TEST_SUITE_P(BothShapes, ReadAlongJourney, ::testing::Values("1280x800", "1280x720"),
                         [](const auto& info) { return std::string(info.param); });

// The same reading on the real clock, where the moments of a page are not
// known beforehand: the page is followed by the narration it starts, a
// word is lit while it is read, and a tapped word is spoken again before the
// narration goes on from where it was.
class ReadAlongOnTheRealClock : public ClockJourney {};

TEST_P(ReadAlongOnTheRealClock, TheWordReadLightsUpAndATappedWordIsSpokenAgain) {
    platform::ZipArchive zip;
    ASSERT_TRUE(zip.open(readAlongArchive())) << readAlongArchive() << ": run `make content`";
    ASSERT_TRUE(zip.extractAll(dataDir())) << "the book is on the device";
    TempDir scratch;
    const json times = entry(zip, std::string(kReadAlongPrefix) + "_01.json", scratch);
    ASSERT_TRUE(times.is_array());
    start({"--size", "1280x800", "--system-language", "en_US"});
    ASSERT_TRUE(step({"until-scene HomeScene 60"}, 30));
    ASSERT_TRUE(tapUntilScene("Library", "LibraryScene"));
    ASSERT_TRUE(step({"until-hidden LoadingOverlay/Panel 30", "until-shown Book4 30", "tap Book4",
                      "until-scene BookScene 30"}));
    const std::string said = std::string("sound played: ") + kReadAlongPrefix + "_01";
    ASSERT_TRUE(stepUntil(
        {"wait 0.1"}, [&](const json&) { return output().find(said) != std::string::npos; }, 600))
        << "autoplay reads the second page";
    const double pageSeen = seen()["time"].get<double>();
    const std::string shot = artefact("readalong_1280x800_1.png");
    ASSERT_TRUE(step({"wait 1", "screenshot " + shot}));
    const json* band = findNamed(seen()["objects"], "SubtitleBand");
    ASSERT_TRUE(band && (*band)["active"].get<bool>());
    EXPECT_GT(litPixels(shot, (*band)["rect"]).pixels, 40) << shot << ": a word is lit";

    const auto& rect = (*band)["rect"];
    const double tapX = rect[0].get<double>() + rect[2].get<double>() / 2;
    const double tapY = rect[1].get<double>() + rect[3].get<double>() / 2;
    ASSERT_TRUE(step({"tap " + decimal(tapX) + " " + decimal(tapY)}));
    const double tappedAt = seen()["time"].get<double>() - pageSeen;
    ASSERT_TRUE(step({"wait 1.5"}));
    finish();
    std::vector<double> froms;
    std::istringstream log(output());
    for (std::string line; std::getline(log, line);) {
        const auto at = line.find(said + " from ");
        if (at != std::string::npos)
            froms.push_back(std::stod(line.substr(at + said.size() + 6)));
    }
    ASSERT_EQ(froms.size(), 2u) << output();
    const bool aWordsStart = std::any_of(times.begin(), times.end(), [&](const json& span) {
        return std::abs(span[0].get<double>() - froms[0]) < 0.0015;
    });
    EXPECT_TRUE(aWordsStart) << "the tap played from " << froms[0];
    EXPECT_NEAR(froms[1], tappedAt, 0.75) << "and the narration went on from where it was";
}

INSTANTIATE_TEST_SUITE_P(Clocks, ReadAlongOnTheRealClock, testing::Values(stress::ClockMode::Real),
                         clockName);

}  // namespace
}  // namespace pomtik::test
