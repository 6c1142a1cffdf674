/*
 * Runs a gate that asks for three digits, shown as words, to be tapped in order. Start draws the
 * digits and fills in the words; each right tap then moves currentTest on, and a wrong tap, the
 * last right tap or Quit ends the gate. The finished_ flag guards every ending.
 */
#include "home/ParentalControlManager.h"

#include "localisation/Strings.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/ui/Text.h"

namespace pomtik {

namespace {

int drawDigit() {
    return platform::Random::Range(1, 10);
}

void setWord(const platform::Ref<platform::Text>& text, const std::string& word) {
    if (platform::Text* t = text.get())
        t->text = word;
}

void setShown(const platform::Ref<platform::Text>& text, bool shown) {
    if (platform::Text* t = text.get())
        t->object().setActive(shown);
}

}  // namespace

std::string ParentalControlManager::DigitWord(int number) {
    if (number < 0 || number > 9)
        return "";
    // Relies on the entries from zero to nine standing in order in StringEnum: 3 becomes the entry
    // three places after zero.
    auto key =
        static_cast<Strings::StringEnum>(static_cast<int>(Strings::StringEnum::zero) + number);
    return Strings::GetTranslation(key);
}

void ParentalControlManager::Init(std::function<void()> success, std::function<void()> error) {
    onSuccess = std::move(success);
    onError = std::move(error);
}

void ParentalControlManager::Start() {
    code[0] = drawDigit();
    // Drawn again until it differs from the earlier digits. After 4, a second 4 is thrown away and
    // a 7 is kept.
    do
        code[1] = drawDigit();
    while (code[1] == code[0]);
    do
        code[2] = drawDigit();
    while (code[2] == code[0] || code[2] == code[1]);
    for (size_t i = 0; i < code.size(); ++i) {
        const std::string word = DigitWord(code[i]);
        setWord(optionsText[i], word);
        setWord(optionsSelectedText[i], word);
    }
    currentTest = 0;
}

void ParentalControlManager::OnNumberClicked(int number) {
    if (finished_)
        return;
    if (number != code[currentTest]) {
        // Set before the callback, so a tap or Quit arriving from inside it returns at once.
        finished_ = true;
        if (onError)
            onError();
        Remove();
        return;
    }
    setShown(optionsText[currentTest], false);
    setShown(optionsSelectedText[currentTest], true);
    // Index 2 is the last of the three digits, so currentTest never runs past the arrays.
    if (currentTest == 2) {
        finished_ = true;
        if (onSuccess)
            onSuccess();
        Remove();
        return;
    }
    ++currentTest;
}

void ParentalControlManager::Quit() {
    if (finished_)
        return;
    finished_ = true;
    Remove();
    if (onError)
        onError();
}

void ParentalControlManager::Remove() {
    platform::Object::Destroy(&object());
}

}  // namespace pomtik
