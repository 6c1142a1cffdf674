#pragma once
#include <functional>

namespace platform {

class Object;

// Makes the pictures of every sprite and interface image below `root`,
// active or not, off the main thread at the size they will be drawn; `ready`
// runs on the main thread once all are in place. Scene loads wait for it (it
// is the scene manager's preloader in the app), and objects that show later,
// such as an overlay, can be prepared when they are made.
void preloadArt(Object& root, std::function<void()> ready);

}  // namespace platform
