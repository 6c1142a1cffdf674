#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

// The interfaces that carry a usable default route in a routing table written
// the way /proc/net/route writes it (a header line, then one tab-separated
// route a line with hexadecimal destination, flags and mask).
std::vector<std::string> defaultRouteInterfaces(std::string_view routeTable);

// What this machine can reach now: a default route through an interface that
// is up and not the loopback. It says nothing about whether a given server
// answers; a download still has to cope with failing.
NetworkReachability checkInternetReachability();

}  // namespace platform
