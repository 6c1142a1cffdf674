#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Texture.h"

namespace platform {

// One call that puts pixels on the renderer, with everything its pixels
// depend on, so two equal commands drawn over equal pixels leave equal
// pixels behind.
struct DrawCommand {
    enum class Kind : uint8_t { Clear, Fill, Copy, CopyEx };
    Kind kind = Kind::Fill;
    bool clipped = false;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;  // the texture's, or the fill's
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    SDL_Rect clip{};
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    uint64_t content = 0;  // the texture's content id

    // For drawing the command within its own frame; not part of its identity.
    const Texture* texture = nullptr;
    std::shared_ptr<const Texture> keep;  // holds the texture until then
    // A YUV picture whose pixels are made when the command is drawn: the
    // planes of this command's own frame.
    std::shared_ptr<const YuvPlanes> planes;
    SDL_Rect bounds{};  // every pixel the command may touch, or more

    bool sameAs(const DrawCommand& o) const;
    // Draws it; the clip rectangle is the caller's.
    void run(SDL_Renderer* r) const;
    // Whether drawing it under a clip rectangle puts down, inside the clip,
    // exactly the pixels it puts down unclipped. A GPU's scissor always does;
    // SDL's software renderer scales or turns a clipped picture from another
    // starting point, so there only fills and pictures at their own size do.
    bool landsAlikeClipped(bool scissor) const;
};

// The commands of one frame, in drawing order.
class DrawList {
  public:
    // While a list records, Draw calls add to it instead of drawing.
    static DrawList* recording();
    void beginRecording(int screenWidth, int screenHeight);
    void endRecording();

    void add(DrawCommand c);
    // The clip rectangle for the commands added after it (null: none).
    void setClip(const SDL_Rect* clip);

    const std::vector<DrawCommand>& commands() const { return commands_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The area that differs between what `before` drew and what this list
    // draws over it, as one rectangle (empty when they draw the same).
    SDL_Rect changedSince(const DrawList& before) const;
    // The same area as at most `most` rectangles that overlap none of the
    // others, so that things changing far apart are not drawn again with
    // everything between them.
    void changedAreas(const DrawList& before, size_t most, std::vector<SDL_Rect>& out) const;

    // Which commands to draw again, and how.
    struct Replay {
        // Only those that touch the area (null: all).
        const SDL_Rect* area = nullptr;
        // Every command that lands alike clipped is clipped to the area; the
        // others are drawn whole, and only the area of what they draw is the
        // frame's.
        bool clipToArea = false;
        bool scissor = false;            // the renderer's clip rectangle is a scissor
        size_t from = 0, to = SIZE_MAX;  // a stretch of the commands
    };
    // Draws the commands asked for and returns how many it drew.
    // `asRecorded` turns false when a texture changed after its draw was
    // recorded.
    int replay(SDL_Renderer* r, const Replay& which, bool* asRecorded) const;
    // Whether every command from `from` on that touches `area` lands alike
    // clipped to it.
    bool landsAlikeClipped(const SDL_Rect& area, bool scissor, size_t from = 0) const;
    // How many commands at the start are the same as those `before` began with.
    size_t sameStart(const DrawList& before) const;
    // Lets go of the textures once the frame is on screen.
    void release();

  private:
    std::vector<DrawCommand> commands_;
    int width_ = 0, height_ = 0;
    bool clipped_ = false;
    SDL_Rect clip_{};
};

}  // namespace platform
