#include "shell/WindDownTimer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "shell/LocalStorageManager.h"
#include "shell/Navigator.h"

namespace pomtik {

namespace {

std::string localDate() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // The date takes ten characters and a terminator, so it fits for four-digit years.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// The start-up scenes run their own sequence (the splash carries the shared
// sounds and the overlay): the goodnight waits until it has reached a scene of
// the child's own.
bool interruptible(const std::string& scene) {
    using S = Navigator::Scenes;
    return !scene.empty() && scene != S::GOODNIGHT_SCENE && scene != Navigator::SPLASH_SCENE &&
           scene != S::INTRO_SCENE;
}

}  // namespace

WindDownTimer& WindDownTimer::instance() {
    return platform::service<WindDownTimer>();
}

WindDownTimer::WindDownTimer() : today(localDate) {}

void WindDownTimer::load() {
    if (loaded_)
        return;
    // Set before the rest because timeUp() below calls load() again; setting it last would recurse
    // without end.
    loaded_ = true;
    const int stored = LocalStorageManager::windDownMinutes();
    // A stored number that is not one of the choices, such as 20, reads as off.
    limitMinutes_ = std::find(CHOICES.begin(), CHOICES.end(), stored) != CHOICES.end() ? stored : 0;
    day_ = LocalStorageManager::windDownDay();
    savedSeconds_ = std::max(0, LocalStorageManager::windDownUsedSeconds());
    used_ = savedSeconds_;
    if (day_ != today())
        used_ = savedSeconds_ = 0;  // kept as it is until this day's first count
    // If the time was already used up before a restart, this keeps Count from logging it a second
    // time.
    wasUp_ = timeUp();
}

void WindDownTimer::save() {
    // Only whole seconds are stored: 12.7 used is saved as 12, while used_ keeps the fraction for
    // this run.
    savedSeconds_ = static_cast<int>(std::floor(used_));
    LocalStorageManager::setWindDownUsedSeconds(savedSeconds_);
}

void WindDownTimer::startDay(const std::string& day) {
    day_ = day;
    used_ = 0;
    LocalStorageManager::setWindDownDay(day_);
    save();
}

int WindDownTimer::limitMinutes() {
    load();
    return limitMinutes_;
}

// Choosing the same limit again also resets the count, since each call starts a new period.
void WindDownTimer::setLimitMinutes(int minutes) {
    load();
    if (std::find(CHOICES.begin(), CHOICES.end(), minutes) == CHOICES.end())
        minutes = 0;
    limitMinutes_ = minutes;
    LocalStorageManager::setWindDownMinutes(minutes);
    StartNewPeriod();
}

double WindDownTimer::usedSeconds() {
    load();
    return used_;
}

bool WindDownTimer::timeUp() {
    load();
    // A limit of 15 is reached at 900 seconds; with 0 the time is never up.
    return limitMinutes_ > 0 && used_ >= limitMinutes_ * 60.0;
}

void WindDownTimer::StartNewPeriod() {
    load();
    startDay(today());
    wasUp_ = false;
}

void WindDownTimer::Count(double seconds, const std::string& scene) {
    load();
    if (limitMinutes_ == 0 || scene == Navigator::Scenes::GOODNIGHT_SCENE || !(seconds > 0))
        return;
    if (const std::string now = today(); now != day_)
        startDay(now);
    used_ += seconds;
    const bool up = timeUp();
    if (up && !wasUp_)
        platform::logLine(
            platform::LogLevel::info, "wind-down",
            "Wind-down: the " + std::to_string(limitMinutes_) + " minutes are used up");
    if (up != wasUp_ || used_ >= savedSeconds_ + SAVE_EVERY_SECONDS)
        save();
    wasUp_ = up;
}

void WindDownTimer::HoldGoodnight() {
    held_ = true;
    heldAt_ = platform::Time::frameCount();
}

bool WindDownTimer::GoodnightDue(const std::string& scene) {
    // A hold lasts for the frame it was made in and the next one, so a scene
    // that holds every frame is never caught between two of its calls.
    const bool held = held_ && heldAt_ + 1 >= platform::Time::frameCount();
    return timeUp() && interruptible(scene) && !held;
}

void WindDownTimer::Update() {
    const std::string& scene = platform::SceneManager::instance().activeSceneName();
    Count(platform::Time::deltaTime(), scene);
    if (!GoodnightDue(scene))
        return;
    // Due on every frame until the scene has changed; asked for once.
    if (platform::SceneManager::instance().isLoading(Navigator::Scenes::GOODNIGHT_SCENE))
        return;
    platform::logLine(platform::LogLevel::info, "wind-down", "Wind-down: goodnight");
    Navigator::Navigate(Navigator::Scenes::GOODNIGHT_SCENE);
}

}  // namespace pomtik
