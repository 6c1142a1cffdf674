#pragma once
#include <cstdint>

namespace platform {

// The process-wide random source (`--seed` makes runs repeatable).
class Random {
  public:
    static void seed(uint64_t s);
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A real in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
};

}  // namespace platform
