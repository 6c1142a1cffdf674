// What a child trips on, played through the real program: back pressed again
// and again while the home's camera glides towards a place, and a finished
// puzzle looked at before and after its victory panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "journeys/AppRun.h"
#include "journeys/SceneDump.h"

namespace pomtik::test {
namespace {

using nlohmann::json;

// --- back during the glide ---

struct GlideCase {
    const char* systemLanguage;
    int backPresses;
    bool realClock;
};

void PrintTo(const GlideCase& c, std::ostream* os) {
    *os << c.systemLanguage << ", back " << c.backPresses << " times, "
        << (c.realClock ? "real clock" : "simulated clock");
}

class GlideBackJourney : public ::testing::TestWithParam<GlideCase> {};

TEST_P(GlideBackJourney, BackDuringTheGlideKeepsTheAppRunningAndTheGlideArrives) {
    const GlideCase& c = GetParam();
    const std::string tag = std::string(c.systemLanguage) + "_" + std::to_string(c.backPresses) +
                            (c.realClock ? "_real" : "_sim");
    const std::string gliding = artefactPath("glide_back_" + tag + ".json");
    const std::string arrived = artefactPath("glide_back_arrived_" + tag + ".json");
    std::filesystem::remove(gliding);
    std::filesystem::remove(arrived);

    std::string script =
        "until-scene HomeScene 60\nuntil-hidden LoadingOverlay/Panel 30\nuntil-shown Library 30\n";
    // A Portuguese-speaking child is greeted first; one back closes the
    // greeting without leaving the app.
    const bool greeted = std::string(c.systemLanguage).rfind("pt", 0) == 0;
    if (greeted)
        script +=
            "until-shown EventDialog/Panel/Card 30\nkey back\nuntil-hidden EventDialog/Panel 30\n";
    script += "tap Library\n";
    for (int press = 0; press < c.backPresses; ++press)
        script += "key back\nframes 2\n";
    // What a press would have unlocked: the arrows and the settings button.
    script += "tap RightArrow\ntap SettingsButton\n";
    script += "dump " + gliding + "\nuntil-scene LibraryScene 30\nwait 0.3\ndump " + arrived + "\n";

    std::vector<std::string> args = {"--size", "1280x800", "--system-language", c.systemLanguage};
    if (c.realClock)
        args.push_back("--real-clock");
    TempDir data;
    AppRun run = runApp(script, args, data.str());
    // Every line ran: the app neither quit early nor missed the library.
    ASSERT_EQ(run.status, 0) << run.output;

    const json during = readJson(gliding);
    ASSERT_FALSE(during.is_discarded()) << gliding;
    EXPECT_EQ(during.value("scene", ""), "HomeScene") << "the presses came during the glide";
    const json* dialog = findNamed(during["objects"], "EventDialog");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(findNamed((*dialog)["children"], "Panel")->value("active", true))
        << "the announcement stays closed";
    const json* settings = findNamed(during["objects"], "SettingsDialog");
    ASSERT_TRUE(settings);
    EXPECT_FALSE(findNamed((*settings)["children"], "Dialog")->value("active", true))
        << "the settings dialog never opened";

    const json after = readJson(arrived);
    EXPECT_EQ(after.value("scene", ""), "LibraryScene");
}

INSTANTIATE_TEST_SUITE_P(BothClocks, GlideBackJourney,
                         ::testing::Values(GlideCase{"en_US", 2, false},
                                           GlideCase{"en_US", 3, false},
                                           GlideCase{"pt_BR", 2, false},
                                           GlideCase{"pt_BR", 3, false},
                                           GlideCase{"en_US", 2, true}, GlideCase{"en_US", 3, true},
                                           GlideCase{"pt_BR", 3, true}));

}  // namespace
}  // namespace pomtik::test
