/*
 * Works out whether the device has a network connection, by a different route on each platform.
 * Android asks the system's connectivity service. Other Linux builds read the kernel's routing
 * table, pick the interfaces with a default route and accept the first one that getifaddrs shows
 * as live. Builds for neither report NotReachable, which is also the answer when a step finds
 * nothing.
 */
#include "platform/device/NetworkReachability.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>

#if defined(__ANDROID__)
#include "platform/device/AndroidBridgeRuntime.h"
#include "platform/device/AndroidJavaObject.h"
#elif defined(__linux__)
#include <ifaddrs.h>
#include <net/if.h>
#endif

namespace platform {
namespace {

constexpr std::uint32_t RouteUp = 0x0001;  // RTF_UP

// The returned views point into the caller's text and must not outlive it. A run of separators
// counts as one, so no field is empty.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t start = line.find_first_not_of(" \t\r", pos);
        if (start == std::string_view::npos)
            break;
        std::size_t end = line.find_first_of(" \t\r", start);
        if (end == std::string_view::npos)
            end = line.size();
        fields.push_back(line.substr(start, end - start));
        pos = end;
    }
    return fields;
}

// The whole field has to be hexadecimal and fit 32 bits: "0003" gives 3, while "00G" stops at the
// G and fails, as does an empty field.
bool parseHex(std::string_view text, std::uint32_t& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

#if defined(__ANDROID__)
// Apps may not read the kernel's routing table on Android; its connectivity
// service says what the device is connected through (needs the
// ACCESS_NETWORK_STATE permission in the app's manifest).
NetworkReachability askConnectivityService() {
    AndroidJavaObject activity = AndroidBridgeRuntime::currentActivity();
    if (activity.isNull())
        return NetworkReachability::NotReachable;
    auto service = activity.call<AndroidJavaObject>("getSystemService", "connectivity");
    if (service.isNull())
        return NetworkReachability::NotReachable;
    auto network = service.call<AndroidJavaObject>("getActiveNetworkInfo");
    // The null test comes first so that isConnected is asked only of a real object; Android
    // returns null when no network is active.
    if (network.isNull() || !network.call<bool>("isConnected"))
        return NetworkReachability::NotReachable;
    switch (network.call<int>("getType")) {
        case 0:  // TYPE_MOBILE
        case 2:  // TYPE_MOBILE_MMS
        case 3:  // TYPE_MOBILE_SUPL
        case 4:  // TYPE_MOBILE_DUN
        case 5:  // TYPE_MOBILE_HIPRI
            return NetworkReachability::ReachableViaCarrierDataNetwork;
        // Whatever is not a mobile type, Wi-Fi included, counts as a local network.
        default:
            return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
}
#elif defined(__linux__)
// A file that cannot be opened gives an empty string, which then yields no interfaces.
std::string readWholeFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool interfaceIsLive(const std::string& name) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool live = false;
    // getifaddrs lists an interface once for each address, so a name can turn up several times;
    // one live entry is enough. The loop has no early return, so the list is always freed.
    for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_name == nullptr || name != a->ifa_name)
            continue;
        unsigned flags = a->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK))
            live = true;
    }
    freeifaddrs(list);
    return live;
}
#endif

}  // namespace

std::vector<std::string> defaultRouteInterfaces(std::string_view routeTable) {
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    std::vector<std::string> interfaces;
    bool header = true;
    std::size_t pos = 0;
    // With <= an empty table still gets one pass, taken as the header. After the last line pos
    // becomes size + 1, which ends the loop.
    while (pos <= routeTable.size()) {
        std::size_t end = routeTable.find('\n', pos);
        if (end == std::string_view::npos)
            end = routeTable.size();
        std::string_view line = routeTable.substr(pos, end - pos);
        pos = end + 1;
        if (header) {
            header = false;
            continue;
        }
        auto fields = splitFields(line);
        // The mask is field 7, so a shorter row, such as the empty one after a final newline,
        // cannot be a route.
        if (fields.size() < 8)
            continue;
        std::uint32_t destination = 0, flags = 0, mask = 0;
        if (!parseHex(fields[1], destination) || !parseHex(fields[3], flags) ||
            !parseHex(fields[7], mask))
            continue;
        // A default route has both destination and mask zero. Destination 00000000 with mask
        // 00000000 and flags 0003 is kept; the same destination with a non-zero mask covers only
        // part of the address space and is skipped.
        if (destination != 0 || mask != 0 || !(flags & RouteUp))
            continue;
        std::string name(fields[0]);
        bool known = false;
        for (auto& seen : interfaces)
            known = known || seen == name;
        // Several default routes may use one interface; it is listed once, at its first place in
        // the table.
        if (!known)
            interfaces.push_back(std::move(name));
    }
    return interfaces;
}

NetworkReachability checkInternetReachability() {
#if defined(__ANDROID__)
    return askConnectivityService();
#elif defined(__linux__)
    for (const auto& name : defaultRouteInterfaces(readWholeFile("/proc/net/route"))) {
        if (interfaceIsLive(name))
            return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
#endif
    return NetworkReachability::NotReachable;
}

}  // namespace platform
