#include "platform/media/PictureTimes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Pictures ten a second up to 0.2 s, then one at 1.0 s; the clip ends at 1.5 s.
platform::PictureTimes uneven() {
    return platform::PictureTimes({0, 0.1, 0.2, 1.0}, 1.5);
}

TEST(PictureTimesTest, TheNearestPictureIsTheOneWhoseStartIsClosest) {
    struct Case {
        double seconds;
        std::int64_t nearest;
    };
    const Case cases[] = {
        {-1, 0},   {0, 0},    {0.04, 0}, {0.06, 1}, {0.1, 1}, {0.2, 2},
        {0.59, 2}, {0.61, 3}, {1.0, 3},  {1.4, 3},  {9, 3},
    };
    const platform::PictureTimes times = uneven();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(times.nearest(c.seconds), c.nearest);
    }
    EXPECT_EQ(platform::PictureTimes().nearest(1), 0) << "no pictures yet";
}

}  // namespace
