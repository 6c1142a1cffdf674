#include "platform/render/RenderPass.h"

#include <algorithm>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Drawable.h"
#include "platform/render/Renderer.h"

namespace platform {
namespace {

struct Gathered {
    std::vector<Drawable*> world;
    std::vector<CanvasBase*> canvases;
};

// Tree order is kept by gathering depth-first and sorting stably.
void gather(Object* o, Gathered& out) {
    if (!o->activeSelf() || o->destroyed())
        return;
    unsigned mine = o->componentTraits();
    if (mine & Component::kCanvas) {
        for (size_t i = 0; i < o->componentCount(); ++i) {
            Component* c = o->component(i);
            if ((c->traits() & Component::kCanvas) && c->enabled) {
                out.canvases.push_back(static_cast<CanvasBase*>(c));
                return;  // the canvas draws everything below it
            }
        }
    }
    if (mine & Component::kDrawable) {
        for (size_t i = 0; i < o->componentCount(); ++i) {
            Component* c = o->component(i);
            if ((c->traits() & Component::kDrawable) && c->enabled)
                out.world.push_back(static_cast<Drawable*>(c));
        }
    }
    if (!(o->subtreeTraits() & (Component::kDrawable | Component::kCanvas)))
        return;
    for (auto& ch : o->children())
        gather(ch.get(), out);
}

}  // namespace

void RenderPass::drawFrame() {
    auto& renderer = Renderer::instance();
    if (!renderer.isOpen())
        return;
    Camera* camera = Camera::main();
    renderer.clear(camera ? camera->background : Color::hex(0x000000));

    Gathered g;
    auto& scenes = SceneManager::instance();
    gather(scenes.sceneRoot(), g);
    gather(scenes.persistentRoot(), g);

    if (camera) {
        std::stable_sort(g.world.begin(), g.world.end(), [](const Drawable* a, const Drawable* b) {
            if (a->sortingLayer != b->sortingLayer)
                return a->sortingLayer < b->sortingLayer;
            return a->sortingOrder < b->sortingOrder;
        });
        for (Drawable* d : g.world)
            d->draw(*camera);
    }
    std::stable_sort(
        g.canvases.begin(), g.canvases.end(),
        [](const CanvasBase* a, const CanvasBase* b) { return a->sortingOrder < b->sortingOrder; });
    for (CanvasBase* c : g.canvases)
        c->drawCanvas();
}

}  // namespace platform
