/*
 * Checks that what FFmpeg and alsa-lib print comes out through the app's own log, with a level and
 * a library tag in front. The fixture routes the libraries' logging before each test; a
 * StandardError object then catches what is written, and its text is compared with the expected
 * lines. The shown level outlives a test, so it is put back to warning afterwards.
 */
#include "platform/media/LibraryLogs.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <string>

#include "MediaTestSupport.h"
#include "platform/core/Log.h"
#include "platform/media/MediaCheck.h"
#include "support/StandardError.h"

namespace platform {
namespace {

using pomtik::test::mediaFixture;
using pomtik::test::StandardError;

class LibraryLogsTest : public ::testing::Test {
  protected:
    void SetUp() override { routeLibraryLogs(); }
    void TearDown() override { setLogLevel(LogLevel::warning); }
};

TEST_F(LibraryLogsTest, FfmpegLinesComeThroughTheLogAtTheirOwnLevel) {
    struct Case {
        int ffmpegLevel;
        LogLevel shownUpTo;
        std::string written;
    };
    // FFmpeg's verbose counts as less than info, so it stays hidden at info, and trace comes out
    // as debug. AV_LOG_QUIET is a negative number, below even error, so a plain "at most this
    // level" comparison would let it through; it must print nothing.
    const Case cases[] = {
        {AV_LOG_ERROR, LogLevel::warning, "error [ffmpeg] a note\n"},
        {AV_LOG_WARNING, LogLevel::warning, "warning [ffmpeg] a note\n"},
        {AV_LOG_INFO, LogLevel::warning, ""},
        {AV_LOG_INFO, LogLevel::debug, "info [ffmpeg] a note\n"},
        {AV_LOG_VERBOSE, LogLevel::info, ""},
        {AV_LOG_TRACE, LogLevel::debug, "debug [ffmpeg] a note\n"},
        {AV_LOG_QUIET, LogLevel::debug, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ffmpegLevel);
        setLogLevel(c.shownUpTo);
        StandardError written;
        av_log(nullptr, c.ffmpegLevel, "a note\n");
        EXPECT_EQ(written.text(), c.written);
    }
}

TEST_F(LibraryLogsTest, AnFfmpegLineGivenInPartsIsOneLine) {
    // Text waits until its newline comes: the first two calls have none, and the third ends their
    // line and adds a whole second one. Three calls thus give two lines, each with one prefix.
    StandardError written;
    av_log(nullptr, AV_LOG_WARNING, "three ");
    av_log(nullptr, AV_LOG_WARNING, "parts, ");
    av_log(nullptr, AV_LOG_WARNING, "one line\nand a second\n");
    EXPECT_EQ(written.text(),
              "warning [ffmpeg] three parts, one line\n"
              "warning [ffmpeg] and a second\n");
}

// A narration without a length header is what FFmpeg warns about at every
// check of a downloaded book; the check's verdict is the news, not that.
TEST_F(LibraryLogsTest, WhatFfmpegNoticesWhileAFileIsCheckedIsDetail) {
    const std::string narration = mediaFixture("untagged.mp3");
    {
        // The level is still warning here, so silence means the message was lowered; the debug
        // pass below proves that it was given.
        StandardError written;
        EXPECT_TRUE(checkAudioFile(narration));
        EXPECT_EQ(written.text(), "");
    }
    setLogLevel(LogLevel::debug);
    StandardError verbose;
    EXPECT_TRUE(checkAudioFile(narration));
    // The tag holds a pointer that differs between runs, so the text on either side of it is
    // looked for separately.
    EXPECT_NE(verbose.text().find("debug [ffmpeg] [mp3 @ "), std::string::npos) << verbose.text();
    EXPECT_NE(verbose.text().find("] Estimating duration from bitrate"), std::string::npos)
        << verbose.text();
    // Outside a check the same words keep their level.
    StandardError outside;
    av_log(nullptr, AV_LOG_WARNING, "Estimating duration from bitrate\n");
    EXPECT_EQ(outside.text(), "warning [ffmpeg] Estimating duration from bitrate\n");
}

// What alsa-lib says while it looks for a sound device it cannot find.
TEST_F(LibraryLogsTest, AlsaLinesAreDebugDetail) {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        GTEST_SKIP() << "no alsa-lib on this machine";
    using PcmOpen = int (*)(void**, const char*, int, int);
    auto pcmOpen = reinterpret_cast<PcmOpen>(dlsym(alsa, "snd_pcm_open"));
    ASSERT_NE(pcmOpen, nullptr);
    void* pcm = nullptr;
    {
        StandardError written;
        EXPECT_LT(pcmOpen(&pcm, "no_such_pcm_here", 0, 0), 0);
        EXPECT_EQ(written.text(), "");
    }
    setLogLevel(LogLevel::debug);
    StandardError verbose;
    EXPECT_LT(pcmOpen(&pcm, "no_such_pcm_here", 0, 0), 0);
    // Searching backwards from position 0 can match only at the very start, so the output must
    // begin with this tag.
    EXPECT_EQ(verbose.text().rfind("debug [alsa] ", 0), 0u) << verbose.text();
    EXPECT_NE(verbose.text().find("no_such_pcm_here"), std::string::npos) << verbose.text();
    dlclose(alsa);
}

}  // namespace
}  // namespace platform
