#include "support/DiskLimit.h"

#include <csignal>

namespace pomtik::test {

DiskLimit::DiskLimit(std::uint64_t bytes) {
    // The signal would end the process; the failing write is what is wanted.
    signalBefore_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &before_);
    rlimit limit = before_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

DiskLimit::~DiskLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, signalBefore_);
}

}  // namespace pomtik::test
