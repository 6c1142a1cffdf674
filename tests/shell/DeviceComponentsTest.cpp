/*
 * Checks components that remove their object when it does not suit the screen shape or the running
 * system, and one that recolours a label under the pointer. The removal tests create objects, run
 * a frame and then see which references still hold. The rule for systems is also asked directly,
 * without objects, to cover platforms other than the one running the tests. The test platform is a
 * static setting shared by these tests, so each one that depends on it sets it first.
 */
#include <gtest/gtest.h>

#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/device/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/ButtonTextColorChanger.h"
#include "shell/DeviceTypeComponent.h"
#include "shell/PlatformDependentComponent.h"
#include "shell/ShellTest.h"

namespace pomtik::test {
namespace {

using Platform = PlatformDependentComponent;
using platform::RuntimePlatform;

class DeviceComponentsTest : public ShellTest {};

TEST_F(DeviceComponentsTest, ScreenShapeObjectsSurviveOnlyOnTheirShape) {
    struct Case {
        int width, height;
        bool tabletStays, smartphoneStays;
    };
    // The shape is height over width, with 0.58 itself counting as a tablet: 579/1000 is 0.579 and
    // falls to the phones, as does 720/1280 at 0.5625, while 768/1024 is 0.75.
    const Case cases[] = {
        {1000, 580, true, false},  // exactly 0.58
        {1000, 579, false, true},
        {1280, 720, false, true},
        {1024, 768, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        boot(screen(c.width, c.height));
        EXPECT_EQ(DeviceTypeComponent::isTablet(), c.tabletStays);
        platform::Object* forTablet = platform::Object::create("ForTablet");
        // The type is set after the component is added, so the choice has to wait for the frame
        // below.
        forTablet->addComponent<DeviceTypeComponent>()->deviceType = DeviceTypeComponent::Tablet;
        platform::Object* forPhone = platform::Object::create("ForPhone");
        forPhone->addComponent<DeviceTypeComponent>()->deviceType = DeviceTypeComponent::Smartphone;
        // These references turn false once their object is destroyed; the raw pointers would be
        // left dangling.
        platform::Ref<platform::Object> tablet = forTablet, phone = forPhone;
        harness->frames(1);
        EXPECT_EQ(static_cast<bool>(tablet), c.tabletStays);
        EXPECT_EQ(static_cast<bool>(phone), c.smartphoneStays);
    }
}

TEST_F(DeviceComponentsTest, PlatformObjectsStayOnlyOnTheirSystem) {
    struct Case {
        RuntimePlatform running;
        Platform::PlatformEnum test;
        bool androidStays, iosStays;
    };
    // A value that is neither Android nor iOS.
    const auto other = static_cast<Platform::PlatformEnum>(2);
    // A phone system decides by itself, whatever the test platform says. The desktop rows follow
    // the test platform: Windows with iOS keeps the iOS object and drops the Android one. With the
    // third value a desktop keeps both.
    const Case cases[] = {
        {RuntimePlatform::Android, Platform::Android, true, false},
        {RuntimePlatform::Android, Platform::iOS, true,
         false},  // the test platform is for desktops
        {RuntimePlatform::IPhonePlayer, Platform::Android, false, true},
        {RuntimePlatform::LinuxPlayer, Platform::Android, true, false},
        {RuntimePlatform::WindowsPlayer, Platform::iOS, false, true},
        {RuntimePlatform::OSXPlayer, other, true, true},
        {RuntimePlatform::Android, other, true, false},
    };
    for (const Case& c : cases) {
        // The last digit of the trace is the test platform, the digits before it the running one.
        SCOPED_TRACE(static_cast<int>(c.running) * 10 + c.test);
        Platform::testPlatform = c.test;
        Platform android, ios;
        android.platfom = Platform::Android;
        ios.platfom = Platform::iOS;
        EXPECT_EQ(android.keepsObjectOn(c.running), c.androidStays);
        EXPECT_EQ(ios.keepsObjectOn(c.running), c.iosStays);
    }
}

TEST_F(DeviceComponentsTest, OnThisDesktopTheTestPlatformDecides) {
    boot();
    // On Android the running system would give the same two results, and the test platform would
    // go untested.
    ASSERT_NE(platform::Device::instance().platform(), RuntimePlatform::Android);
    Platform::testPlatform = Platform::Android;
    platform::Object* forAndroid = platform::Object::create("ForAndroid");
    forAndroid->addComponent<Platform>()->platfom = Platform::Android;
    platform::Object* forIos = platform::Object::create("ForIos");
    forIos->addComponent<Platform>()->platfom = Platform::iOS;
    platform::Ref<platform::Object> android = forAndroid, ios = forIos;
    harness->frames(1);
    EXPECT_TRUE(android);
    EXPECT_FALSE(ios);
}

TEST_F(DeviceComponentsTest, ALabelIsHighlightedWhileThePointerIsOverIt) {
    boot();
    platform::Object* canvas = platform::Object::create("Canvas");
    canvas->addComponent<platform::Canvas>();
    platform::Object* label = platform::Object::create("Label", canvas);
    auto* rect = label->addComponent<platform::RectTransform>();
    rect->sizeDelta = {200, 80};  // centred on the screen
    auto* text = label->addComponent<platform::Text>();
    text->text = "Ok";
    // Differs from both colours of the changer, so an untouched label can be told from one set to
    // normal.
    const platform::Color authored = platform::Color::hex(0x336699);
    text->color = authored;
    auto* changer = label->addComponent<ButtonTextColorChanger>();
    changer->normalColor = platform::Color::hex(0x000000);
    changer->highlightColor = platform::Color::hex(0xFFCC00);
    harness->frames(2);
    // The test never assigns this field; the changer finds the text on its own object.
    EXPECT_EQ(changer->text.get(), text);
    EXPECT_EQ(text->color, authored);

    platform::Input::pointerMove(0, {640, 400});
    harness->frames(1);
    EXPECT_EQ(text->color, changer->highlightColor);
    platform::Input::pointerMove(0, {10, 10});
    harness->frames(1);
    // Leaving gives the normal colour, not the authored one, which lasts only until the pointer
    // first enters.
    EXPECT_EQ(text->color, changer->normalColor);
}

}  // namespace
}  // namespace pomtik::test
