#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Completion.h"
#include "platform/core/Services.h"

namespace platform {

class Object;

// A background scene load. The scene is built off screen and becomes the
// active one at the end of a frame once `allowSceneActivation` holds.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0;
    bool allowSceneActivation = true;

    // For a routine to await: ends once the scene is the active one (or was
    // never there to load, as an Error of kind NotFound).
    Completion<void> finished() const { return finished_.completion(); }
    void finish(Status outcome) {
        progress = outcome ? 1.0f : progress;
        isDone = true;
        finished_.complete(std::move(outcome));
    }

  private:
    Completer<void> finished_;
};

// What a scene's code gets to build into.
struct Scene {
    std::string name;
    Object* root = nullptr;
};

// Scenes are registered by name with the code that builds them. Exactly one
// is active; loading another replaces it at the end of the frame, keeping only
// the objects marked to survive scene changes.
class SceneManager {
  public:
    using Builder = std::function<void(Scene&)>;

    static SceneManager& instance();

    void registerScene(const std::string& name, Builder build);
    bool hasScene(const std::string& name) const;
    std::vector<std::string> sceneNames() const;

    // Replaces the active scene at the end of this frame. An unknown name is
    // logged and ignored. Asking again for a scene that is already on its way
    // changes nothing: code that asks every frame until the scene changes
    // would otherwise restart a load that takes longer than a frame forever.
    void LoadScene(const std::string& name);
    // A background load; one already under way for the same scene is shared.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Whether a load of `name` was asked for and has not replaced the active
    // scene yet.
    bool isLoading(const std::string& name) const;
    const std::string& activeSceneName() const { return activeName_; }

    // Roots: the active scene's objects, then those that survive scene changes.
    Object* sceneRoot() const { return sceneRoot_.get(); }
    Object* persistentRoot() const { return persistentRoot_.get(); }
    // Where Object::create puts parentless objects (a scene being built goes
    // to its own root).
    Object* currentRoot() const { return buildRoot_ ? buildRoot_ : sceneRoot_.get(); }

    // Work a background load waits for once the scene is built and before it
    // may become active: the renderer makes the scene's pictures here, so the
    // first frame of a scene does not stall on them. It gets the built
    // scene's root and calls `ready` once, on the main thread.
    using Preloader = std::function<void(Object& root, std::function<void()> ready)>;
    void setPreloader(Preloader preloader) { preloader_ = std::move(preloader); }

    void destroyLater(Object* object);
    void dontDestroyOnLoad(Object* object);

    // Runs one of the update walks (Update, FixedUpdate, LateUpdate) over the
    // active scene, then over the surviving objects. Moves in the hierarchy
    // asked for during the walk wait for its end, so the walk neither skips
    // an object nor visits one twice.
    void runPass(void (Object::*pass)());
    bool inPass() const { return passDepth_ > 0; }
    // Runs `change` at the end of the running walk, or at once outside one.
    void afterPass(std::function<void()> change);

    // End of frame: destroys what was marked, then applies a pending scene change.
    void endOfFrame();
    // Drops every object and registration (tests and shutdown).
    void reset();

  private:
    friend SceneManager& singleton<SceneManager>();
    SceneManager();
    void flushDestroyed();
    std::unique_ptr<Object> build(const std::string& name);
    void activate(std::unique_ptr<Object> root, const std::string& name);

    std::map<std::string, Builder> builders_;
    std::unique_ptr<Object> sceneRoot_;
    std::unique_ptr<Object> persistentRoot_;
    Object* buildRoot_ = nullptr;
    std::string activeName_;
    std::vector<Object*> toDestroy_;
    std::string pendingLoad_;
    struct PendingAsync {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        std::unique_ptr<Object> built;
        std::shared_ptr<bool> preloaded;
        bool immediate = false;  // asked for with LoadScene
    };
    Preloader preloader_;
    std::vector<PendingAsync> asyncLoads_;
    int passDepth_ = 0;
    std::vector<std::function<void()>> afterPass_;
};

}  // namespace platform
