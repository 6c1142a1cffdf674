#include "App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "Automation.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "platform/io/PreferenceStore.h"
#include "platform/io/Resources.h"
#include "platform/media/Audio.h"
#include "platform/render/ArtCache.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/render/WindowEvents.h"
#include "platform/ui/ArtPreload.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Fonts.h"
#include "scenes/Scenes.h"

namespace pomtik {

namespace fs = std::filesystem;
using platform::Input;

namespace {

constexpr double kSimulatedFrame = 1.0 / 60;
// A real frame longer than this (a stall, a debugger) counts as this long.
constexpr double kLongestRealFrame = 0.25;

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
    if (cl.seed)
        platform::Random::seed(*cl.seed);

    Automation script;
    bool scripted = !cl.script.empty();
    if (scripted && !script.load(cl.script)) {
        std::fprintf(stderr, "pomtik: %s\n", script.error().c_str());
        return 2;
    }

    // Data folder and preferences first: scenes read them while they build.
    platform::setDataFolderName(POMTIK_DATA_FOLDER_NAME);
    platform::HttpClient::instance().setUserAgent(POMTIK_USER_AGENT);
    if (!cl.dataDir.empty())
        platform::setDataFolder(cl.dataDir);
    std::string data = platform::dataFolder();
    platform::createDirectory(data);
    std::string prefs =
        cl.prefsFile.empty() ? platform::pathJoin(data, "preferences.sqlite") : cl.prefsFile;
    if (!platform::PreferenceStore::open(prefs)) {
        std::fprintf(stderr, "pomtik: cannot open the preference store %s\n", prefs.c_str());
        return 1;
    }

    platform::DeviceSettings device;
    device.systemLanguage = cl.systemLanguage;
    if (cl.freeMb)
        device.freeMB = *cl.freeMb;
    device.offline = cl.offline;
    device.headless = cl.headless;
    device.dataFolder = data;
    platform::Device::instance().configure(device);

    std::string assets = cl.assetsDir.empty() ? assetsFolder() : cl.assetsDir;
    platform::Resources::setRoot(assets);
    platform::ArtCache::setArtFolder((fs::path(assets) / "art").string());
    platform::Fonts::setFontFolder((fs::path(assets) / "fonts").string());

    if (cl.headless)
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "pomtik: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    auto& renderer = platform::Renderer::instance();
    bool opened = cl.headless ? renderer.openHeadless(cl.width, cl.height)
                              : renderer.openWindow(cl.width, cl.height, "Pomtik");
    if (!opened) {
        SDL_Quit();
        return 1;
    }
    platform::Audio::open(cl.headless);
    platform::FrameLoop::addFrameHook([] { platform::HttpClient::instance().poll(); });

    // In a window, a scene load waits until the new scene's art is made off
    // the main thread, so its first frame does not stall on rasterising.
    // On the simulated clock art is made on the spot: that clock counts
    // frames, and art made in the background would let it race ahead.
    platform::Time::setSimulated(cl.headless && !cl.realClock);
    const bool simulatedClock = platform::Time::simulated();
    if (!simulatedClock)
        platform::SceneManager::instance().setPreloader(&platform::preloadArt);
    registerScenes();
    platform::SceneManager::instance().LoadScene(firstSceneName());

    platform::WindowEvents windowEvents;
    int status = 0;
    auto last = std::chrono::steady_clock::now();
    bool running = true;
    while (running) {
        Input::beginFrame();
        if (!cl.headless && !windowEvents.pump())
            break;
        if (scripted) {
            auto s = script.beforeFrame();
            if (s == Automation::Status::Failed) {
                status = 2;
                break;
            }
            if (s == Automation::Status::Quit || (s == Automation::Status::Finished && cl.headless))
                break;
            if (s == Automation::Status::Finished)
                scripted = false;
        }
        platform::EventSystem::instance().process();

        double dt = kSimulatedFrame;
        if (!simulatedClock) {
            auto now = std::chrono::steady_clock::now();
            dt = std::min(kLongestRealFrame, std::chrono::duration<double>(now - last).count());
            last = now;
        }
        platform::FrameLoop::frame(dt);
        platform::RenderPass::drawFrame();
        if (scripted && script.afterDraw() == Automation::Status::Failed) {
            status = 2;
            break;
        }
        renderer.present();
        if (platform::Device::instance().quitRequested())
            running = false;
    }
    if (status == 2)
        std::fprintf(stderr, "pomtik: %s\n", script.error().c_str());

    platform::FrameLoop::reset();
    platform::SceneManager::instance().setPreloader({});
    platform::Audio::close();
    renderer.close();
    SDL_Quit();
    return status;
}

}  // namespace pomtik
