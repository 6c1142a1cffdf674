#pragma once
// Where the reader's highlight is in a screenshot: the word being read is
// drawn in the highlight's brick red inside the subtitle band.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace pomtik::test {

struct LitBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int pixels = 0;
    bool same(const LitBox& o) const {
        return std::abs(left - o.left) <= 3 && std::abs(top - o.top) <= 3 &&
               std::abs(right - o.right) <= 3 && std::abs(bottom - o.bottom) <= 3;
    }
    // Further on in reading order: a later line, or further right on the same one.
    bool after(const LitBox& o) const {
        return top > o.bottom || (top <= o.bottom && left > o.right);
    }
};

// The highlight's pixels inside `area` (a dump's rect of the band), within
// its rim, where the lines are.
inline LitBox litPixels(const std::string& png, const nlohmann::json& area) {
    LitBox box;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded)
        return box;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s)
        return box;
    const int x0 = static_cast<int>(area[0].get<double>()) + 24;
    const int y0 = static_cast<int>(area[1].get<double>()) + 24;
    const int x1 = x0 + static_cast<int>(area[2].get<double>()) - 48;
    const int y1 = y0 + static_cast<int>(area[3].get<double>()) - 48;
    for (int y = std::max(0, y0); y < std::min(s->h, y1); ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x) {
            const Uint8* p = row + x * 4;
            if (std::abs(p[0] - 0xB8) < 40 && std::abs(p[1] - 0x36) < 40 && p[2] < 50) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.pixels;
            }
        }
    }
    SDL_FreeSurface(s);
    return box;
}

}  // namespace pomtik::test
