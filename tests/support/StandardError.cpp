/*
 * Points the standard error descriptor at a temporary file and later back, so writes that bypass
 * stdio are caught too.
 */
#include "support/StandardError.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pomtik::test {

StandardError::StandardError() {
    std::string pattern = "/tmp/pomtik-stderr-XXXXXX";
    const int file = mkstemp(pattern.data());
    if (file < 0)
        return;
    path_ = pattern;
    // Text still buffered belongs to the old destination, so it is flushed before the descriptor
    // moves.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(file, STDERR_FILENO);
    close(file);
}

StandardError::~StandardError() {
    if (saved_ >= 0) {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    if (!path_.empty())
        unlink(path_.c_str());
}

std::string StandardError::text() const {
    std::fflush(stderr);
    std::ifstream in(path_);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace pomtik::test
