/*
 * Points the platform's process-wide services at a temporary folder, an offscreen renderer and
 * silent audio, then drives them one simulated frame at a time. Waiting and tapping both come down
 * to step(), so nothing here depends on real time passing.
 */
#include "support/Harness.h"

#include <SDL.h>

#include <filesystem>

#include "Automation.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Input.h"
#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "platform/io/PreferenceStore.h"
#include "platform/io/Resources.h"
#include "platform/media/Audio.h"
#include "platform/render/ArtCache.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Inspect.h"

namespace pomtik::test {

std::string buildAssetsFolder() {
    return std::string(POMTIK_BINARY_DIR) + "/assets";
}

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options o) {
    platform::FrameLoop::reset();
    platform::setDataFolder(data_.str());
    platform::PreferenceStore::open(prefsPath());
    platform::DeviceSettings device;
    device.systemLanguage = o.systemLanguage;
    device.freeMB = o.freeMb;
    device.offline = o.offline;
    device.headless = true;
    device.dataFolder = data_.path();
    platform::Device::instance().configure(device);
    platform::Resources::setRoot(buildAssetsFolder());
    platform::ArtCache::setArtFolder(buildAssetsFolder() + "/art");
    // SDL reads this variable when audio starts, so it has to be set before Audio::open.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::Renderer::instance().openHeadless(o.width, o.height);
    platform::Screen::setSafeInsets(o.safeInsets);
    platform::Audio::open(true);
    // HTTP is polled from the frame, so a test waiting for a download has to keep running frames.
    platform::FrameLoop::addFrameHook([] { platform::HttpClient::instance().poll(); });
}

Harness::~Harness() {
    platform::FrameLoop::reset();
    platform::Audio::close();
    platform::Renderer::instance().close();
    // The insets are shared by the process; without this the next test would start with them.
    platform::Screen::setSafeInsets({});
}

std::set<std::string> Harness::dataFolderNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data_.path())) {
        const std::string name = entry.path().filename().string();
        // The prefix also covers SQLite's side files, such as prefs.sqlite-wal.
        if (!name.starts_with("prefs.sqlite"))
            names.insert(name);
    }
    return names;
}

// Input::beginFrame comes last, so a pointer change made between steps reaches the event system
// and the frame before it.
void Harness::step() {
    platform::EventSystem::instance().process();
    platform::FrameLoop::frame(1.0 / 60);
    platform::RenderPass::drawFrame();
    platform::Input::beginFrame();
}

void Harness::frames(int n) {
    for (int i = 0; i < n; ++i)
        step();
}

void Harness::seconds(double s) {
    // The half rounds to the nearest frame: 0.33 s is 19.8 frames and runs 20, not 19.
    frames(static_cast<int>(s * 60 + 0.5));
}

void Harness::tap(float x, float y) {
    platform::Input::pointerDown(0, {x, y});
    step();
    platform::Input::pointerUp(0, {x, y});
    step();
}

// Returns false, with no frame run, when the object is not found or has no screen rectangle.
// Otherwise it taps the rectangle's centre.
bool Harness::tap(const std::string& objectName) {
    platform::Object* o = Automation::findObject(objectName);
    if (!o)
        return false;
    auto r = platform::screenRectOf(*o);
    if (!r)
        return false;
    auto c = r->center();
    tap(c.x, c.y);
    return true;
}

}  // namespace pomtik::test
