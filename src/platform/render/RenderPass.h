#pragma once

namespace platform {

// Draws one frame of the active scene and the surviving objects: the main
// camera's background, world drawables by sorting layer and order, then the
// canvases by their sorting order.
class RenderPass {
  public:
    static void drawFrame();
};

}  // namespace platform
