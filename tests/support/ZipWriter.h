#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace pomtik::test {

// Writes a zip archive with libzip: names ending in '/' become folder
// entries, the others files holding their text, deflated unless
// `compress` is false. Fails the test when the archive cannot be written.
void makeZip(const std::string& path,
             const std::vector<std::pair<std::string, std::string>>& entries, bool compress = true);

// Bytes that do not compress, so offsets in an archive are offsets in its
// entries; the same seed gives the same bytes.
std::string noise(std::size_t size, unsigned seed = 1);

}  // namespace pomtik::test
