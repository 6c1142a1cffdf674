#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "journeys/AppRun.h"
#include "journeys/SceneDump.h"
#include "platform/io/ZipArchive.h"
#include "stress/AppSession.h"
#include "support/TempDir.h"

namespace pomtik::test {

// One step of a journey driven through a session: the commands and a dump;
// a failure (with the program's last output) when the app did not get
// through them.
inline bool stepped(stress::AppSession& app, const std::vector<std::string>& commands,
                    double seconds = 30) {
    const auto outcome = app.step(commands, seconds);
    EXPECT_EQ(outcome, stress::AppSession::Outcome::Ok) << app.ending() << "\n"
                                                        << app.outputTail(40);
    return outcome == stress::AppSession::Outcome::Ok;
}

// A place on home, tapped until its scene opens: home takes no tap during
// its opening zoom or a glide, and nothing on screen says when those end, so
// a tap that was not taken is given again.
inline bool tapUntilScene(stress::AppSession& app, const std::string& name,
                          const std::string& scene) {
    // A tap that was taken may still be gliding towards its scene when the
    // next look comes (a slow build on a busy machine): the place is tapped
    // again only while it is still on show, else the step only waits.
    if (!stepped(app, {"until-hidden LoadingOverlay/Panel 30", "until-shown " + name + " 30"}))
        return false;
    // A place that moved since the last look is gliding (a tap taken) and
    // may be off screen by the time a tap lands, which would end the run:
    // it is tapped only once it stands still.
    const auto rectOf = [&](const nlohmann::json& dump) {
        const nlohmann::json* o = findNamed(dump["objects"], name);
        return o ? (*o)["rect"] : nlohmann::json();
    };
    // A place that no longer takes taps has taken one and is on its way:
    // a tap then could land after the scene it leads to has replaced home.
    const auto takesTaps = [&](const nlohmann::json& dump) {
        const nlohmann::json* o = findNamed(dump["objects"], name);
        return o && o->value("taps", true);
    };
    nlohmann::json before = rectOf(app.lastDump());
    for (int looks = 0; looks < 120; ++looks) {
        if (app.scene() == scene)
            return true;
        const nlohmann::json now = rectOf(app.lastDump());
        const bool still = looks == 0 || now == before;
        before = now;
        const bool ready = shown(app.lastDump(), name) && takesTaps(app.lastDump()) && still;
        if (!stepped(app,
                     ready ? std::vector<std::string>{"tap " + name, "wait 1"}
                           : std::vector<std::string>{"wait 0.5"},
                     2))
            return false;
    }
    ADD_FAILURE() << name << " never led to " << scene;
    return false;
}

// A puzzle piece dragged onto a point. A piece follows the finger one
// physics step behind and lies where the last step before the release put
// it, so a long quick drag ends a little short: a second, short drag from
// where it lies brings it home. Each drag is pressed twice, and a tap on the
// spot lets go once more, because the pieces' touch handling runs at the
// fixed physics step and a frame can pass without one.
inline std::vector<std::string> dropPiece(const std::string& piece, Point to) {
    const std::string x = std::to_string(to.x), y = std::to_string(to.y);
    std::vector<std::string> commands;
    for (int twice = 0; twice < 2; ++twice)
        commands.insert(commands.end(),
                        {"press " + piece, "frames 1", "drag " + piece + " to " + x + " " + y});
    commands.insert(commands.end(),
                    {"drag " + x + " " + y + " to " + x + " " + y + " 0.1", "wait 0.2"});
    return commands;
}

// An episode's video and a whole book's folder, as a finished download
// leaves them.
inline void putEpisode(const std::string& dataDir, const std::string& bundle) {
    platform::ZipArchive zip;
    const auto opened = zip.open(std::string(POMTIK_BINARY_DIR) + "/content/videos/android/" +
                                 bundle + "/" + bundle + ".zip");
    ASSERT_TRUE(opened) << opened.error().message;
    std::filesystem::create_directories(dataDir);
    ASSERT_TRUE(zip.extractEntry(bundle + "/" + bundle + "_video.m4v",
                                 dataDir + "/" + bundle + "_video.m4v"));
}

inline void putBook(const std::string& dataDir, const std::string& bundle) {
    platform::ZipArchive zip;
    const auto opened = zip.open(std::string(POMTIK_BINARY_DIR) + "/content/pomtik/v4/historias/" +
                                 bundle + "/" + bundle + ".zip");
    ASSERT_TRUE(opened) << opened.error().message;
    std::filesystem::create_directories(dataDir + "/" + bundle);
    for (const auto& entry : zip.entries()) {
        if (entry.isFolder)
            continue;
        ASSERT_TRUE(zip.extractEntry(entry.name, dataDir + "/" + entry.name)) << entry.name;
    }
}

inline std::string clockName(const testing::TestParamInfo<stress::ClockMode>& info) {
    switch (info.param) {
        case stress::ClockMode::Simulated:
            return "SimulatedClock";
        case stress::ClockMode::Real:
            return "RealClock";
        case stress::ClockMode::Window:
            return "Window";
    }
    return "Unknown";
}

// The clocks every journey across scenes runs on: headless simulated and
// headless real. A window run is added only where there is a display (ctest
// runs the window set once more under xvfb-run).
inline std::vector<stress::ClockMode> headlessClocks() {
    return {stress::ClockMode::Simulated, stress::ClockMode::Real};
}
inline std::vector<stress::ClockMode> everyClock() {
    std::vector<stress::ClockMode> modes = headlessClocks();
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        modes.push_back(stress::ClockMode::Window);
    return modes;
}

// A journey that runs the real program on the clock it is given, reading a
// dump after every step, so each step can wait on a state and look at what
// the last one showed.
class ClockJourney : public testing::TestWithParam<stress::ClockMode> {
  protected:
    bool simulated() const { return GetParam() == stress::ClockMode::Simulated; }
    // How long a change may take: as long as it takes on a child's device on
    // the simulated clock, as long as a busy machine needs on the real one.
    std::string within(double seconds) const {
        return simulated() ? std::to_string(seconds) : "30";
    }
    // Starts the app in the data folder the test prepared.
    void start(std::vector<std::string> args = {"--size", "1280x800", "--system-language", "en_US",
                                                "--seed", "5"}) {
        args.push_back("--log-sounds");
        session_.emplace(std::string(POMTIK_BINARY_DIR) + "/pomtik", args, work_->str(),
                         GetParam());
        ASSERT_TRUE(session_->start());
    }
    std::string dataDir() const { return work_->str() + "/data"; }
    // A fresh run: a new folder, and the last run's program gone.
    void afresh() {
        session_.reset();
        work_ = std::make_unique<TempDir>();
    }
    // The program ended and started again in the same data folder.
    void restart(const std::vector<std::string>& args) {
        finish();
        session_.reset();
        start(args);
    }

    // Runs the commands and a dump; false (and a failure) when the app did
    // not get through them.
    bool step(const std::vector<std::string>& commands, double seconds = 5) {
        return stepped(*session_, commands, seconds);
    }
    // Steps of `commands` until `done` holds for the last dump, at most
    // `looks` times.
    template <typename Done>
    bool stepUntil(const std::vector<std::string>& commands, Done done, int looks = 150) {
        for (int i = 0; i < looks; ++i) {
            if (done(seen()))
                return true;
            if (!step(commands, 1))
                return false;
        }
        return done(seen());
    }
    // Waits `seconds`; on the real clock then also looks every tenth of a
    // second until `done` holds, as a busy machine may be late.
    template <typename Done>
    bool settle(double seconds, Done done) {
        if (!step({"wait " + std::to_string(seconds)}, seconds + 1))
            return false;
        return simulated() || stepUntil({"wait 0.1"}, done, 300);
    }
    // Where a screenshot goes: the simulated run's under its own name, the
    // others beside it, so runs in parallel do not write the same file.
    std::string artefact(const std::string& name) const {
        if (simulated())
            return artefactPath(name);
        const auto dot = name.rfind('.');
        const std::string tag = GetParam() == stress::ClockMode::Real ? "_real" : "_window";
        return artefactPath(name.substr(0, dot) + tag + name.substr(dot));
    }
    // Home takes no tap until its opening zoom has ended, and nothing on
    // screen says when that is: the tap is given again until it shows.
    bool tapUntilShown(const std::string& name, const std::string& opens) {
        for (int tries = 0; tries < 20; ++tries) {
            if (!step({"until-shown " + name + " 30", "tap " + name, "wait 0.5"}, 1))
                return false;
            if (shown(opens))
                return true;
        }
        ADD_FAILURE() << name << " never opened " << opens;
        return false;
    }
    bool tapUntilScene(const std::string& name, const std::string& scene) {
        return test::tapUntilScene(*session_, name, scene);
    }
    // From the start through a place on home into its scene, until `first`
    // is on show there. `home` is the home scene this screen has; a device
    // whose first home brings the news dialog closes it with back first.
    bool toPlace(const std::string& place, const std::string& scene, const std::string& first,
                 bool news = false, const std::string& home = "HomeScene") {
        if (!step({"until-scene " + home + " 60"}, 30))
            return false;
        if (news && !step({"until-shown EventDialog/Panel/Card 30", "key back",
                           "until-hidden EventDialog/Panel 30"},
                          30))
            return false;
        return tapUntilScene(place, scene) &&
               step({"until-hidden LoadingOverlay/Panel 30", "until-shown " + first + " 30"}, 30);
    }
    // From home through the settings dialog and the parents' gate, answered
    // with the digits it names, onto the storage shelf.
    bool toStorageShelf() {
        if (!step({"until-scene HomeScene 60"}, 30) ||
            !tapUntilShown("SettingsButton", "SettingsCloseButton") ||
            !step({"tap DeleteContentButton", "until-shown ParentalGate 30"}, 30))
            return false;
        std::vector<std::string> taps;
        for (int digit : gateDigits(seen())) {
            EXPECT_NE(digit, 0) << "the gate names three digits";
            taps.push_back("tap Digit" + std::to_string(digit));
        }
        taps.insert(taps.end(),
                    {"until-hidden ParentalGate 30", "until-shown LocalContentShelf 30"});
        return step(taps, 30);
    }
    // Steps of a tenth of a second until `done` holds for something outside
    // the app (a file, a server), at most `looks` times.
    template <typename Done>
    bool waitUntil(Done done, int looks = 600) {
        for (int i = 0; i < looks && !done(); ++i)
            if (!step({"wait 0.1"}, 2))
                return false;
        return done();
    }
    // The program killed where it stands, as a phone's system would.
    void kill() { session_.reset(); }
    const nlohmann::json& seen() const { return session_->lastDump(); }
    std::string scene() const { return session_->scene(); }
    bool shown(const std::string& name) const { return test::shown(seen(), name); }
    // What the child reads on `name` ("" while hidden), or on its part.
    std::string textOf(const std::string& name) const { return shownText(seen(), name); }
    std::string textOf(const std::string& name, const std::string& part) const {
        return test::textOf(seen(), name, part);
    }
    // The same questions of a dump kept from an earlier step.
    static bool shown(const nlohmann::json& dump, const std::string& name) {
        return test::shown(dump, name);
    }
    void finish() {
        EXPECT_EQ(session_->finish(), stress::AppSession::Outcome::Ok) << session_->ending();
    }
    // Everything the run has written so far.
    std::string output() const { return session_->outputTail(1000000); }
    // How many times a sound was played, from the run's log.
    int played(const std::string& sound) const {
        int count = 0;
        std::istringstream lines(output());
        for (std::string line; std::getline(lines, line);)
            if (line.find("sound played: " + sound) != std::string::npos)
                ++count;
        return count;
    }

    std::unique_ptr<TempDir> work_ = std::make_unique<TempDir>();
    std::optional<stress::AppSession> session_;
};

}  // namespace pomtik::test
