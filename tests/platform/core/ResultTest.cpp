/*
 * Checks that Result carries either a value or an Error, that asking for the missing side throws
 * std::logic_error, and how system error codes are sorted into kinds. Callers test the result
 * first or use value_or; status drops the value and keeps the success or the error.
 */
#include "platform/core/Result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace platform {
namespace {

TEST(ResultTest, AFailureIsAValueAndAskingItForWhatItLacksIsAProgrammerError) {
    const Result<std::string> read = Error{ErrorKind::NotFound, "no such file"};
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, ErrorKind::NotFound);
    EXPECT_EQ(read.value_or("fallback"), "fallback");
    EXPECT_FALSE(read == std::string()) << "a failure equals no value";
    EXPECT_THROW(read.value(), std::logic_error);
    EXPECT_FALSE(read.status());
    EXPECT_EQ(read.status().error().message, "no such file");

    const Result<std::string> text = std::string("page");
    ASSERT_TRUE(text);
    EXPECT_EQ(text, "page");
    EXPECT_EQ(text->size(), 4u);
    EXPECT_THROW(text.error(), std::logic_error);
    EXPECT_TRUE(text.status());
    // A default Status is a success and so has no error to give.
    EXPECT_THROW(Status().error(), std::logic_error);
}

TEST(ResultTest, SystemErrorsTakeTheKindCallersDecideOn) {
    const std::pair<int, ErrorKind> cases[] = {
        {ENOSPC, ErrorKind::NoRoom},
        {EDQUOT, ErrorKind::NoRoom},
        {EFBIG, ErrorKind::NoRoom},
        {ENOENT, ErrorKind::NotFound},
        {EACCES, ErrorKind::NotPermitted},
        {EROFS, ErrorKind::NotPermitted},
        {EIO, ErrorKind::Io},
        {EISDIR, ErrorKind::Io},
    };
    for (const auto& [code, kind] : cases) {
        // The generic category makes the numbers errno values; the kind depends on the category as
        // well as the code.
        const Error error = systemError({code, std::generic_category()});
        EXPECT_EQ(error.kind, kind) << error.message;
        EXPECT_FALSE(error.message.empty());
    }
    EXPECT_EQ(errorKindOf(std::make_error_code(std::io_errc::stream)), ErrorKind::Io)
        << "another category's numbers are not errno values";
}

}  // namespace
}  // namespace platform
