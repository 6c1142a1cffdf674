/*
 * Walks an object tree for sprites and images, asks each to prepare its picture, and calls `ready`
 * when the last one reports back. The callbacks share one counter.
 */
#include "platform/ui/ArtPreload.h"

#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

namespace platform {

namespace {

void collect(Object& o, std::vector<SpriteRenderer*>& sprites, std::vector<Image*>& images) {
    if (auto* s = o.getComponent<SpriteRenderer>())
        sprites.push_back(s);
    if (auto* i = o.getComponent<Image>())
        images.push_back(i);
    for (auto& child : o.children())
        collect(*child, sprites, images);
}

}  // namespace

void preloadArt(Object& root, std::function<void()> ready) {
    std::vector<SpriteRenderer*> sprites;
    std::vector<Image*> images;
    collect(root, sprites, images);
    // The camera that will draw this tree: its own, else the one on screen.
    Camera* camera = Camera::firstIn(root);
    if (!camera)
        camera = Camera::main();
    // A sprite's pixel size depends on a camera, so without one the sprites are skipped and just
    // the images are prepared.
    if (!camera)
        sprites.clear();

    // The extra one is released at the end. prepare can call back at once, and with two such
    // pictures a count of 2 would reach zero before the images were asked; it also makes an empty
    // tree call `ready`.
    auto remaining = std::make_shared<size_t>(sprites.size() + images.size() + 1);
    auto oneDone = [remaining, ready = std::move(ready)] {
        if (--*remaining == 0)
            ready();
    };
    for (SpriteRenderer* sprite : sprites)
        sprite->prepare(*camera, oneDone);
    for (Image* image : images)
        image->prepare(oneDone);
    oneDone();
}

}  // namespace platform
