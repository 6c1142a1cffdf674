/*
 * Checks which log lines reach standard error at a given level and in what form. The level is
 * process-wide, so a test sets it before logging and the fixture puts it back to warning.
 * StandardError collects what is really written, while LogLines sees lines whether or not they are
 * written.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>

#include "support/LogLines.h"
#include "support/StandardError.h"

namespace platform {
namespace {

using pomtik::test::LogLines;
using pomtik::test::StandardError;

class LogTest : public ::testing::Test {
  protected:
    // The last test relies on this level when it runs after the others: it logs before setting one
    // and expects silence.
    void TearDown() override { setLogLevel(LogLevel::warning); }
};

TEST_F(LogTest, ALineIsWrittenWithItsLevelAndSubsystemWhenTheRunShowsItsLevel) {
    struct Case {
        LogLevel shownUpTo;
        LogLevel level;
        bool written;
    };
    const Case cases[] = {
        {LogLevel::warning, LogLevel::error, true},  {LogLevel::warning, LogLevel::warning, true},
        {LogLevel::warning, LogLevel::info, false},  {LogLevel::warning, LogLevel::debug, false},
        {LogLevel::debug, LogLevel::info, true},     {LogLevel::debug, LogLevel::debug, true},
        {LogLevel::error, LogLevel::warning, false}, {LogLevel::info, LogLevel::debug, false},
    };
    // Indexed by the numeric value of LogLevel, so the order must match the enum: error first,
    // debug last.
    const char* names[] = {"error", "warning", "info", "debug"};
    for (const Case& c : cases) {
        const std::string name = names[static_cast<int>(c.level)];
        SCOPED_TRACE(name + " shown up to " + names[static_cast<int>(c.shownUpTo)]);
        setLogLevel(c.shownUpTo);
        LogLines captured;
        StandardError written;
        logLine(c.level, "books", "the page has no picture");
        EXPECT_EQ(written.text(),
                  c.written ? name + " [books] the page has no picture\n" : std::string());
        // Tests see every line, written or not, by its words.
        EXPECT_EQ(captured.text(), "the page has no picture\n");
    }
}

TEST_F(LogTest, NoticesAreWrittenAtEveryLevelExactlyAsGiven) {
    for (LogLevel shownUpTo : {LogLevel::error, LogLevel::warning, LogLevel::debug}) {
        setLogLevel(shownUpTo);
        StandardError written;
        logNotice("Collection index = 2");
        EXPECT_EQ(written.text(), "Collection index = 2\n");
    }
}

TEST_F(LogTest, ALineWithoutALevelIsInformationForVerboseRuns) {
    StandardError quiet;
    logLine("Wind-down: goodnight");
    EXPECT_EQ(quiet.text(), "");
    setLogLevel(LogLevel::debug);
    StandardError verbose;
    logLine("Wind-down: goodnight");
    // No subsystem was given, so the line has no bracketed part.
    EXPECT_EQ(verbose.text(), "info Wind-down: goodnight\n");
}

}  // namespace
}  // namespace platform
