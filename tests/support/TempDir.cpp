/*
 * Creates a uniquely named folder and deletes its whole tree on destruction.
 */
#include "support/TempDir.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace pomtik::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pomtik-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // Given an error code, remove_all reports a filesystem failure without throwing from the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace pomtik::test
