// Every way through the scenes the back table knows, on a phone-shaped
// screen so the variant rule is walked too. Each arrival waits a moment: the
// loading overlay covers the screen until its own animation has hidden it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "journeys/AppRun.h"

namespace pomtik::test {
namespace {

TEST(NavigationJourney, EveryPlaceAndBackAgain) {
    TempDir data;
    // A book on the device: its folder and its first page are what counts.
    std::filesystem::create_directories(data.file("opatinhofeioen"));
    std::ofstream(data.file("opatinhofeioen/opatinhofeio_00.jpg")) << "jpeg";
    AppRun run = runApp(R"(until-scene HomeScene_smartphone 15
wait 0.3
tap Videos
until-scene VideosScene_smartphone 3
wait 0.3
tap Episode_en_rainbow
until-scene VideoPlayer 3
wait 0.3
key back
until-scene VideosScene_smartphone 3
wait 0.3
tap BackButton
until-scene HomeScene_smartphone 3
wait 0.3
tap Library
until-scene LibraryScene 3
wait 0.3
tap Book5
until-scene BookScene 3
wait 0.3
key back
until-scene LibraryScene 3
wait 0.3
key back
until-scene HomeScene_smartphone 3
wait 0.3
tap Puzzle
until-scene PuzzleSelectorScene 3
wait 0.3
tap Picture1
until-scene PuzzleScene 3
wait 0.3
key back
until-scene PuzzleSelectorScene 3
wait 0.3
tap BackButton
until-scene HomeScene_smartphone 3
wait 0.3
tap BeeGame
until-scene HideAndSeekGameScene 3
wait 0.3
screenshot )" + artefactPath("standin_bee.png") +
                            R"(
key back
until-scene HomeScene_smartphone 3
wait 0.3
)",
                        {"--size", "1280x720", "--system-language", "en_US"}, data.str());
    EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
}  // namespace pomtik::test
