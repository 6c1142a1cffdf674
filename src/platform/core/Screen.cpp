#include "platform/core/Screen.h"

namespace platform {
namespace {
int gWidth = 1280;
int gHeight = 800;
int gSleepTimeout = -2;  // the system setting until the app asks otherwise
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
int Screen::sleepTimeout() {
    return gSleepTimeout;
}
void Screen::setSleepTimeout(int value) {
    gSleepTimeout = value;
}

}  // namespace platform
