/*
 * Draws integers and reals from one shared 64-bit Mersenne Twister, seeded from the random device
 * until seed() restarts it on a repeatable sequence.
 */
#include "platform/core/Random.h"

#include <random>

namespace platform {
namespace {

std::mt19937_64& generator() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}

}  // namespace

void Random::seed(uint64_t s) {
    generator().seed(s);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // Both bounds of the distribution are inclusive, hence the minus one.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(generator());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive)
        return minInclusive;
    // Map 53 random bits onto the closed interval so both ends can come up.
    constexpr uint64_t kSteps = (uint64_t{1} << 53) - 1;
    // The shift leaves 0 to 2^53 - 1, so t runs from exactly 0 to exactly 1.
    double t = static_cast<double>(generator()() >> 11) / static_cast<double>(kSteps);
    return static_cast<float>(minInclusive + (maxInclusive - minInclusive) * t);
}

}  // namespace platform
