/*
 * Takes the frame's pointer changes from Input and sends them to handler components as enter,
 * exit, down, up, click and drag calls. process() keeps one Pointer per finger id and routes each
 * change to pointerDown, pointerMove or pointerUp, which find the object under the point with
 * raycast() and the nearest willing handler among it and its parents. What was pressed and what
 * may be dragged is fixed at the down and remembered until the up, so later events reach those
 * objects even when the pointer has left them.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "platform/core/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace platform {
namespace {

// Calls `call` on every enabled handler component of I on `o`.
template <class I, class Call>
bool executeOn(Object* o, Call&& call) {
    // A null object is allowed, so callers can pass what handlerOf() or a Ref gave them unchecked.
    // The object's traits are tested first to spare most objects the walk over their components.
    if (!o || !(o->componentTraits() & Component::kPointerTarget) || !o->activeInHierarchy())
        return false;
    bool handled = false;
    for (size_t i = 0; i < o->componentCount(); ++i) {
        Component* c = o->component(i);
        if (!(c->traits() & Component::kPointerTarget) || !c->enabled)
            continue;
        if (auto* h = dynamic_cast<I*>(c)) {
            handled = true;
            call(*h);
        }
    }
    return handled;
}

template <class I>
bool handles(const Object& o) {
    if (!(o.componentTraits() & Component::kPointerTarget))
        return false;
    for (size_t i = 0; i < o.componentCount(); ++i) {
        Component* c = o.component(i);
        if ((c->traits() & Component::kPointerTarget) && c->enabled && dynamic_cast<I*>(c))
            return true;
    }
    return false;
}

// The nearest object from `start` up through its parents that handles I.
template <class I>
Object* handlerOf(Object* start) {
    for (Object* o = start; o; o = o->parent())
        if (handles<I>(*o))
            return o;
    return nullptr;
}

// Leaf first, root last; updateHover() relies on the front being the object hit. A null leaf gives
// an empty chain.
std::vector<Ref<Object>> chainOf(Object* leaf) {
    std::vector<Ref<Object>> chain;
    for (Object* o = leaf; o; o = o->parent())
        chain.emplace_back(o);
    return chain;
}

bool contains(const std::vector<Ref<Object>>& chain, const Ref<Object>& o) {
    return std::find(chain.begin(), chain.end(), o) != chain.end();
}

const ResetStep noPointers([] { EventSystem::instance().reset(); });

}  // namespace

EventSystem& EventSystem::instance() {
    return singleton<EventSystem>();
}

void EventSystem::reset() {
    // Pointers are dropped silently: nothing pressed, dragged or hovered gets an up, end or exit
    // call.
    pointers_.clear();
    selected_.reset();
}

float EventSystem::dragThresholdPixels() const {
    int shorter = std::min(Screen::width(), Screen::height());
    // With the default of 10, a 1600x1200 screen gives 10 * 1200 / 800 = 15 pixels. An unknown
    // screen size leaves the threshold unscaled, and it never falls below one pixel.
    return std::max(1.0f, dragThreshold * (shorter > 0 ? shorter / 800.0f : 1.0f));
}

Object* EventSystem::raycast(Vec2 p) const {
    if (Object* o = raycastInterface(p))
        return o;
    return raycastWorld(p);
}

Object* EventSystem::raycastInterface(Vec2 p) const {
    std::vector<Canvas*> canvases = Canvas::activeCanvases();
    std::vector<PlacedGraphic> placed;
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        placed.clear();
        (*c)->collect(placed, true);
        for (auto g = placed.rbegin(); g != placed.rend(); ++g) {
            // An element that is no raycast target, or is masked away at this point, lets the
            // pointer through to whatever lies beneath.
            if (!g->graphic->raycastTarget || !g->screenRect.contains(p))
                continue;
            if (g->clip && !g->clip->contains(p))
                continue;
            // The element need not handle anything itself: it still blocks what is behind it, and
            // handlers are looked for up its parents.
            return &g->graphic->object();
        }
    }
    return nullptr;
}

void EventSystem::process() {
    // A handler may feed input itself (tests do); work on this frame's copy.
    std::vector<PointerEvent> events = Input::pointerEvents();
    for (const PointerEvent& e : events) {
        Pointer& p = pointers_[e.fingerId];
        p.data.pointerId = e.fingerId;
        switch (e.type) {
            case PointerEvent::Down:
                if (p.down)
                    pointerUp(p, p.data.position, true);  // its release never came
                pointerDown(p, e.position);
                break;
            case PointerEvent::Move:
                pointerMove(p, e.position);
                break;
            case PointerEvent::Up:
                // The mouse keeps pointing at things after a release; a finger
                // leaves the screen.
                pointerUp(p, e.position, e.fingerId == 0);
                // pointerUp() has sent the exits by now, so the finger's state can go; the next
                // finger to get this id starts afresh.
                if (e.fingerId != 0)
                    pointers_.erase(e.fingerId);
                break;
        }
    }
}

void EventSystem::pointerDown(Pointer& p, Vec2 position) {
    p.data.delta = position - p.data.position;
    p.data.position = position;
    p.data.pressPosition = position;
    p.data.useDragThreshold = true;
    p.data.dragging = false;
    p.down = true;
    p.eligibleForClick = true;

    Object* hit = raycast(position);
    // Hover is updated before the press, so a finger's enter calls come before its down call.
    updateHover(p, hit);
    select(hit);

    // The nearest down handler takes the press, even when a click handler sits closer to the hit.
    // Only when there is none does a click handler take it, without a down call.
    Object* press = handlerOf<IPointerDownHandler>(hit);
    executeOn<IPointerDownHandler>(press, [&](auto& h) { h.OnPointerDown(p.data); });
    if (!press)
        press = handlerOf<IPointerClickHandler>(hit);
    p.press = press;

    Object* drag = handlerOf<IDragHandler>(hit);
    // Found separately from the press, so a button inside a scrolling parent can be pressed while
    // the parent waits for a drag.
    p.drag = drag;
    executeOn<IInitializePotentialDragHandler>(
        drag, [&](auto& h) { h.OnInitializePotentialDrag(p.data); });
}

void EventSystem::pointerMove(Pointer& p, Vec2 position) {
    p.data.delta = position - p.data.position;
    p.data.position = position;
    if (!p.down) {
        // Only the mouse hovers without being pressed.
        if (p.data.pointerId == 0)
            updateHover(p, raycast(position));
        return;
    }
    updateHover(p, raycast(position));

    bool beyond = (position - p.data.pressPosition).length() >= dragThresholdPixels();
    // Once lost, the click stays lost, even if the pointer comes back to where it went down.
    if (beyond)
        p.eligibleForClick = false;
    Object* drag = p.drag.get();
    if (drag && !p.data.dragging && (beyond || !p.data.useDragThreshold)) {
        p.data.dragging = true;
        executeOn<IBeginDragHandler>(drag, [&](auto& h) { h.OnBeginDrag(p.data); });
    }
    if (p.data.dragging && drag) {
        // The drag took the pointer over: whatever was pressed lets go.
        if (Object* press = p.press.get(); press && press != drag) {
            // An object that is both pressed and dragged keeps its press until the release.
            // Otherwise the press is cleared after this call, so pointerUp() sends no second up
            // and no click.
            executeOn<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(p.data); });
            p.press.reset();
        }
        executeOn<IDragHandler>(drag, [&](auto& h) { h.OnDrag(p.data); });
    }
}

void EventSystem::pointerUp(Pointer& p, Vec2 position, bool keepsHovering) {
    p.data.delta = position - p.data.position;
    p.data.position = position;
    if (!p.down) {
        if (keepsHovering)
            updateHover(p, raycast(position));
        return;
    }
    Object* hit = raycast(position);
    Object* press = p.press.get();
    executeOn<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(p.data); });
    // The release must lead to the same click handler as the press, though not to the same
    // element: pressing a button's label and releasing on its icon still clicks.
    if (press && p.eligibleForClick && press == handlerOf<IPointerClickHandler>(hit))
        executeOn<IPointerClickHandler>(press, [&](auto& h) { h.OnPointerClick(p.data); });
    if (p.data.dragging)
        executeOn<IEndDragHandler>(p.drag.get(), [&](auto& h) { h.OnEndDrag(p.data); });

    // Cleared only after the handlers above have run, so they still see the dragging state in the
    // data.
    p.down = false;
    p.eligibleForClick = false;
    p.data.dragging = false;
    p.press.reset();
    p.drag.reset();
    updateHover(p, keepsHovering ? hit : nullptr);
}

void EventSystem::updateHover(Pointer& p, Object* now) {
    // The same leaf is taken to mean the same chain, so a pointer resting on one object sends
    // nothing.
    if (!p.hovered.empty() && p.hovered.front().get() == now)
        return;
    if (p.hovered.empty() && !now)
        return;
    std::vector<Ref<Object>> chain = chainOf(now);
    std::vector<Ref<Object>> old = std::move(p.hovered);
    p.hovered = chain;
    // Shared parents are left alone: going from A to B, both under P, exits A and enters B, while
    // P gets neither call. All exits come before the enters.
    for (auto& o : old)
        if (!contains(chain, o))
            executeOn<IPointerExitHandler>(o.get(), [&](auto& h) { h.OnPointerExit(p.data); });
    for (auto& o : chain)
        if (!contains(old, o))
            executeOn<IPointerEnterHandler>(o.get(), [&](auto& h) { h.OnPointerEnter(p.data); });
}

void EventSystem::select(Object* hit) {
    Selectable* s = nullptr;
    for (Object* o = hit; o && !s; o = o->parent())
        s = componentWithTrait<Selectable>(*o, ui_traits::kSelectable);
    // A disabled control cannot become selected, but pressing the one already selected keeps it.
    // Pressing a different disabled control, or none, clears the selection.
    if (s && s->enabled && s->interactable)
        selected_ = &s->object();
    else if (!s || &s->object() != selected_.get())
        selected_.reset();
}

}  // namespace platform
