#pragma once
#include <string>
#include <utility>
#include <vector>

namespace pomtik::test {

// Writes a zip archive with libzip: names ending in '/' become folder
// entries, the others files holding their text, deflated unless
// `compress` is false. Fails the test when the archive cannot be written.
void makeZip(const std::string& path,
             const std::vector<std::pair<std::string, std::string>>& entries, bool compress = true);

}  // namespace pomtik::test
