#include <gtest/gtest.h>

#include "platform/core/Services.h"

namespace {

// Every test starts from a fresh process's state and leaves one behind,
// whichever fixture it uses, so no test puts a static back by hand.
class FreshServices : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { platform::resetServices(); }
    void OnTestEnd(const ::testing::TestInfo&) override { platform::resetServices(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshServices);
    return RUN_ALL_TESTS();
}
