#include "App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

#include "Automation.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "platform/io/PreferenceStore.h"
#include "platform/io/Resources.h"
#include "platform/media/Audio.h"
#include "platform/render/ArtCache.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ArtPreload.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Fonts.h"
#include "scenes/Scenes.h"
#include "shell/ContentHost.h"

namespace pomtik {

namespace fs = std::filesystem;
using platform::Input;

namespace {

constexpr double kSimulatedFrame = 1.0 / 60;
// A real frame longer than this (a stall, a debugger) counts as this long.
constexpr double kLongestRealFrame = 0.25;

// SDL numbers fingers per touch device with ids that can be large and repeat
// across devices. The app sees small ids from 1 up (0 is the mouse), each
// held while its finger is down and free for the next finger afterwards.
class FingerIds {
  public:
    int down(SDL_TouchID device, SDL_FingerID finger) {
        if (int id = find(device, finger))
            return id;
        int id = 1;
        while (std::any_of(held_.begin(), held_.end(), [&](auto& h) { return h.second == id; }))
            ++id;
        held_[{device, finger}] = id;
        return id;
    }
    // 0 for a finger that never went down in the window.
    int find(SDL_TouchID device, SDL_FingerID finger) const {
        auto it = held_.find({device, finger});
        return it == held_.end() ? 0 : it->second;
    }
    int up(SDL_TouchID device, SDL_FingerID finger) {
        int id = find(device, finger);
        held_.erase({device, finger});
        return id;
    }

  private:
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> held_;
};

// Window events become the frame's input: the mouse is touch 0, fingers get
// their own ids, Escape and the Android back key are the back key. Positions
// are in drawable pixels, which on a high-density screen are finer than the
// window's points the mouse reports in.
bool pumpWindowEvents() {
    static FingerIds fingers;
    SDL_Event e;
    auto& r = platform::Renderer::instance();
    float mouseScaleX = 1, mouseScaleY = 1;
    int windowW = 0, windowH = 0;
    if (r.window())
        SDL_GetWindowSize(r.window(), &windowW, &windowH);
    if (windowW > 0 && windowH > 0) {
        mouseScaleX = static_cast<float>(r.width()) / windowW;
        mouseScaleY = static_cast<float>(r.height()) / windowH;
    }
    auto mouse = [&](int x, int y) { return platform::Vec2{x * mouseScaleX, y * mouseScaleY}; };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    r.updateSize();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::pointerDown(0, mouse(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::pointerUp(0, mouse(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    Input::pointerMove(0, mouse(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Touches SDL makes up from the mouse: the mouse is there already.
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID)
                    break;
                platform::Vec2 p{e.tfinger.x * r.width(), e.tfinger.y * r.height()};
                if (e.type == SDL_FINGERDOWN) {
                    Input::pointerDown(fingers.down(e.tfinger.touchId, e.tfinger.fingerId), p);
                } else if (e.type == SDL_FINGERUP) {
                    if (int id = fingers.up(e.tfinger.touchId, e.tfinger.fingerId))
                        Input::pointerUp(id, p);
                } else if (int id = fingers.find(e.tfinger.touchId, e.tfinger.fingerId)) {
                    Input::pointerMove(id, p);
                }
                break;
            }
            case SDL_KEYDOWN:
                if (!e.key.repeat &&
                    (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                    Input::pressBack();
                break;
            default:
                break;
        }
    }
    return true;
}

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
    if (cl.contentHost)
        ContentHost::setAddress(*cl.contentHost);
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
    platform::Audio::setLogPlays(cl.logSounds);
    platform::FrameLoop::addFrameHook([] { platform::HttpClient::instance().poll(); });

    // In a window, a scene load waits until the new scene's art is made off
    // the main thread, so its first frame does not stall on rasterising.
    // On the simulated clock art is made on the spot: that clock counts
    // frames, and art made in the background would let it race ahead.
    const bool simulatedClock = cl.headless && !cl.realClock;
    if (!simulatedClock)
        platform::SceneManager::instance().setPreloader(&platform::preloadArt);
    registerScenes();
    platform::SceneManager::instance().LoadScene(firstSceneName());

    int status = 0;
    auto last = std::chrono::steady_clock::now();
    bool running = true;
    while (running) {
        Input::beginFrame();
        if (!cl.headless && !pumpWindowEvents())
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
