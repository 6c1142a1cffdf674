/*
 * Drives a parental gate, which shows three random digits as words and wants them tapped in that
 * order, by calling its handlers directly. makeGate() builds the gate and wires two callbacks that
 * count how it ended; the tests read the digits from `code`, tap by value and compare the counts.
 * The digits come from the shared random generator and the words from the current language, so a
 * test that depends on either sets it before makeGate().
 */
#include <gtest/gtest.h>

#include <set>

#include "home/HomeTest.h"
#include "home/ParentalControlManager.h"
#include "platform/core/Random.h"
#include "platform/ui/Text.h"

namespace pomtik::test {
namespace {

using platform::Object;

// A gate with its three words and their tapped look, counting its actions.
class ParentalControlManagerTest : public HomeTest {
  protected:
    // Replaces the gate pointers and zeroes the counts, but leaves an earlier gate in the scene.
    // The labels are in place before Init() and one frame follows, so callers can read the code
    // and the words at once.
    void makeGate() {
        Object* host = Object::create("Gate");
        gate = host->addComponent<ParentalControlManager>();
        for (int i = 0; i < 3; ++i) {
            gate->optionsText[i] = Object::create("Word", host)->addComponent<platform::Text>();
            auto* tapped = Object::create("Tapped", host)->addComponent<platform::Text>();
            tapped->object().setActive(false);
            gate->optionsSelectedText[i] = tapped;
        }
        gateObject = host;
        successes = errors = 0;
        gate->Init([this] { ++successes; }, [this] { ++errors; });
        harness->frames(1);
    }
    // Runs a frame first, so that a gate asked to go has gone. The Ref reads false once the object
    // is destroyed, which the raw `gate` pointer could not tell.
    bool gone() {
        harness->frames(1);
        return !gateObject;
    }

    ParentalControlManager* gate = nullptr;
    platform::Ref<Object> gateObject;
    int successes = 0;
    int errors = 0;
};

TEST_F(ParentalControlManagerTest, TheThreeDigitsAreDistinctFromOneToNineAndShownAsWords) {
    boot();
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        platform::Random::seed(seed);
        makeGate();
        const auto& code = gate->code;
        for (int i = 0; i < 3; ++i) {
            ASSERT_GE(code[i], 1) << "seed " << seed;
            ASSERT_LE(code[i], 9) << "seed " << seed;
            ASSERT_EQ(gate->optionsText[i]->text, ParentalControlManager::DigitWord(code[i]));
            ASSERT_EQ(gate->optionsSelectedText[i]->text, gate->optionsText[i]->text);
            seen.insert(code[i]);
        }
        ASSERT_NE(code[0], code[1]) << "seed " << seed;
        ASSERT_NE(code[0], code[2]) << "seed " << seed;
        ASSERT_NE(code[1], code[2]) << "seed " << seed;
        Object::Destroy(gateObject.get());
    }
    // The digits were checked to lie in 1 to 9, so nine different values mean that none was missed
    // over the 900 drawn.
    EXPECT_EQ(seen.size(), 9u) << "every digit from 1 to 9 comes up";
}

TEST_F(ParentalControlManagerTest, TheWordsFollowTheLanguageCurrentWhenTheGateStarts) {
    struct Case {
        const char* language;
        const char* one;
        const char* seven;
        const char* nine;
    };
    // French has no words of its own here and gets the English ones. Outside the digits, 10 and -1
    // give an empty string.
    const Case cases[] = {{"pt", "um", "sete", "nove"},
                          {"es", "uno", "siete", "nueve"},
                          {"en", "one", "seven", "nine"},
                          {"fr", "one", "seven", "nine"}};
    boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ProjectManager::setCurrentLanguage(c.language);
        EXPECT_EQ(ParentalControlManager::DigitWord(1), c.one);
        EXPECT_EQ(ParentalControlManager::DigitWord(7), c.seven);
        EXPECT_EQ(ParentalControlManager::DigitWord(9), c.nine);
        EXPECT_EQ(ParentalControlManager::DigitWord(10), "");
        EXPECT_EQ(ParentalControlManager::DigitWord(-1), "");
        makeGate();
        EXPECT_EQ(gate->optionsText[0]->text, ParentalControlManager::DigitWord(gate->code[0]));
    }
}

TEST_F(ParentalControlManagerTest, RightTapsRunSuccessOnceAndAnyWrongTapOrCloseRunsErrorOnce) {
    // Which taps are right (true) before the last step, and how it ends.
    enum class End { ThirdRight, WrongAt, Close };
    struct Case {
        const char* name;
        int rightTaps;
        End end;
        int successes, errors;
    };
    const Case cases[] = {
        {"three right", 2, End::ThirdRight, 1, 0}, {"first wrong", 0, End::WrongAt, 0, 1},
        {"third wrong", 2, End::WrongAt, 0, 1},    {"close at once", 0, End::Close, 0, 1},
        {"close after two", 2, End::Close, 0, 1},
    };
    boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Random::seed(11);
        makeGate();
        for (int i = 0; i < c.rightTaps; ++i) {
            gate->OnNumberClicked(gate->code[i]);
            EXPECT_FALSE(gate->optionsText[i]->object().activeSelf());
            EXPECT_TRUE(gate->optionsSelectedText[i]->object().activeSelf()) << "shown as tapped";
        }
        // Counts the right taps so far and is also the index of the digit expected next.
        EXPECT_EQ(gate->currentTest, c.rightTaps);
        // A wrong digit is made from the right one with % 9 + 1, which stays in 1 to 9 and never
        // equals it: 4 gives 5 and 9 gives 1.
        if (c.end == End::ThirdRight)
            gate->OnNumberClicked(gate->code[2]);
        else if (c.end == End::WrongAt)
            gate->OnNumberClicked(gate->code[c.rightTaps] % 9 + 1);
        else
            gate->Quit();
        // A second finger in the same frame changes nothing.
        gate->OnNumberClicked(gate->code[gate->currentTest]);
        // Closing a gate that has ended must not run a callback again: three right taps stay at
        // one success and no error.
        gate->Quit();
        EXPECT_EQ(successes, c.successes);
        EXPECT_EQ(errors, c.errors);
        EXPECT_TRUE(gone());
    }
}

}  // namespace
}  // namespace pomtik::test
