/*
 * Lays out a canvas's object tree and draws it. collect walks the tree from the canvas down,
 * passing placement, alpha and clip from parent to child, and yields a flat list with parents
 * ahead of their children; drawCanvas draws that list in order, so children land on top.
 * activeCanvases finds the outermost enabled canvases and sorts them for drawing.
 */
#include "platform/ui/Canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace platform {

float Canvas::scaleFactor() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (w <= 0 || h <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1;
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending the logarithms makes doubling one side cancel halving the other. With a 1000 x 1000
    // reference, a 2000 x 500 screen and a match of 0.5, the logs 1 and -1 meet at 0 and the
    // factor is 1, where a plain average of 2 and 0.5 would give 1.25.
    float logW = std::log2(w / referenceResolution.x);
    float logH = std::log2(h / referenceResolution.y);
    return std::exp2(logW + (logH - logW) * match);
}

Vec2 Canvas::size() const {
    float s = scaleFactor();
    return {Screen::width() / s, Screen::height() / s};
}

namespace {

// Rectangles that do not overlap give one of zero size, not an empty optional, as that would mean
// "no clip" and show what should be hidden.
std::optional<Rect> intersect(const std::optional<Rect>& clip, Rect r) {
    if (clip) {
        float x0 = std::max(clip->x, r.x), y0 = std::max(clip->y, r.y);
        float x1 = std::min(clip->x + clip->w, r.x + r.w);
        float y1 = std::min(clip->y + clip->h, r.y + r.h);
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    return r;
}

// A switched-off control fades with everything on it.
float selectableFade(const Object& o) {
    float fade = 1;
    // The object's combined traits rule out most objects without a look at their components.
    if (!(o.componentTraits() & ui_traits::kSelectable))
        return fade;
    for (size_t i = 0; i < o.componentCount(); ++i) {
        if (o.componentTraitsAt(i) & ui_traits::kSelectable) {
            auto* s = static_cast<Selectable*>(o.component(i));
            if (s->enabled && !s->interactable)
                fade = std::min(fade, s->disabledAlpha);
        }
    }
    return fade;
}

void walk(const Object& o, const RectPlacement& placement, float alpha, std::optional<Rect> clip,
          std::vector<PlacedGraphic>& out) {
    // Alpha multiplies on the way down: a parent at 0.5 and a child at 0.5 draw the child at 0.25.
    alpha *= o.alpha * selectableFade(o);
    // The group must run before the loop below places the children, so that what it changes on
    // them counts in this same pass.
    if (auto* group = componentWithTrait<LayoutGroup>(o, ui_traits::kLayoutGroup);
        group && group->enabled)
        group->apply();
    Rect screen = placement.screenRect();
    // The clip narrows before this object's own graphics are listed, so a mask cuts those as well
    // as its children, and nested masks keep just their overlap.
    if (auto* mask = componentWithTrait<RectMask2D>(o, ui_traits::kRectMask); mask && mask->enabled)
        clip = intersect(clip, screen);
    if (o.componentTraits() & ui_traits::kGraphic) {
        for (size_t i = 0; i < o.componentCount(); ++i) {
            if (!(o.componentTraitsAt(i) & ui_traits::kGraphic))
                continue;
            Component* c = o.component(i);
            if (c->enabled)
                out.push_back({static_cast<Graphic*>(c),
                               screen,
                               {placement.local.w, placement.local.h},
                               placement.pixelsPerUnit,
                               alpha,
                               clip});
        }
    }
    // Children follow the object's own graphics in the list and so are drawn over them. Skipping
    // an inactive child leaves out its whole subtree.
    for (auto& ch : o.children())
        if (ch->activeSelf() && !ch->destroyed())
            walk(*ch, placement.child(*ch), alpha, clip, out);
}

}  // namespace

void Canvas::collect(std::vector<PlacedGraphic>& out, bool forHitTest) const {
    const Object& o = object();
    // Starts from the parent's alpha, because walk multiplies in the canvas object's own; starting
    // from its own world alpha would count that twice.
    float alpha = o.parent() ? o.parent()->worldAlpha() : 1;
    RectPlacement root = RectPlacement::root(this);
    root.pressFeedback = !forHitTest;
    walk(o, root, alpha, std::nullopt, out);
}

void Canvas::drawCanvas() {
    // The list's storage is kept for the next frame (and for the next canvas).
    static std::vector<PlacedGraphic> spare;
    // Taking the list out of the static means that a canvas drawn from within drawGraphic would
    // get a list of its own.
    std::vector<PlacedGraphic> placed = std::move(spare);
    placed.clear();
    collect(placed);
    bool clipping = false;
    for (auto& p : placed) {
        if (p.clip) {
            SDL_Rect c{
                static_cast<int>(std::floor(p.clip->x)), static_cast<int>(std::floor(p.clip->y)),
                static_cast<int>(std::ceil(p.clip->w)), static_cast<int>(std::ceil(p.clip->h))};
            // Fully clipped graphics are skipped without touching the clip set before, and
            // `clipping` still describes that one.
            if (c.w <= 0 || c.h <= 0)
                continue;
            Draw::setClip(&c);
            clipping = true;
        } else if (clipping) {
            Draw::setClip(nullptr);
            clipping = false;
        }
        p.graphic->drawGraphic(p);
    }
    // The clip outlives this call, so one left set would cut whatever is drawn next.
    if (clipping)
        Draw::setClip(nullptr);
    // Drops the graphic pointers, which may not outlive the frame, but keeps the capacity.
    placed.clear();
    spare = std::move(placed);
}

Canvas* Canvas::of(const Object& o) {
    // The search begins at the object itself, so a canvas's own object finds that canvas.
    for (const Object* at = &o; at; at = at->parent())
        if (at->componentTraits() & kCanvas)
            if (Canvas* c = at->getComponent<Canvas>())
                return c;
    return nullptr;
}

namespace {
void gatherCanvases(Object* o, std::vector<Canvas*>& out) {
    if (!o || !o->activeSelf() || o->destroyed())
        return;
    // A disabled canvas does not end the search: canvases below it are still gathered, each in its
    // own right.
    if (o->componentTraits() & Component::kCanvas)
        if (Canvas* c = o->getComponent<Canvas>(); c && c->enabled) {
            out.push_back(c);
            return;  // a canvas below another is drawn as part of it
        }
    // Subtrees that hold no canvas are passed over without visiting their objects.
    if (!(o->subtreeTraits() & Component::kCanvas))
        return;
    for (auto& ch : o->children())
        gatherCanvases(ch.get(), out);
}
}  // namespace

std::vector<Canvas*> Canvas::activeCanvases() {
    std::vector<Canvas*> out;
    auto& scenes = SceneManager::instance();
    gatherCanvases(scenes.sceneRoot(), out);
    gatherCanvases(scenes.persistentRoot(), out);
    // The sort must be stable: canvases of equal order keep the order they were gathered in, with
    // those under the persistent root after the scene's.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

}  // namespace platform
