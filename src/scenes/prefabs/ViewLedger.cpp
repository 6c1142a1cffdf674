/*
 * Keeps one program-wide list of the views handed out. Prefabs add to it as they build,
 * missingViewParts reads it without changing it, and forgetViews empties it, for instance between
 * two scenes under test.
 */
#include "scenes/prefabs/ViewLedger.h"

#include "platform/core/Object.h"

namespace pomtik::prefabs {

namespace {

struct NotedView {
    platform::Ref<platform::Object> root;
    std::string kind;
    std::string name;
    std::vector<ViewPart> parts;
};

std::vector<NotedView>& ledger() {
    static std::vector<NotedView> views;
    return views;
}

}  // namespace

void noteView(platform::Object* root, std::string kind, std::vector<ViewPart> parts) {
    auto& views = ledger();
    // Views of objects that are gone are of no more interest.
    std::erase_if(views, [](const NotedView& v) { return !v.root; });
    // The name is copied now, so renaming the root later doesn't change what a report calls it.
    views.push_back({root, std::move(kind), root ? root->name : "", std::move(parts)});
}

std::vector<std::string> missingViewParts() {
    std::vector<std::string> missing;
    for (const NotedView& view : ledger()) {
        // A root already marked destroyed is skipped too: parts that go along with their whole
        // view are not a mistake.
        if (!view.root || view.root->destroyed())
            continue;
        for (const ViewPart& p : view.parts)
            if (!p.present())
                missing.push_back(view.kind + " '" + view.name + "': " + p.name);
    }
    return missing;
}

void forgetViews() {
    ledger().clear();
}

}  // namespace pomtik::prefabs
