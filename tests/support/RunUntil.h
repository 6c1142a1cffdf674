#pragma once
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/io/HttpClient.h"
#include "support/Harness.h"

namespace pomtik::test {

// Runs frames until `done` holds, with real time passing for the HTTP server
// and the background worker; fails the test after `limit`.
inline void runUntil(Harness& harness, const std::function<bool()>& done,
                     std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        harness.frames(1);
        platform::HttpClient::instance().waitForActivity(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done()) << "not done after " << limit.count() << " s";
}

}  // namespace pomtik::test
