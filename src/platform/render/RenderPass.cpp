#include "platform/render/RenderPass.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Drawable.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Renderer.h"

namespace platform {
namespace {

// A world drawable with the keys it is ordered by, as gathered this frame.
struct WorldDraw {
    Drawable* drawable;
    int layer;
    int order;
    bool operator==(const WorldDraw&) const = default;
};

// Kept from frame to frame, so a frame allocates nothing to gather and sort,
// and a scene whose drawables and their order did not change is not sorted
// again.
struct Gathered {
    std::vector<WorldDraw> world;
    std::vector<CanvasBase*> canvases;
    std::vector<WorldDraw> lastWorld;
    std::vector<uint32_t> ranks;
    std::vector<Drawable*> sorted;
};

Gathered& gathered() {
    static Gathered g;
    return g;
}

// Tree order is kept by gathering depth-first and ordering ties by it.
void gather(Object* o, Gathered& out) {
    if (!o->activeSelf() || o->destroyed())
        return;
    unsigned mine = o->componentTraits();
    if (mine & Component::kCanvas) {
        for (size_t i = 0; i < o->componentCount(); ++i) {
            if (!(o->componentTraitsAt(i) & Component::kCanvas))
                continue;
            Component* c = o->component(i);
            if (c->enabled) {
                out.canvases.push_back(static_cast<CanvasBase*>(c));
                return;  // the canvas draws everything below it
            }
        }
    }
    if (mine & Component::kDrawable) {
        for (size_t i = 0; i < o->componentCount(); ++i) {
            if (!(o->componentTraitsAt(i) & Component::kDrawable))
                continue;
            Component* c = o->component(i);
            if (c->enabled) {
                auto* d = static_cast<Drawable*>(c);
                out.world.push_back({d, d->sortingLayer, d->sortingOrder});
            }
        }
    }
    if (!(o->subtreeTraits() & (Component::kDrawable | Component::kCanvas)))
        return;
    for (auto& ch : o->children())
        gather(ch.get(), out);
}

// By sorting layer, then order in layer, then tree order.
const std::vector<Drawable*>& sortedWorld(Gathered& g) {
    if (g.world == g.lastWorld)
        return g.sorted;
    g.ranks.resize(g.world.size());
    for (uint32_t i = 0; i < g.ranks.size(); ++i)
        g.ranks[i] = i;
    const auto& world = g.world;
    std::sort(g.ranks.begin(), g.ranks.end(), [&world](uint32_t a, uint32_t b) {
        const WorldDraw &x = world[a], &y = world[b];
        if (x.layer != y.layer)
            return x.layer < y.layer;
        if (x.order != y.order)
            return x.order < y.order;
        return a < b;
    });
    g.sorted.clear();
    for (uint32_t i : g.ranks)
        g.sorted.push_back(world[i].drawable);
    g.lastWorld = g.world;
    return g.sorted;
}

void record() {
    Camera* camera = Camera::main();
    Draw::clear(camera ? camera->background : Color::hex(0x000000));

    Gathered& g = gathered();
    g.world.clear();
    g.canvases.clear();
    auto& scenes = SceneManager::instance();
    gather(scenes.sceneRoot(), g);
    gather(scenes.persistentRoot(), g);

    if (camera) {
        camera->holdView();
        for (Drawable* d : sortedWorld(g))
            d->draw(*camera);
        camera->releaseView();
    }
    // Few canvases: a stable insertion sort, with nothing to allocate.
    auto& canvases = g.canvases;
    for (size_t i = 1; i < canvases.size(); ++i)
        for (size_t j = i; j > 0 && canvases[j - 1]->sortingOrder > canvases[j]->sortingOrder; --j)
            std::swap(canvases[j - 1], canvases[j]);
    for (CanvasBase* c : canvases)
        c->drawCanvas();
}

// The screen as the last frame left it.
struct Kept {
    DrawList last;
    bool valid = false;
    unsigned generation = 0;
    // Changed areas that some command would not draw alike clipped are drawn
    // here first, those commands unclipped, and then copied.
    SDL_Texture* scratch = nullptr;
    int scratchW = 0, scratchH = 0;
    // What the first `underCount` commands of the last frames, the same in
    // each, drew over the whole screen: a changed area starts from a copy of
    // it instead of drawing them again. Mostly the background, which would
    // otherwise be blended again under everything that moves over it.
    SDL_Texture* under = nullptr;
    int underW = 0, underH = 0;
    size_t underCount = 0;
    // While there is none: frames since, and the fewest commands at their
    // start that stayed the same in any of them.
    int framesWithoutUnder = 0;
    size_t steadyStart = SIZE_MAX;
    std::vector<SDL_Rect> areas;
    RenderPass::Redraw redraw;
    bool everyFrameWhole = false;
    // The newest frame, recorded but not drawn.
    DrawList held;
    bool holding = false;
};

// Each changed area is a walk over the frame's commands and a rectangle for
// the display; beyond a few, nearby areas are drawn as one.
constexpr size_t kMostAreas = 8;
// Frames whose start stays the same before it is drawn once to start from:
// a start that keeps changing would be drawn whole for nothing.
constexpr int kFramesBeforeUnder = 3;

Kept& kept() {
    static Kept k;
    return k;
}

std::function<void(const DrawList&)>& frameObserver() {
    static std::function<void(const DrawList&)> observer;
    return observer;
}

SDL_Texture* targetFor(SDL_Renderer* r, SDL_Texture*& t, int& tw, int& th, int w, int h) {
    if (t && tw == w && th == h)
        return t;
    if (t)
        SDL_DestroyTexture(t);
    t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    tw = w;
    th = h;
    if (t)
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    return t;
}

void dropUnder() {
    Kept& k = kept();
    k.underCount = 0;
    k.framesWithoutUnder = 0;
    k.steadyStart = SIZE_MAX;
}

// Keeps what the frame's first commands draw, once they have stayed the same
// for a few frames.
void keepUnder(const DrawList& list, size_t sameStart) {
    Kept& k = kept();
    if (k.underCount > sameStart)
        dropUnder();
    if (k.underCount > 0)
        return;
    k.steadyStart = std::min(k.steadyStart, sameStart);
    if (++k.framesWithoutUnder < kFramesBeforeUnder || k.steadyStart < 2)
        return;
    auto& renderer = Renderer::instance();
    SDL_Renderer* r = renderer.sdl();
    SDL_Texture* under = targetFor(r, k.under, k.underW, k.underH, list.width(), list.height());
    if (!under || SDL_SetRenderTarget(r, under) != 0)
        return;
    bool asRecorded = true;
    DrawList::Replay which;
    which.to = k.steadyStart;
    list.replay(r, which, &asRecorded);
    SDL_SetRenderTarget(r, renderer.screenTarget());
    if (asRecorded)
        k.underCount = k.steadyStart;
}

// Draws the list again inside `areas` of the screen: straight onto it,
// each command clipped to each area it touches, when all of them land alike
// clipped; otherwise by way of the scratch texture, where those that do not
// are drawn whole, once, and the areas are then copied from it.
bool redrawAreas(const DrawList& list, const std::vector<SDL_Rect>& areas, bool* asRecorded) {
    auto& renderer = Renderer::instance();
    SDL_Renderer* r = renderer.sdl();
    Kept& k = kept();
    const bool scissors = renderer.scissors();
    const size_t from = k.underCount;
    const bool alike = std::all_of(areas.begin(), areas.end(), [&](const SDL_Rect& a) {
        return list.landsAlikeClipped(a, scissors, from);
    });
    SDL_Texture* scratch = nullptr;
    if (!alike) {
        scratch = targetFor(r, k.scratch, k.scratchW, k.scratchH, list.width(), list.height());
        if (!scratch || SDL_SetRenderTarget(r, scratch) != 0)
            return false;
    }
    if (from > 0) {
        SDL_RenderSetClipRect(r, nullptr);
        for (const SDL_Rect& a : areas)
            SDL_RenderCopy(r, k.under, &a, &a);
    }
    DrawList::Replay which;
    which.clipToArea = true;
    which.scissor = scissors;
    const auto& commands = list.commands();
    for (size_t i = from; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        const bool clips = c.landsAlikeClipped(scissors);
        which.from = i;
        which.to = i + 1;
        for (const SDL_Rect& a : areas) {
            if (!SDL_HasIntersection(&c.bounds, &a))
                continue;
            which.area = &a;
            k.redraw.drawn += list.replay(r, which, asRecorded);
            if (!clips)
                break;  // drawn whole, for every area at once
        }
    }
    if (scratch) {
        SDL_SetRenderTarget(r, renderer.screenTarget());
        SDL_RenderSetClipRect(r, nullptr);
        for (const SDL_Rect& a : areas)
            SDL_RenderCopy(r, scratch, &a, &a);
    }
    return true;
}

// Whether drawing the changed areas costs fewer pixels than drawing the
// frame whole. A command that lands alike clipped costs the part of each area
// it covers; one that does not is drawn whole once, whatever areas it touches.
bool worthAreas(const DrawList& list, const std::vector<SDL_Rect>& areas) {
    const bool scissors = Renderer::instance().scissors();
    const size_t from = kept().underCount;
    long whole = 0, inAreas = 0;
    const auto& commands = list.commands();
    for (size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        const long all = static_cast<long>(c.bounds.w) * c.bounds.h;
        whole += all;
        if (i < from)
            continue;
        const bool alike = c.landsAlikeClipped(scissors);
        for (const SDL_Rect& a : areas) {
            SDL_Rect part;
            if (!SDL_IntersectRect(&c.bounds, &a, &part))
                continue;
            if (!alike) {
                inAreas += all;
                break;
            }
            inAreas += static_cast<long>(part.w) * part.h;
        }
    }
    return inAreas < whole;
}

// Puts the recorded frame on screen: all of it, what changed, or nothing
// when nothing did, and tells the renderer what to present.
void show(DrawList& list) {
    auto& renderer = Renderer::instance();
    SDL_Renderer* r = renderer.sdl();
    Kept& k = kept();
    if (k.generation != renderer.generation()) {
        k.valid = false;
        // They went with the renderer.
        k.scratch = nullptr;
        k.under = nullptr;
        dropUnder();
        k.generation = renderer.generation();
    }
    RenderPass::Redraw& redraw = k.redraw;
    redraw = {};
    redraw.recorded = static_cast<int>(list.commands().size());
    const int w = list.width(), h = list.height();
    bool asRecorded = true;
    bool whole = true;
    const bool comparable = k.valid && k.last.width() == w && k.last.height() == h &&
                            !list.commands().empty() &&
                            list.commands()[0].kind == DrawCommand::Kind::Clear;
    if (!comparable)
        dropUnder();
    if (comparable && !k.everyFrameWhole) {
        list.changedAreas(k.last, kMostAreas, k.areas);
        long pixels = 0;
        for (const SDL_Rect& a : k.areas)
            pixels += static_cast<long>(a.w) * a.h;
        const size_t sameStart = list.sameStart(k.last);
        if (k.areas.empty()) {
            whole = false;
        } else if (!renderer.keepsPixels() || pixels >= static_cast<long>(w) * h) {
            if (k.underCount > sameStart)
                dropUnder();
        } else {
            keepUnder(list, sameStart);
            if (worthAreas(list, k.areas) && redrawAreas(list, k.areas, &asRecorded)) {
                whole = false;
                SDL_Rect bounds{};
                for (const SDL_Rect& a : k.areas)
                    SDL_UnionRect(&bounds, &a, &bounds);
                redraw.areas = static_cast<int>(k.areas.size());
                redraw.x = bounds.x, redraw.y = bounds.y, redraw.w = bounds.w, redraw.h = bounds.h;
                renderer.changed(k.areas);
            }
        }
    }
    if (whole) {
        redraw = {};
        redraw.recorded = static_cast<int>(list.commands().size());
        redraw.drawn = list.replay(r, {}, &asRecorded);
        redraw.whole = true;
        redraw.areas = 1;
        redraw.w = w, redraw.h = h;
        renderer.changedWhole();
    }
    list.release();
    k.valid = asRecorded;
    std::swap(k.last, list);
}

}  // namespace

void RenderPass::drawHeldFrame() {
    Kept& k = kept();
    if (!k.holding)
        return;
    k.holding = false;
    if (Renderer::instance().isOpen())
        show(k.held);
    k.held.release();
}

void RenderPass::dropHeldFrame() {
    Kept& k = kept();
    k.holding = false;
    k.held.release();
}

void RenderPass::forgetScreen() {
    kept().valid = false;
}

void RenderPass::drawEveryFrameWhole(bool whole) {
    kept().everyFrameWhole = whole;
}

const RenderPass::Redraw& RenderPass::lastRedraw() {
    return kept().redraw;
}

void RenderPass::observeFrames(std::function<void(const DrawList&)> observer) {
    frameObserver() = std::move(observer);
}

void RenderPass::drawFrame() {
    auto& renderer = Renderer::instance();
    if (!renderer.isOpen())
        return;
    static DrawList list;
    list.beginRecording(renderer.width(), renderer.height());
    record();
    list.endRecording();
    if (auto& observer = frameObserver())
        observer(list);
    // A frame held before is never drawn: its pixels can no longer be asked for.
    dropHeldFrame();
    Kept& k = kept();
    if (renderer.backend()->holdsFrame(list)) {
        std::swap(k.held, list);
        k.holding = true;
        k.redraw = {};
        k.redraw.recorded = static_cast<int>(k.held.commands().size());
        k.redraw.held = true;
        return;
    }
    show(list);
}

}  // namespace platform
