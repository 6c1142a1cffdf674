#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"

namespace platform {
class Object;
}

// Every view a prefab hands out is noted here with the parts it promises, so
// a test can build a scene, run it a while and ask whether a part that a
// controller was given has gone missing while its view is still on screen
// (a scene that destroys or replaces a prefab's part by mistake).
namespace pomtik::prefabs {

struct ViewPart {
    const char* name;
    std::function<bool()> present;
};

void noteView(platform::Object* root, std::string kind, std::vector<ViewPart> parts);

// "Tile 'Episode1': heart" for each promised part that is gone from a view
// whose root still exists.
std::vector<std::string> missingViewParts();
void forgetViews();

template <class T>
ViewPart part(const char* name, platform::Ref<T> ref) {
    return {name, [ref] { return static_cast<bool>(ref); }};
}

}  // namespace pomtik::prefabs
