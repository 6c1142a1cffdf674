#pragma once
#include <functional>

namespace platform {

class DrawList;

// Draws one frame of the active scene and the surviving objects: the main
// camera's background, world drawables by sorting layer and order, then the
// canvases by their sorting order.
//
// The frame is first recorded as a draw list. Where the screen keeps its
// pixels between frames (Renderer::Backing), only the areas where this
// frame's list differs from the last one are drawn again, and only they are
// presented; a frame whose list is the same as the last one draws and
// presents nothing at all, whatever the backing.
//
// The offscreen renderer stands in for a device's GPU, which turns a video
// picture's YUV planes into colour as it draws. Doing that on the CPU for
// every picture would cost the main thread far more than a device pays, so
// a frame that shows a picture still in planes (Texture::planes) is held as
// recorded and drawn only when its pixels are asked for: a pixel read, a
// screenshot, a drawing outside a frame. A later frame takes its place.
class RenderPass {
  public:
    static void drawFrame();
    // Draws the frame held back, if there is one.
    static void drawHeldFrame();
    // Lets go of a held frame without drawing it (the renderer is closing).
    static void dropHeldFrame();

    // The next frame draws the whole screen: something drew on it outside a
    // frame, or it may no longer hold the last frame.
    static void forgetScreen();
    // Every frame drawn whole, changed or not (to compare with).
    static void drawEveryFrameWhole(bool whole);

    // What the last frame drew.
    struct Redraw {
        int recorded = 0;  // commands in the frame's list
        int drawn = 0;     // of them, drawn
        bool whole = false;
        bool held = false;               // held back until its pixels are asked for
        int areas = 0;                   // rectangles drawn again
        int x = 0, y = 0, w = 0, h = 0;  // the area around them
    };
    static const Redraw& lastRedraw();

    // Called with every frame's list once it is recorded, before it is drawn,
    // its textures still held (a benchmark replays frames with bare SDL
    // calls); empty to stop.
    static void observeFrames(std::function<void(const DrawList&)> observer);
};

}  // namespace platform
