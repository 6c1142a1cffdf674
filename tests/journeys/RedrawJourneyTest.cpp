// The home scene moves all the time (bees, clouds, sparkles, the ant), and
// each frame only its changed areas are drawn again. After a while of that,
// the screen must hold exactly what drawing the same frame whole puts there,
// offscreen and in a window.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "journeys/AppRun.h"

namespace pomtik::test {
namespace {

std::vector<uint32_t> pixelsOf(const std::string& png, int& w, int& h) {
    std::vector<uint32_t> out;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded)
        return out;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s)
        return out;
    w = s->w, h = s->h;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            y * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return out;
}

TEST(RedrawJourney, HomeAfterItsChangedAreasEqualsTheSameFrameDrawnWhole) {
    for (bool window : {false, true}) {
        const std::string where = window ? "window" : "headless";
        TempDir data;
        const std::string drawn = artefactPath("home_changed_areas_" + where + ".png");
        const std::string whole = artefactPath("home_whole_" + where + ".png");
        const std::string script =
            "until-scene HomeScene 30\nwait 20\nscreenshot " + drawn + " " + whole + "\nquit\n";
        AppRun run = window
                         ? runAppInWindow(script, data.str())
                         : runApp(script, {"--size", "1280x800", "--draw-every-frame"}, data.str());
        if (window && run.status == -1) {
            GTEST_SKIP() << "no xvfb-run for the window";
        }
        ASSERT_EQ(run.status, 0) << where << run.output;
        int w = 0, h = 0, ww = 0, wh = 0;
        auto a = pixelsOf(drawn, w, h), b = pixelsOf(whole, ww, wh);
        ASSERT_FALSE(a.empty()) << where;
        ASSERT_EQ(w, ww);
        ASSERT_EQ(h, wh);
        size_t differ = 0;
        for (size_t i = 0; i < a.size(); ++i)
            differ += a[i] != b[i];
        EXPECT_EQ(differ, 0u) << where << ": pixels unlike the frame drawn whole";
    }
}

}  // namespace
}  // namespace pomtik::test
