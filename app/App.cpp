#include "App.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/Allocator.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "platform/io/PreferenceStore.h"
#include "platform/io/Resources.h"
#include "platform/io/ResumableDownload.h"
#include "platform/media/Audio.h"
#include "platform/media/LibraryLogs.h"
#include "platform/media/Microphone.h"
#include "platform/render/ArtCache.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ArtPreload.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Fonts.h"
#include "scenes/Scenes.h"
#include "shell/ContentHost.h"
#include "shell/WindDownTimer.h"

namespace pomtik {

namespace fs = std::filesystem;
using platform::Input;
using platform::LogLevel;
using platform::Time;

namespace {

constexpr double kSimulatedFrame = 1.0 / 60;
// A real frame longer than this (a stall, a debugger) counts as this long.
constexpr double kLongestRealFrame = 0.25;
// What a headless run on the real clock paces itself at, with no display
// to wait for.
constexpr double kDisplayRate = 60;

std::string executableFolder() {
    char* base = SDL_GetBasePath();
    std::string folder = base ? base : "./";
    SDL_free(base);
    return folder;
}

}  // namespace

std::string App::assetsFolder() {
    return (fs::path(executableFolder()) / "assets").string();
}

int App::run(const CommandLine& cl) {
    if (int status = boot(cl))
        return status;
    loadFirstScene();
    int status = loop();
    shutdown();
    return status;
}

// --- boot ---

int App::boot(const CommandLine& cl) {
    cl_ = cl;
    platform::handLargeBlocksBack();
    platform::setLogLevel(cl_.verbose ? LogLevel::debug : LogLevel::warning);
    if (cl_.seed)
        platform::Random::seed(*cl_.seed);
    if (!loadScript())
        return 2;
    if (!findResources())
        return 1;
    // Data folder and preferences first: scenes read them while they build.
    openData();
    configureDevice();
    return openPlatform() ? 0 : 1;
}

bool App::loadScript() {
    scripted_ = !cl_.script.empty();
    if (scripted_ && !script_.load(cl_.script)) {
        platform::logLine(LogLevel::error, "app", script_.error());
        return false;
    }
    return true;
}

void App::openData() {
    platform::setDataFolderName(POMTIK_DATA_FOLDER_NAME);
    platform::HttpClient::instance().setUserAgent(POMTIK_USER_AGENT);
    if (!cl_.dataDir.empty())
        platform::setDataFolder(cl_.dataDir);
    std::string data = platform::dataFolder();
    platform::createDirectory(data);
    // A download left unfinished for a week is not coming back; its bytes
    // are only taking space.
    platform::ResumableDownload::deleteStalePartials(data, std::chrono::days(7));
    std::string prefs =
        cl_.prefsFile.empty() ? platform::pathJoin(data, "preferences.sqlite") : cl_.prefsFile;
    // A store that cannot be written is kept in memory (the store says so in
    // the log): preferences never keep a child from the app.
    platform::PreferenceStore::open(prefs);
}

void App::configureDevice() {
    platform::DeviceSettings device;
    device.systemLanguage = cl_.systemLanguage;
    if (cl_.freeMb)
        device.freeMB = *cl_.freeMb;
    device.offline = cl_.offline;
    platform::Microphone::setInputFiles(cl_.micFiles);
    if (cl_.contentHost)
        ContentHost::setAddress(*cl_.contentHost);
    platform::Audio::setLogPlays(cl_.logSounds);
    device.headless = cl_.headless;
    device.dataFolder = platform::dataFolder();
    platform::Device::instance().configure(device);
}

bool App::findResources() {
    std::string assets = cl_.assetsDir.empty() ? assetsFolder() : cl_.assetsDir;
    // Without these the app would open on an empty sky with invisible
    // buttons; better to say which folder is wrong.
    const char* required[] = {"art/panel.svg", "fonts", "Audio",
                              "ExternalAssets/ondrix_inapps_android.json",
                              "ExternalAssets/ondrix_config.json"};
    std::string missing;
    for (const char* part : required) {
        std::error_code ec;
        if (!fs::exists(fs::path(assets) / part, ec))
            missing += std::string(missing.empty() ? "" : ", ") + part;
    }
    if (!missing.empty()) {
        platform::logLine(
            LogLevel::error, "app",
            assets + " does not hold the packaged resources (missing " + missing + ")");
        return false;
    }
    platform::Resources::setRoot(assets);
    platform::ArtCache::setArtFolder((fs::path(assets) / "art").string());
    platform::Fonts::setFontFolder((fs::path(assets) / "fonts").string());
    return true;
}

bool App::openPlatform() {
    platform::routeLibraryLogs();
    if (cl_.headless)
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        platform::logLine(LogLevel::error, "app",
                          std::string("cannot start SDL: ") + SDL_GetError());
        return false;
    }
    auto& renderer = platform::Renderer::instance();
    // Headless on the real clock, no one looks at a frame until a screenshot
    // asks for its pixels, and then the newest is drawn. On the simulated
    // clock every frame is drawn as before: frames that cost next to nothing
    // would let that clock race ahead of work it does not wait for (a clip
    // decoding on its worker).
    const auto rasterise = cl_.drawEveryFrame || !cl_.realClock ? platform::Rasterise::EveryFrame
                                                                : platform::Rasterise::WhenRead;
    bool opened = cl_.headless ? renderer.openHeadless(cl_.width, cl_.height,
                                                       platform::Backing::Offscreen, rasterise)
                               : renderer.openWindow(cl_.width, cl_.height, "Pomtik");
    if (!opened) {
        SDL_Quit();
        return false;
    }
    // What a device's corners and notch take; a desktop window has none
    // unless asked, to try a phone's margins.
    platform::Screen::setSafeInsets(cl_.safeArea);
    platform::RenderPass::drawEveryFrameWhole(cl_.redrawWhole);
    platform::Audio::open(cl_.headless);
    platform::FrameLoop::addFrameHook([] { platform::HttpClient::instance().poll(); });
    Time::setSimulated(cl_.headless && !cl_.realClock);
    return true;
}

// --- the first scene ---

void App::loadFirstScene() {
    // On the real clock a scene load waits until the new scene's art is made
    // off the main thread, so its first frame does not stall on rasterising.
    // On the simulated clock art is made on the spot: that clock counts
    // frames, and art made in the background would let it race ahead.
    if (!Time::simulated())
        platform::SceneManager::instance().setPreloader(&platform::preloadArt);
    registerScenes();
    // The wind-down timer counts every frame of every scene and brings in the
    // goodnight scene when the parent's time is used up.
    platform::FrameLoop::addFrameHook([] { WindDownTimer::instance().Update(); });
    platform::SceneManager::instance().LoadScene(firstSceneName());
}

// --- the loop ---

int App::loop() {
    // A window whose presents wait for the display is paced by them, but a
    // frame that changed nothing presents nothing; a headless run on the
    // real clock has no display at all. Unpaced, either would spin through
    // frames of next to no time. On the simulated clock frames go as fast
    // as they can.
    const auto& renderer = platform::Renderer::instance();
    const bool displayPaces = !cl_.headless && renderer.presentWaits();
    const bool paced = !Time::simulated();
    platform::FramePacer pacer(kDisplayRate);
    lastFrame_ = std::chrono::steady_clock::now();
    for (;;) {
        switch (frame()) {
            case Step::Continue:
                break;
            case Step::Quit:
                return 0;
            case Step::Failed:
                platform::logLine(LogLevel::error, "app", script_.error());
                return 2;
        }
        if (paced && displayPaces && presented_)
            pacer.restart();
        else if (paced)
            pacer.endFrame();
    }
}

App::Step App::frame() {
    Input::beginFrame();
    // Without a window nothing else reads SDL's queue, where a SIGTERM or a
    // Ctrl-C arrives as a quit event.
    if (cl_.headless ? platform::WindowEvents::quitAsked() : !windowEvents_.pump())
        return Step::Quit;
    if (Step s = scriptBeforeFrame(); s != Step::Continue)
        return s;
    platform::EventSystem::instance().process();
    platform::FrameLoop::frame(nextDelta());
    platform::RenderPass::drawFrame();
    if (scripted_ && script_.afterDraw() == Automation::Status::Failed)
        return Step::Failed;
    presented_ = platform::Renderer::instance().present();
    beat();
    return platform::Device::instance().quitRequested() ? Step::Quit : Step::Continue;
}

void App::beat() {
    ++frames_;
    if (cl_.heartbeatFile.empty())
        return;
    if (heartbeat_ < 0) {
        heartbeat_ =
            ::open(cl_.heartbeatFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (heartbeat_ < 0) {
            std::fprintf(stderr, "pomtik: cannot write the heartbeat file %s\n",
                         cl_.heartbeatFile.c_str());
            cl_.heartbeatFile.clear();
            return;
        }
    }
    // Fixed width, so the file never needs truncating between beats.
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%20llu\n", frames_);
    // A beat that cannot be written reads to the watcher as a hang, which it
    // reports; the app itself goes on.
    [[maybe_unused]] const ssize_t written = ::pwrite(heartbeat_, text, static_cast<size_t>(n), 0);
}

App::Step App::scriptBeforeFrame() {
    if (!scripted_)
        return Step::Continue;
    switch (script_.beforeFrame()) {
        case Automation::Status::Running:
            return Step::Continue;
        case Automation::Status::Failed:
            return Step::Failed;
        case Automation::Status::Quit:
            return Step::Quit;
        case Automation::Status::Finished:
            // A window stays open for the person watching; a headless run is done.
            if (cl_.headless)
                return Step::Quit;
            scripted_ = false;
            return Step::Continue;
    }
    return Step::Continue;
}

double App::nextDelta() {
    if (Time::simulated())
        return kSimulatedFrame;
    auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - lastFrame_).count();
    lastFrame_ = now;
    return std::min(kLongestRealFrame, dt);
}

// --- shutdown ---

void App::shutdown() {
    if (heartbeat_ >= 0)
        ::close(heartbeat_);
    platform::FrameLoop::reset();
    platform::SceneManager::instance().setPreloader({});
    platform::Audio::close();
    platform::Renderer::instance().close();
    SDL_Quit();
}

}  // namespace pomtik
