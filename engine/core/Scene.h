// The scene: owns every object, steps components, runs routines and frees destroyed objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DispatchQueue.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {

class Platform;
class ObjectPool;

// Longest game-time step of one frame: a stall (a dragged window, a debugger) is clamped.
inline constexpr std::int64_t kMaxFrameMicros = 333'333;

class Scene {
public:
    explicit Scene(Platform* platform = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that static Instance lookups search: the most recently created live one.
    static Scene* Active();

    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);

    // Deferred: the object stops taking steps now and is freed at the end of the frame.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Frees the object (and its children) now. Never call it on the object whose code is running.
    void DestroyImmediate(GameObject& object);
    // Frees everything now, children before parents' siblings, in creation order of the roots.
    void Clear();

    // The first active object with that name, depth-first from the roots.
    GameObject* Find(const std::string& name) const;
    // The first live component of type T on an active object, in creation order.
    template <class T>
    T* FindObjectOfType() const;
    template <class T>
    Handle<T> HandleOf(T& component) const {
        return Handle<T>(registry_, component.id(), &component);
    }
    Handle<GameObject> HandleOf(GameObject& object) const {
        return Handle<GameObject>(registry_, object.id(), &object);
    }

    // One frame: time advances by dt (clamped), components step, due routines resume,
    // the dispatch queue drains, destroyed objects are freed.
    void Tick(std::int64_t dtMicros);
    // While held (an ad over the game, as an Android ad activity stops the game under it),
    // frames still come but game time stands still: time() stays, deltaTime() is 0 and routines
    // waiting for game time wait. Frame time (realTimeMicros) goes on either way.
    void HoldGameTime(bool held) { gameTimeHeld_ = held; }
    bool gameTimeHeld() const { return gameTimeHeld_; }
    // Between frames (a script's actions, outside any frame step): frees now what was destroyed
    // since the last frame's end, as the next frame's end would. Within a frame it does nothing.
    void FlushBetweenFrames() {
        if (stepDepth_ == 0) Flush();
    }
    // Sends OnApplicationPause to every live component on an active object.
    void BroadcastApplicationPause(bool paused);

    // Groups creation so that Awake and OnEnable run once the whole tree is built and wired,
    // in creation order, as when a scene file or a template is loaded.
    class BuildBatch {
    public:
        explicit BuildBatch(Scene& s) : scene_(s) { ++scene_.batchDepth_; }
        ~BuildBatch() { scene_.EndBatch(); }
        BuildBatch(const BuildBatch&) = delete;
        BuildBatch& operator=(const BuildBatch&) = delete;

    private:
        Scene& scene_;
    };

    Scheduler& scheduler() { return scheduler_; }
    // The scene's pool of template copies (pooled effects and the like).
    ObjectPool& pool();
    DispatchQueue& dispatch() { return dispatch_; }
    Platform& platform() const;
    bool hasPlatform() const { return platform_ != nullptr; }
    void SetPlatform(Platform* p) { platform_ = p; }

    double time() const { return static_cast<double>(timeMicros_) / 1e6; }
    std::int64_t timeMicros() const { return timeMicros_; }
    float deltaTime() const { return static_cast<float>(deltaMicros_) / 1e6f; }
    // The frames' time, held game time included.
    std::int64_t realTimeMicros() const { return realMicros_; }
    std::int64_t frameCount() const { return frame_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Paced motion: a looping decoration (an idle, a teaching hand) changes its picture only at
    // the rate it needs and asks for the frame of its next change, in game time; between those
    // the frame loop may sleep. Asks last one frame: each Tick forgets the last frame's.
    void WantFrameAt(std::int64_t gameMicros) {
        if (wantedFrame_ < 0 || gameMicros < wantedFrame_) wantedFrame_ = gameMicros;
    }
    // The soonest frame asked for this frame; negative: none.
    std::int64_t wantedFrameMicros() const { return wantedFrame_; }
    // Off, paced motion changes on every frame as it did unpaced (to compare against); on by
    // default.
    bool pacing() const { return pacing_; }
    void SetPacing(bool on) { pacing_ = on; }

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    std::size_t objectCount() const { return objectCount_; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void Register(GameObject& object);
    void Register(Component& component);
    void RefreshEnableState(Component& c);
    void RefreshSubtree(GameObject& object);
    void MarkPending(GameObject& object);
    void DestroyNow(GameObject& object);
    // Frees the objects and their subtrees: all their hooks first, then the frees, in time
    // linear in what goes plus one pass over the lists it leaves.
    void FreeObjects(const std::vector<Handle<GameObject>>& objects);
    void DestroyComponentNow(Component& c);
    void Teardown(GameObject& object);
    // OnDisable (if it was enabled) and OnDestroy (if it woke), and its routines stop.
    void Retire(Component& c);
    void ReleaseIds(GameObject& object);
    void Reparent(GameObject& object, GameObject* parent, bool worldPositionStays);
    std::unique_ptr<GameObject> Detach(GameObject& object);
    void Flush();
    void StepComponents();
    void EndBatch();
    void Awaken(Component& c);

    Platform* platform_;
    std::shared_ptr<Registry> registry_ = std::make_shared<Registry>();
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Component*> components_;  // creation order; nullptr once freed
    std::vector<Handle<GameObject>> destroyQueue_;
    std::vector<Handle<Component>> destroyComponentQueue_;
    std::vector<Handle<Component>> awakeQueue_;
    int batchDepth_ = 0;
    int stepDepth_ = 0;
    std::uint64_t nextOrder_ = 1;
    std::size_t objectCount_ = 0;
    std::int64_t frame_ = 0;
    std::int64_t timeMicros_ = 0;
    std::int64_t deltaMicros_ = 0;
    std::int64_t realMicros_ = 0;
    bool gameTimeHeld_ = false;
    int targetFrameRate_ = 60;
    std::int64_t wantedFrame_ = -1;
    bool pacing_ = true;
    Scheduler scheduler_{frame_, timeMicros_, &realMicros_};
    std::unique_ptr<ObjectPool> pool_;
    DispatchQueue dispatch_;
};

// Paces one decoration at `perSecond` poses a second of game time. Its poses stand on a grid of
// game time shared by every pacer, that of a rate dividing another's lying on the other's (15 on
// 30 on 60), so decorations change on the same frames. Due() on each frame step says whether
// this frame shows a new pose (the first frame at or after a grid point) and asks the scene for
// the next one.
class Pacer {
public:
    explicit Pacer(int perSecond = 0) { SetRate(perSecond); }
    // 0: every frame. A new rate shows a pose at once.
    void SetRate(int perSecond) {
        if (perSecond != rate_) next_ = 0;
        rate_ = perSecond;
    }
    // `ask` false: what it paces has come to rest, so no frame is asked for it.
    bool Due(Scene& scene, bool ask = true) {
        if (rate_ <= 0 || !scene.pacing()) return true;
        const std::int64_t now = scene.timeMicros();
        const bool due = now >= next_;
        if (due) {
            // Grid point n is the first microsecond at or after n / rate seconds.
            const std::int64_t n = now * rate_ / 1'000'000 + 1;
            next_ = (n * 1'000'000 + rate_ - 1) / rate_;
        }
        if (ask) scene.WantFrameAt(next_);
        return due;
    }
    // The next Due shows a pose whatever the time (the animation changed).
    void Restart() { next_ = 0; }

private:
    std::int64_t rate_ = 0;
    std::int64_t next_ = 0;
};

template <class T>
T* Scene::FindObjectOfType() const {
    for (Component* c : components_) {
        if (c == nullptr || c->pendingDestroy_) continue;
        if (!c->gameObject().activeInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

// The stored-instance pattern of the game's managers: the stored component while it lives,
// otherwise the first live one in the active scene (stored for next time).
template <class T>
class InstanceSlot {
public:
    T* Get() {
        if (T* t = stored_.get(); t != nullptr && !t->pendingDestroy()) return t;
        stored_.reset();
        if (Scene* s = Scene::Active()) {
            if (T* found = s->FindObjectOfType<T>()) {
                stored_ = s->HandleOf(*found);
                return found;
            }
        }
        return nullptr;
    }
    void Store(T& t) { stored_ = t.scene().HandleOf(t); }

private:
    Handle<T> stored_;
};

}  // namespace engine
