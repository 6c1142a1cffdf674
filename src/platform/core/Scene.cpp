#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Services.h"

namespace platform {

SceneManager::SceneManager()
    : sceneRoot_(std::make_unique<Object>("<scene>")),
      persistentRoot_(std::make_unique<Object>("<persistent>")) {}

SceneManager& SceneManager::instance() {
    return singleton<SceneManager>();
}

void SceneManager::registerScene(const std::string& name, Builder build) {
    builders_[name] = std::move(build);
}

bool SceneManager::hasScene(const std::string& name) const {
    return builders_.count(name) > 0;
}

std::vector<std::string> SceneManager::sceneNames() const {
    std::vector<std::string> names;
    for (auto& [n, b] : builders_)
        names.push_back(n);
    return names;
}

void SceneManager::LoadScene(const std::string& name) {
    if (!hasScene(name)) {
        logLine(LogLevel::error, "scenes", "unknown scene: " + name);
        return;
    }
    if (pendingLoad_ == name)
        return;
    for (const auto& load : asyncLoads_)
        if (load.immediate && load.name == name)
            return;
    pendingLoad_ = name;
}

bool SceneManager::isLoading(const std::string& name) const {
    if (pendingLoad_ == name)
        return true;
    for (const auto& load : asyncLoads_)
        if (load.name == name)
            return true;
    return false;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!hasScene(name)) {
        logLine(LogLevel::error, "scenes", "unknown scene: " + name);
        op->finish(Error{ErrorKind::NotFound, "unknown scene: " + name});
        return op;
    }
    for (const auto& load : asyncLoads_)
        if (!load.immediate && load.name == name)
            return load.op;
    asyncLoads_.push_back({name, op, nullptr, nullptr, false});
    return op;
}

void SceneManager::destroyLater(Object* object) {
    if (!object || object->pendingDestroy_)
        return;
    if (object == sceneRoot_.get() || object == persistentRoot_.get())
        return;
    object->pendingDestroy_ = true;
    toDestroy_.push_back(object);
}

void SceneManager::dontDestroyOnLoad(Object* object) {
    if (inPass()) {
        afterPass([ref = Ref<Object>(object), this] {
            if (Object* o = ref.get())
                dontDestroyOnLoad(o);
        });
        return;
    }
    // Only whole root objects move; a child goes with its root.
    Object* root = object;
    while (root->parent_ && root->parent_ != sceneRoot_.get() &&
           root->parent_ != persistentRoot_.get())
        root = root->parent_;
    if (root->parent_ == persistentRoot_.get())
        return;
    root->setParent(persistentRoot_.get());
}

void SceneManager::runPass(void (Object::*pass)()) {
    Object* scene = sceneRoot_.get();
    Object* persistent = persistentRoot_.get();
    ++passDepth_;
    (scene->*pass)();
    (persistent->*pass)();
    if (--passDepth_ > 0)
        return;
    // In the order asked for; by then a change runs at once, so one that asks
    // for another is applied too.
    auto changes = std::move(afterPass_);
    afterPass_.clear();
    for (auto& change : changes)
        change();
}

void SceneManager::afterPass(std::function<void()> change) {
    if (inPass())
        afterPass_.push_back(std::move(change));
    else
        change();
}

void SceneManager::flushDestroyed() {
    // Handlers run by OnDestroy may destroy more; keep going until calm.
    while (!toDestroy_.empty()) {
        auto batch = std::move(toDestroy_);
        toDestroy_.clear();
        for (Object* o : batch)
            o->pendingDestroy_ = false;
        // Only the topmost objects of the batch are detached; the rest go with them.
        std::vector<Object*> tops;
        for (Object* o : batch) {
            bool underAnother = false;
            for (Object* p = o->parent_; p; p = p->parent_)
                if (std::find(batch.begin(), batch.end(), p) != batch.end())
                    underAnother = true;
            if (!underAnother)
                tops.push_back(o);
        }
        for (Object* o : tops)
            o->notifyDestroy();
        for (Object* o : tops)
            if (o->parent_)
                o->parent_->detachChild(o);
    }
}

std::unique_ptr<Object> SceneManager::build(const std::string& name) {
    auto root = std::make_unique<Object>("<scene>");
    Scene scene{name, root.get()};
    Object* previous = buildRoot_;
    buildRoot_ = root.get();
    builders_[name](scene);
    buildRoot_ = previous;
    return root;
}

void SceneManager::activate(std::unique_ptr<Object> root, const std::string& name) {
    if (sceneRoot_) {
        sceneRoot_->notifyDestroy();
        sceneRoot_.reset();
    }
    sceneRoot_ = std::move(root);
    activeName_ = name;
}

void SceneManager::endOfFrame() {
    flushDestroyed();
    // With a preloader, an immediate load is built now like a background
    // one and replaces the active scene once its art is ready (at once when
    // there is nothing to make). A newer immediate load replaces one still
    // waiting.
    if (!pendingLoad_.empty() && preloader_) {
        for (size_t i = 0; i < asyncLoads_.size();) {
            if (asyncLoads_[i].immediate) {
                if (asyncLoads_[i].built)
                    asyncLoads_[i].built->notifyDestroy();
                asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
        asyncLoads_.push_back(
            {std::move(pendingLoad_), std::make_shared<AsyncOperation>(), nullptr, nullptr, true});
        pendingLoad_.clear();
    }
    // A background load is built one frame after it was asked for and
    // activated at the end of the first frame it is allowed to.
    for (auto& load : asyncLoads_) {
        if (!load.built) {
            load.built = build(load.name);
            load.op->progress = 0.9f;
            load.preloaded = std::make_shared<bool>(!preloader_);
            if (preloader_)
                preloader_(*load.built, [flag = load.preloaded] { *flag = true; });
        }
    }
    for (size_t i = 0; i < asyncLoads_.size(); ++i) {
        auto& load = asyncLoads_[i];
        if (!load.op->allowSceneActivation || !*load.preloaded)
            continue;
        auto built = std::move(load.built);
        auto op = load.op;
        std::string name = load.name;
        asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
        pendingLoad_.clear();
        activate(std::move(built), name);
        op->finish({});
        flushDestroyed();
        return;
    }
    if (!pendingLoad_.empty()) {
        std::string name = std::move(pendingLoad_);
        pendingLoad_.clear();
        // Build first, so the new scene's code can still reach services that
        // live on the old scene's persistent objects.
        activate(build(name), name);
        flushDestroyed();
    }
}

void SceneManager::reset() {
    toDestroy_.clear();
    afterPass_.clear();
    asyncLoads_.clear();
    pendingLoad_.clear();
    if (sceneRoot_)
        sceneRoot_->notifyDestroy();
    if (persistentRoot_)
        persistentRoot_->notifyDestroy();
    sceneRoot_ = std::make_unique<Object>("<scene>");
    persistentRoot_ = std::make_unique<Object>("<persistent>");
    builders_.clear();
    activeName_.clear();
}

}  // namespace platform
