#pragma once
#include <string>

namespace pomtik {

// The address of the server that episode and book bundles come from. The
// build names it (and writes it into the packaged catalog); a run may be
// pointed at another server, as the tests do with one on a free port. Every
// download address that starts with the build's address is moved onto the
// run's.
class ContentHost {
  public:
    static const std::string& buildAddress();
    static const std::string& address();
    static void setAddress(std::string address);
    // `url` on the run's server when it names the build's.
    static std::string rebase(const std::string& url);
};

}  // namespace pomtik
