/*
 * Holds the server address of the current run, which starts as the build's and can be replaced,
 * and rewrites download addresses from the one to the other.
 */
#include "shell/ContentHost.h"

#include <utility>

#include "platform/core/Services.h"

namespace pomtik {

namespace {

std::string& runAddress() {
    static std::string address = ContentHost::buildAddress();
    return address;
}
// A reset puts the build's address back, so one given to `setAddress` does not outlast it.
const platform::ResetStep buildAddress([] { runAddress() = ContentHost::buildAddress(); });

// What `rebase` appends brings its own slash, so both addresses must end without one: "host//"
// becomes "host".
std::string withoutTrailingSlash(std::string s) {
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}

}  // namespace

const std::string& ContentHost::buildAddress() {
    static const std::string address = withoutTrailingSlash(POMTIK_CONTENT_HOST);
    return address;
}

const std::string& ContentHost::address() {
    return runAddress();
}

void ContentHost::setAddress(std::string address) {
    runAddress() = withoutTrailingSlash(std::move(address));
}

std::string ContentHost::rebase(const std::string& url) {
    const std::string& from = buildAddress();
    if (url.compare(0, from.size(), from) != 0)
        return url;
    // Only a whole host matches: the build's address followed by a path or nothing.
    if (url.size() > from.size() && url[from.size()] != '/')
        return url;
    return address() + url.substr(from.size());
}

}  // namespace pomtik
