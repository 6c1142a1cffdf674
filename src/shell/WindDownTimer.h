#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Services.h"
#include "shell/LocalStorageManager.h"

namespace pomtik {

// The wind-down timer a parent sets in the settings: so many minutes of use a
// day, then the goodnight scene. Time counts while any scene but the goodnight
// scene is shown, and is kept through the preferences so a restart on the same
// day goes on where it stopped; a new day starts afresh.
//
// When the time is used up, what is on screen goes to the goodnight scene at
// once, unless its scene holds the goodnight off frame by frame to let the
// child see an episode or a page's narration to its end.
class WindDownTimer {
  public:
    // The choices a parent has, in minutes; 0 is off.
    static constexpr std::array<int, 4> CHOICES = LocalStorageManager::WIND_DOWN_CHOICES;
    // Used seconds reach the preferences at least this often, so a killed
    // app loses no more of the count than this.
    static constexpr int SAVE_EVERY_SECONDS = 5;

    static WindDownTimer& instance();

    // Today on the device's local calendar, as "YYYY-MM-DD"; tests set their own.
    std::function<std::string()> today;

    int limitMinutes();
    // One of CHOICES (anything else is off); a new choice starts a new period.
    void setLimitMinutes(int minutes);
    double usedSeconds();
    bool timeUp();
    // Back to nothing used, as a parent's answer at the goodnight gate gives.
    void StartNewPeriod();

    // `seconds` more of `scene` on show.
    void Count(double seconds, const std::string& scene);
    // Called every frame by a scene while it is in the middle of something the
    // child should see end, whether or not the time is up yet; the goodnight
    // waits while the calls keep coming.
    void HoldGoodnight();
    // Whether `scene` should give way to the goodnight scene now.
    bool GoodnightDue(const std::string& scene);

    // The frame's work: counts the frame's time and opens the goodnight scene
    // when it is due.
    void Update();

  private:
    friend WindDownTimer& platform::service<WindDownTimer>();
    WindDownTimer();
    void load();
    void save();
    void startDay(const std::string& day);

    bool loaded_ = false;
    int limitMinutes_ = 0;
    double used_ = 0;
    std::string day_;
    int savedSeconds_ = 0;
    bool wasUp_ = false;
    std::uint64_t heldAt_ = 0;
    bool held_ = false;
};

}  // namespace pomtik
