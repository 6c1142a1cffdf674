#pragma once
#include <string>

namespace pomtik::test {

// A book page in the kit's style, written as a JPEG: flat sky over flat
// grass, and where the story happens, a crowd of outlined figures between
// two heights (shares of the picture's height from its top; none when they
// are equal).
void writeDrawnPage(const std::string& path, float from, float to);

}  // namespace pomtik::test
