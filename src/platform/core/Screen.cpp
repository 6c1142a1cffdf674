#include "platform/core/Screen.h"

namespace platform {
namespace {
int gWidth = 1280;
int gHeight = 800;
Screen::Insets gSafeInsets{};
}  // namespace

int Screen::width() {
    return gWidth;
}
int Screen::height() {
    return gHeight;
}
void Screen::setSize(int w, int h) {
    gWidth = w;
    gHeight = h;
}
Screen::Insets Screen::safeInsets() {
    return gSafeInsets;
}
void Screen::setSafeInsets(Insets insets) {
    gSafeInsets = insets;
}
}  // namespace platform
