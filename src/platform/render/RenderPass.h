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
// A frame the renderer's back end holds (RenderBackend::holdsFrame: the
// offscreen one holds a frame that shows a picture still in planes, or every
// frame when it rasterises only when read) is kept as recorded and drawn only
// when its pixels are asked for: a pixel read, a screenshot, a drawing
// outside a frame. A later frame takes its place. Drawn then, it draws what
// changed since the last frame drawn, as any frame does.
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
