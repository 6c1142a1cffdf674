/*
 * Runs the C++ to Java bridge against a real desktop JVM, and in one test against no JVM at all.
 * Calls go through class and object handles, which pick a Java method by name, argument types and
 * result type, and convert the result back. Log output is captured around the calls, because
 * success must be silent and a failure must give an empty result plus a log line. The Java classes
 * keep static fields for the life of the process, so tests compare call counts with a value read
 * beforehand.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/device/AndroidBridgeRuntime.h"
#include "platform/device/AndroidJavaClass.h"
#include "platform/device/AndroidJavaObject.h"
#include "support/LogLines.h"

namespace platform {
namespace {

using pomtik::test::LogLines;

// One JVM for the whole test process, with the plugin stand-ins on its class
// path. -Xcheck:jni makes the VM abort on JNI misuse, such as a call made while
// an exception is pending.
class AndroidBridgeTest : public ::testing::Test {
  protected:
    // Done once for the suite, not per test, because a process can't create a second JVM after the
    // first.
    static void SetUpTestSuite() {
        ASSERT_TRUE(
            AndroidBridgeRuntime::startDesktopJvm(POMTIK_TEST_JAVA_CLASSES, {"-Xcheck:jni"}));
    }
};

TEST_F(AndroidBridgeTest, QuitsThroughTheQuitPluginsSingleInstance) {
    // The handles live in the inner block, so their release is over before the log is read and
    // must be silent too.
    LogLines log;
    {
        AndroidJavaClass quitHelper("AN_QuitHelper");
        ASSERT_TRUE(quitHelper.found());
        // The counter is a Java static and keeps its value from earlier calls in this process, so
        // only the increase is checked.
        int before = quitHelper.getStatic<int>("exitCalls");

        AndroidJavaObject instance = quitHelper.callStatic<AndroidJavaObject>("Instance");
        ASSERT_FALSE(instance.isNull());
        EXPECT_EQ(instance.className(), "AN_QuitHelper");
        instance.call("AN_Exit");

        EXPECT_EQ(quitHelper.getStatic<int>("exitCalls"), before + 1);
        // Instance() gives the same object every time.
        auto again = quitHelper.callStatic<AndroidJavaObject>("Instance");
        EXPECT_TRUE(instance.call<bool>("equals", again));
    }
    EXPECT_EQ(log.text(), "");
}

TEST_F(AndroidBridgeTest, SharesWithTheActivityAndThreeTextsInOrder) {
    // On the desktop any object can stand for the activity; the plugin takes
    // it by a supertype, as the real one takes the activity.
    AndroidJavaObject activity("java.lang.StringBuilder", "the activity");
    ASSERT_FALSE(activity.isNull());

    struct Case {
        const char* className;
        const char* language;
        const char* appName;
    };
    // Class names are accepted with dots or with slashes. The accented letters take two bytes each
    // in UTF-8 and the emoji four, which become one UTF-16 unit and a surrogate pair.
    const Case cases[] = {
        {"com.ondrix.share.Bridge", "es", "Pomtik"},
        {"com/ondrix/share/Bridge", "pt", "Pomtik"},
        // Texts cross into Java as UTF-16, so accents, emoji and NUL survive.
        {"com.ondrix.share.Bridge", "en", "A\xC3\xA7\xC3\xA3o \xF0\x9F\x90\x9D"},
    };
    // Looks at the same Java class as the bridge objects made below, and reads back what share()
    // stored in its static fields.
    AndroidJavaClass recorded("com.ondrix.share.Bridge");
    ASSERT_TRUE(recorded.found());
    for (const auto& c : cases) {
        int before = recorded.getStatic<int>("shareCalls");
        {
            LogLines log;
            AndroidJavaObject bridge(c.className);
            ASSERT_FALSE(bridge.isNull());
            // The length is given because a plain literal would end at the NUL: 25 characters of
            // address, the NUL and the x make 27.
            bridge.call("share", activity, c.language, c.appName,
                        std::string("https://example.org/store\0x", 27));
            EXPECT_EQ(log.text(), "") << c.className;
        }
        EXPECT_EQ(recorded.getStatic<int>("shareCalls"), before + 1);
        EXPECT_EQ(recorded.getStatic<std::string>("lastLanguage"), c.language);
        EXPECT_EQ(recorded.getStatic<std::string>("lastAppName"), c.appName);
        EXPECT_EQ(recorded.getStatic<std::string>("lastStoreUrl"),
                  std::string("https://example.org/store\0x", 27));
        auto seen = recorded.getStatic<AndroidJavaObject>("lastActivity");
        // The name is that of the object's actual class, even though the plugin received it by a
        // supertype.
        EXPECT_EQ(seen.className(), "java.lang.StringBuilder");
        EXPECT_EQ(seen.call<std::string>("toString"), "the activity");
    }
}

TEST_F(AndroidBridgeTest, PicksTheOverloadThatTakesTheArguments) {
    AndroidJavaClass math("java.lang.Math");
    AndroidJavaClass string("java.lang.String");
    AndroidJavaClass boolean("java.lang.Boolean");
    LogLines log;
    {
        EXPECT_EQ(math.callStatic<int>("max", 3, 7), 7);  // not the long, float or double one
        EXPECT_EQ(string.callStatic<std::string>("valueOf", true), "true");
        // The overload matters to the text: as a float or double this would read "42.0", and as a
        // char it would be "*", character 42.
        EXPECT_EQ(string.callStatic<std::string>("valueOf", 42), "42");
        EXPECT_EQ(string.callStatic<std::string>("valueOf", "text"), "text");  // via Object
        EXPECT_TRUE(boolean.callStatic<bool>("parseBoolean", "TRUE"));
        EXPECT_EQ(AndroidJavaClass("java.lang.Integer").getStatic<int>("MAX_VALUE"), 2147483647);
        EXPECT_TRUE(boolean.getStatic<AndroidJavaObject>("TRUE").call<bool>("booleanValue"));

        AndroidJavaObject builder("java.lang.StringBuilder", "abc");
        EXPECT_EQ(builder.call<int>("length"), 3);
        // append returns the builder it was called on. StringBuilder doesn't override equals, so
        // the comparison below holds only for the very same Java object.
        AndroidJavaObject same = builder.call<AndroidJavaObject>("append", "d");
        EXPECT_EQ(same.call<std::string>("toString"), "abcd");
        EXPECT_TRUE(same.call<bool>("equals", builder));
        EXPECT_FALSE(builder.call<bool>("equals", AndroidJavaObject()));  // Java's null
    }
    EXPECT_EQ(log.text(), "");
}

TEST_F(AndroidBridgeTest, FailuresLogOneLineAndGiveEmptyResults) {
    AndroidJavaClass quitHelper("AN_QuitHelper");
    AndroidJavaObject bridge("com.ondrix.share.Bridge");
    AndroidJavaClass integer("java.lang.Integer");
    ASSERT_TRUE(quitHelper.found());
    ASSERT_FALSE(bridge.isNull());

    struct Case {
        const char* name;
        // Run inside the loop and not while the table is built, so that its log lines fall into
        // that case's own capture.
        std::function<bool()> operation;  // true when the result is the empty one
        const char* logged;
    };
    // `logged` is a fragment to be found in the line, not the whole line. Messages about methods
    // spell out the argument types as Java sees them, which shows how the C++ arguments were
    // mapped. The call to share() has no result to examine, so its case simply yields true.
    const Case cases[] = {
        {"missing class", [] { return !AndroidJavaClass("com.ondrix.NoSuchPlugin").found(); },
         "class com.ondrix.NoSuchPlugin not found"},
        {"missing class to construct",
         [] { return AndroidJavaObject("com.ondrix.NoSuchPlugin", "x").isNull(); },
         "class com.ondrix.NoSuchPlugin not found"},
        {"missing static method",
         [&] { return quitHelper.callStatic<AndroidJavaObject>("NoSuchMethod").isNull(); },
         "no static method NoSuchMethod()"},
        {"missing instance method",
         [&] { return bridge.call<std::string>("shareAll", "es").empty(); },
         "no method shareAll(String)"},
        {"arguments the method does not take",
         [&] { return (bridge.call("share", "es", 1, true), true); },
         "no method share(String,int,boolean)"},
        {"a result the method does not give",
         [&] {
             // The method exists and takes no arguments, but it gives no int. The result type is
             // part of the match, so asking for the wrong one counts as a failed lookup.
             return quitHelper.callStatic<AndroidJavaObject>("Instance").call<int>("AN_Exit") == 0;
         },
         "returning int"},
        {"static method called on an instance",
         [&] { return bridge.call<int>("hashCode", 5) == 0; }, "no method hashCode(int)"},
        {"missing static field", [&] { return quitHelper.getStatic<int>("noSuchField") == 0; },
         "noSuchField"},
        {"static field of another type",
         [&] { return integer.getStatic<std::string>("MAX_VALUE").empty(); },
         "no static String field MAX_VALUE"},
        {"constructor without a match",
         [] { return AndroidJavaObject("java.lang.Integer", true).isNull(); },
         "no public constructor (boolean)"},
        {"a call on Java's null",
         [] { return AndroidJavaObject().call<std::string>("toString").empty(); },
         "called without an object"},
        {"a call on a class that was not found",
         [] { return AndroidJavaClass("NoSuchHelper").callStatic<int>("Instance") == 0; },
         "not found"},
        {"Java exception", [&] { return integer.callStatic<int>("parseInt", "not a number") == 0; },
         "threw java.lang.NumberFormatException"},
        {"Java exception in a constructor",
         [] { return AndroidJavaObject("java.lang.Integer", "twelve").isNull(); },
         "threw java.lang.NumberFormatException"},
    };
    for (const auto& c : cases) {
        LogLines log;
        EXPECT_TRUE(c.operation()) << c.name;
        // Taken before the follow-up call at the end of the loop, so the text belongs to the
        // failing operation alone.
        const std::string text = log.text();
        // The class handle is made inside the operation, so its failed lookup is logged as well as
        // the call made on it.
        if (c.name == std::string("a call on a class that was not found")) {
            EXPECT_EQ(log.lines().size(), 2u)
                << c.name << ": " << text;  // the lookup, then the call
        } else {
            EXPECT_EQ(log.lines().size(), 1u) << c.name << ": " << text;
        }
        EXPECT_NE(text.find(c.logged), std::string::npos) << c.name << ": " << text;
        // Nothing is left pending: the next call works.
        EXPECT_EQ(integer.callStatic<int>("parseInt", "12"), 12) << c.name;
    }
}

TEST_F(AndroidBridgeTest, ObjectsAreReleasedWithTheirLastHandle) {
    // A reference the bridge forgot to delete would keep these objects alive.
    AndroidJavaClass system("java.lang.System");
    // Tells whether the object behind a WeakReference has been collected. System.gc is only a
    // request, hence up to five tries. The handle that get() returns is a temporary, gone by the
    // end of the condition, so it doesn't keep the object alive for the next try.
    auto cleared = [&](const AndroidJavaObject& weak) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            system.callStatic("gc");
            if (weak.call<AndroidJavaObject>("get").isNull())
                return true;
        }
        return false;
    };

    AndroidJavaObject made("java.lang.StringBuilder", "made by a constructor");
    AndroidJavaObject weakMade("java.lang.ref.WeakReference", made);
    // Integer.valueOf keeps small values, at least -128 to 127, in a cache that would hold them
    // forever. A value this large is normally a new object that can be collected. It covers
    // references obtained as a result, where `made` covers those from a constructor.
    AndroidJavaObject returned =
        AndroidJavaClass("java.lang.Integer").callStatic<AndroidJavaObject>("valueOf", 1234567);
    AndroidJavaObject weakReturned("java.lang.ref.WeakReference", returned);
    // Both must still be there while their handles exist; otherwise the checks after the release
    // would prove nothing.
    ASSERT_FALSE(weakMade.call<AndroidJavaObject>("get").isNull());
    ASSERT_FALSE(weakReturned.call<AndroidJavaObject>("get").isNull());

    // Assigning an empty object drops the last strong handle. The WeakReference doesn't count as
    // one.
    made = AndroidJavaObject();
    returned = AndroidJavaObject();
    EXPECT_TRUE(cleared(weakMade));
    EXPECT_TRUE(cleared(weakReturned));
}

// Runs in a fresh process (the threadsafe death-test style re-executes the
// binary), where no JVM was started: the app on a desktop without Java.
TEST(AndroidBridgeWithoutJvmTest, EveryCallFailsQuietlyWithOneLogLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in the child process and collects all problems before exiting, so one failure doesn't
    // hide the others.
    auto run = [] {
        std::string problems;
        auto expectOneLine = [&](const char* what, const std::function<bool()>& operation) {
            LogLines log;
            const bool empty = operation();
            const std::string text = log.text();
            if (!empty)
                problems += std::string(what) + ": a result\n";
            // Both the count and the reason are checked: one line, naming the absent VM.
            if (log.lines().size() != 1 || text.find("no Java VM") == std::string::npos)
                problems += std::string(what) + ": log was \"" + text + "\"\n";
        };
        if (AndroidBridgeRuntime::isRunning())
            problems += "a JVM is running\n";
        // Made outside expectOneLine, so the line its own lookup logs isn't counted with the
        // static calls that use it.
        AndroidJavaClass quitHelper("AN_QuitHelper");
        expectOneLine("class", [] { return !AndroidJavaClass("AN_QuitHelper").found(); });
        expectOneLine("static call", [&] {
            return quitHelper.callStatic<AndroidJavaObject>("Instance").isNull();
        });
        expectOneLine("static field", [&] { return quitHelper.getStatic<int>("exitCalls") == 0; });
        expectOneLine("new object",
                      [] { return AndroidJavaObject("com.ondrix.share.Bridge").isNull(); });
        AndroidJavaObject none;
        expectOneLine("instance call", [&] { return none.call<std::string>("toString").empty(); });
        // The child's stderr is shown when the death test fails, so this is how the details reach
        // the parent. The empty pattern below accepts any output; the exit code decides.
        std::fputs(problems.c_str(), stderr);
        std::exit(problems.empty() ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
