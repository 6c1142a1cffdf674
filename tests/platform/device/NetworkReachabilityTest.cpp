/*
 * Feeds defaultRouteInterfaces text in the layout of the Linux kernel's route table and compares
 * the interface names it returns, including their order. Each table except the empty one starts
 * with the shared Header.
 */
#include "platform/device/NetworkReachability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

const std::string Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(NetworkReachabilityTest, FindsTheInterfacesOfUpDefaultRoutes) {
    struct Case {
        const char* name;
        std::string table;
        std::vector<std::string> expected;
    };
    // Addresses and masks are hex with the lowest byte first, so mask 00000080 is a one-bit
    // prefix: its destination is zero, yet it covers only half the addresses and must not count.
    // In Flags, value 1 means up and 2 means gateway, hence 0002 is refused while 0003 passes, as
    // does the 0001 of ppp0. That ppp0 row also uses spaces instead of tabs and ends without a
    // newline.
    const Case cases[] = {
        {"wired default route",
         Header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                  "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         {"eth0"}},
        {"only the local network",
         Header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         {}},
        {"default route that is down",
         Header + "wlan0\t00000000\t0101A8C0\t0002\t0\t0\t600\t00000000\t0\t0\t0\n",
         {}},
        {"two ways out, one listed twice",
         Header + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                  "usb0\t00000000\t012BA8C0\t0003\t0\t0\t700\t00000000\t0\t0\t0\n"
                  "wlan0\t00000000\t0201A8C0\t0003\t0\t0\t900\t00000000\t0\t0\t0\n",
         {"wlan0", "usb0"}},
        {"half the address space is not a default route",
         Header + "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000080\t0\t0\t0\n",
         {}},
        {"header only", Header, {}},
        {"empty", "", {}},
        {"broken lines are skipped",
         Header + "eth0\tzz\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                  "eth0\t00000000\n"
                  "ppp0   00000000  00000000  0001  0  0  0  00000000  0  0  0",
         {"ppp0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(defaultRouteInterfaces(c.table), c.expected) << c.name;
}

}  // namespace
}  // namespace platform
