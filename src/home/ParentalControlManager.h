#pragma once
#include <array>
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

namespace pomtik {

// The gate before everything that leaves the app: three digits written out
// as words, to be tapped in order on a keypad. The first wrong tap or the
// close button runs onError, three right taps run onSuccess; either way the
// gate removes itself, and each action runs at most once.
class ParentalControlManager : public platform::ComponentOf<ParentalControlManager> {
  public:
    std::array<platform::Ref<platform::Text>, 3> optionsText{};
    // The same words in their tapped look, hidden until tapped.
    std::array<platform::Ref<platform::Text>, 3> optionsSelectedText{};
    // The digits to tap, each 1 to 9 and all three different; drawn at start.
    std::array<int, 3> code{};
    int currentTest = 0;
    std::function<void()> onSuccess;
    std::function<void()> onError;

    void Init(std::function<void()> success, std::function<void()> error);
    void OnNumberClicked(int number);
    void Quit();

    void Start() override;

    // The word for a digit in the current language; empty outside 0 to 9.
    static std::string DigitWord(int number);

  private:
    void Remove();
    // Once gone, later taps (a second finger in the same frame) do nothing.
    bool finished_ = false;
};

}  // namespace pomtik
