#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "books/Book.h"
#include "books/FamilyRecorder.h"
#include "books/FamilyRecording.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/io/Files.h"
#include "platform/media/AudioClip.h"
#include "platform/media/Microphone.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/Harness.h"
#include "support/Wav.h"

namespace pomtik {
namespace {

// Two seconds of a loud tone at 44.1 kHz stereo, so the file is converted
// to the microphone's own format on the way in.
std::string writeTone(const std::string& path) {
    const int rate = 44100;
    std::vector<std::int16_t> samples;
    for (int i = 0; i < rate * 2; ++i) {
        const auto s = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 330 * i / rate));
        samples.push_back(s);
        samples.push_back(s);
    }
    test::writeWav(path, samples, rate, 2);
    return path;
}

class FamilyRecorderTest : public ::testing::Test {
  public:
    FamilyRecorderTest() {
        platform::Microphone::setInputFiles({writeTone(harness.dataDir().file("tone.wav"))});
        platform::Object* host = platform::Object::create("Recorder");
        recorder = host->addComponent<FamilyRecorder>();
        platform::Object* meterHost = platform::Object::create("Meter");
        meter = meterHost->addComponent<platform::Slider>();
        recorder->meter = meter;
        recorder->onOpenChanged = [this](bool open) { opened.push_back(open); };
        book = std::make_shared<Book>(kBundle, 15);
    }

    static constexpr const char* kBundle = "opatinhofeioen";
    test::Harness harness;
    FamilyRecorder* recorder = nullptr;
    platform::Slider* meter = nullptr;
    std::shared_ptr<Book> book;
    std::vector<bool> opened;
};

// The meter moves with what the microphone hears, a page stops recording by
// itself at three minutes, and closing waits for the page's timing.
TEST_F(FamilyRecorderTest, APageStopsItselfAtThreeMinutesAndClosingLeavesItTimed) {
    recorder->Open(book, 4);
    EXPECT_EQ(opened, std::vector<bool>{true});
    recorder->OnRecordClicked();
    ASSERT_TRUE(recorder->isRecording());
    harness.seconds(1);
    EXPECT_GT(meter->value(), 0.5f) << "the tone is heard";
    harness.seconds(2);
    EXPECT_LT(meter->value(), 0.1f) << "then the quiet after it";
    harness.seconds(FamilyRecording::kLongestPageSeconds - 3 - 0.1);
    EXPECT_TRUE(recorder->isRecording());
    harness.seconds(0.2);
    EXPECT_FALSE(recorder->isRecording()) << "three minutes is the most a page takes";
    ASSERT_TRUE(FamilyRecording::HasRecording(kBundle, 4));
    platform::AudioClipPtr clip =
        platform::AudioClip::loadFile(FamilyRecording::RecordingPath(kBundle, 4));
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), FamilyRecording::kLongestPageSeconds, 0.05);

    recorder->Close();
    EXPECT_EQ(opened, (std::vector<bool>{true, false}));
    // A tone is no reading of the page: its timing is there, and empty.
    EXPECT_TRUE(platform::fileExists(FamilyRecording::TimingPath(kBundle, 4)));
    EXPECT_TRUE(FamilyRecording::WordTimes(kBundle, 4).empty());
    EXPECT_FALSE(FamilyRecording::HasRecording(kBundle, 5));
}

// Who reads is asked the first time a book is recorded; later it is changed
// from the recorder button, and the mode shows the face picked.
TEST_F(FamilyRecorderTest, WhoReadsIsAskedOnceAndChangedOnRequest) {
    platform::Object* picker = platform::Object::create("Picker");
    recorder->recorderPicker = picker;
    for (std::size_t i = 0; i < FamilyRecording::RecorderIcons().size(); ++i)
        recorder->recorderFaces.push_back(
            platform::Object::create("Face")->addComponent<platform::Image>("button_face"));
    recorder->recorderIcon =
        platform::Object::create("Icon")->addComponent<platform::Image>("icon_family_voice");

    recorder->Open(book, 0);
    EXPECT_TRUE(picker->activeSelf());
    recorder->OnRecorderPicked(1);
    EXPECT_FALSE(picker->activeSelf());
    EXPECT_EQ(FamilyRecording::Recorder(kBundle), "grandpa");
    EXPECT_EQ(recorder->recorderIcon->art(), "icon_recorder_grandpa");
    EXPECT_EQ(recorder->recorderFaces[1]->art(), "button_face_active");
    EXPECT_EQ(recorder->recorderFaces[0]->art(), "button_face");
    recorder->Close();

    recorder->Open(book, 0);
    EXPECT_FALSE(picker->activeSelf()) << "asked once";
    recorder->OnRecorderClicked();
    EXPECT_TRUE(picker->activeSelf());
    recorder->OnRecorderPicked(4);
    EXPECT_EQ(FamilyRecording::Recorder(kBundle), "sibling");
    EXPECT_EQ(recorder->recorderIcon->art(), "icon_recorder_sibling");
    EXPECT_EQ(recorder->recorderFaces[1]->art(), "button_face");
    recorder->Close();
}

// While the picker is open, what is typed names who reads; an erase takes
// back one character, however many bytes it has.
TEST_F(FamilyRecorderTest, TheNameIsTypedWhileThePickerIsOpen) {
    platform::Object* picker = platform::Object::create("Picker");
    recorder->recorderPicker = picker;
    recorder->recorderName = platform::Object::create("Name")->addComponent<platform::Text>();
    recorder->Open(book, 0);
    ASSERT_TRUE(picker->activeSelf());
    EXPECT_TRUE(platform::Input::textWanted());
    platform::Input::typeText("Vovó Zé");
    harness.frames(1);
    EXPECT_EQ(recorder->recorderName->text, "Vovó Zé|");
    platform::Input::typeText("é");
    platform::Input::pressErase();
    platform::Input::pressErase();
    harness.frames(1);
    EXPECT_EQ(FamilyRecording::RecorderName(kBundle), "Vovó Z");
    recorder->OnRecorderPicked(0);
    EXPECT_FALSE(platform::Input::textWanted());
    EXPECT_EQ(recorder->recorderName->text, "Vovó Z");
    // Typing with the picker shut names nobody.
    platform::Input::typeText("x");
    harness.frames(1);
    EXPECT_EQ(FamilyRecording::RecorderName(kBundle), "Vovó Z");
    recorder->Close();
    recorder->Open(book, 0);
    recorder->OnRecorderClicked();
    EXPECT_EQ(recorder->recorderName->text, "Vovó Z|") << "the name so far, to go on with";
    recorder->Close();
    EXPECT_FALSE(platform::Input::textWanted());
}

}  // namespace
}  // namespace pomtik
