// Scene bookkeeping: lifecycle hooks, deferred destruction, the frame.
#include "engine/core/Scene.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/ObjectPool.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

// Live scenes in creation order; the last is the active one. Scenes may end in any order.
std::vector<Scene*>& LiveScenes() {
    // A function-local static is built on first use, so a Scene constructed during static
    // initialisation elsewhere still finds the list ready.
    static std::vector<Scene*> scenes;
    return scenes;
}

// Runs one lifecycle hook and turns a std::exception into a log line, so one failing component
// does not stop the rest of a walk or frame. Anything thrown that is not a std::exception passes
// through. The name is read only after a throw, so the object has to outlive its hook.
template <class F>
void Guarded(const char* what, const GameObject& o, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        PlatformLog(LogSeverity::Error,
                    std::string(what) + " of \"" + o.name() + "\" failed: " + e.what());
    }
}

}  // namespace

Scene::Scene(Platform* platform) : platform_(platform) {
    LiveScenes().push_back(this);
}

// The scene leaves the live list last, so destroy hooks run by Clear can still reach it through
// Active() if it is the newest one.
Scene::~Scene() {
    Clear();
    scheduler_.StopAll();
    std::erase(LiveScenes(), this);
}

// With scenes A then B alive, B is active; when B ends, A becomes active again.
Scene* Scene::Active() {
    const auto& scenes = LiveScenes();
    return scenes.empty() ? nullptr : scenes.back();
}

ObjectPool& Scene::pool() {
    if (!pool_) pool_ = std::make_unique<ObjectPool>(*this);
    return *pool_;
}

// Throws instead of returning null, so code that can run without a platform asks hasPlatform()
// first.
Platform& Scene::platform() const {
    if (platform_ == nullptr) throw std::logic_error("the scene has no platform");
    return *platform_;
}

// Ownership lies in the parent's ownedChildren_ or in roots_, while children_ holds plain pointers
// for walking. Both lists must name the same children. The returned reference stays valid when
// those vectors grow, because only the owning pointers move.
GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *obj;
    Register(ref);
    if (parent != nullptr) {
        ref.transform_.parent_ = parent;
        parent->children_.push_back(&ref.transform_);
        parent->gameObject().ownedChildren_.push_back(std::move(obj));
    } else {
        roots_.push_back(std::move(obj));
    }
    return ref;
}

void Scene::Register(GameObject& object) {
    object.id_ = registry_->Allocate();
    ++objectCount_;
}

// The id must be set before HandleOf reads it. Outside a batch the component wakes right here,
// before the caller gets control back; inside one, the outermost EndBatch wakes it.
void Scene::Register(Component& c) {
    c.id_ = registry_->Allocate();
    c.order_ = nextOrder_++;
    components_.push_back(&c);
    if (batchDepth_ > 0) {
        awakeQueue_.push_back(HandleOf(c));
    } else {
        Awaken(c);
    }
}

void Scene::Awaken(Component& c) {
    // A component destroyed before its batch ended never wakes, and Retire then skips its
    // OnDestroy too. The flag is set ahead of the hook so that a nested wake-up cannot run Awake
    // twice.
    if (c.awoken_ || c.pendingDestroy_) return;
    c.awoken_ = true;
    Guarded("Awake", c.gameObject(), [&] { c.Awake(); });
    if (registry_->Alive(c.id_)) RefreshEnableState(c);
}

void Scene::EndBatch() {
    // Only the outermost batch drains the queue, so a template built inside another waits for the
    // whole tree.
    if (--batchDepth_ > 0) return;
    // Awake may build more; those join the queue and wake in order.
    for (std::size_t i = 0; i < awakeQueue_.size(); ++i) {
        // Copied, because an Awake that opens its own batch can grow or clear the queue. With A,
        // B, C queued and A's Awake building D in a batch, the inner EndBatch starts again at 0,
        // skips A, wakes B, C and D and clears the queue; this loop then sees size 0 and ends.
        Handle<Component> h = awakeQueue_[i];
        if (Component* c = h.get()) Awaken(*c);
    }
    awakeQueue_.clear();
}

// Compares the wanted state with the last one notified, so repeated calls send nothing and
// OnEnable and OnDisable alternate. The new state is stored before the hook runs, so a refresh
// made from inside the hook does not send it again.
void Scene::RefreshEnableState(Component& c) {
    if (!c.awoken_) return;
    bool want = c.enabled_ && !c.pendingDestroy_ && c.owner_->activeInHierarchy();
    if (want == c.enableNotified_) return;
    c.enableNotified_ = want;
    if (want) {
        Guarded("OnEnable", c.gameObject(), [&] { c.OnEnable(); });
    } else {
        Guarded("OnDisable", c.gameObject(), [&] { c.OnDisable(); });
    }
}

void Scene::RefreshSubtree(GameObject& object) {
    // A pending object's components hear OnDisable in the flush; walking the pending ones
    // here would make every show or hide cost as much as all the garbage beneath it.
    if (object.pendingDestroy_) return;
    // A hook may free this object, after which its component list must not be touched; the handle
    // tells. The loop goes by index because a hook may also add components and reallocate the
    // list.
    Handle<GameObject> keep = HandleOf(object);
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        RefreshEnableState(*object.components_[i]);
        if (!keep) return;
    }
    // By handle: a hook may re-parent or free children during the walk. Pending children
    // gather at the front (new ones are appended), so the live ones are found from the back
    // and the walk stops once all of them are.
    const auto& list = object.transform_.children_;
    // With 5 children of which 3 are pending, live is 2 and the backward walk stops after finding
    // two. This relies on an exact pendingChildren_: a count too high would leave live children
    // without their hooks.
    const std::size_t live = list.size() - object.pendingChildren_;
    std::vector<Handle<GameObject>> children;
    children.reserve(live);
    for (auto it = list.rbegin(); it != list.rend() && children.size() < live; ++it) {
        if (!(*it)->gameObject().pendingDestroy_) children.push_back(HandleOf((*it)->gameObject()));
    }
    std::reverse(children.begin(), children.end());
    for (const Handle<GameObject>& h : children) {
        GameObject* child = h.get();
        // A child that a hook moved elsewhere is skipped, since Reparent has already refreshed it
        // under its new parent.
        if (child != nullptr && child->transform_.parent_ == &object.transform_) {
            RefreshSubtree(*child);
        }
    }
}

// Children are pushed in reverse so that the first one is popped first. With roots A (child C) and
// B, the order is A, C, B. An inactive or pending object is dropped before its children are
// pushed, which excludes its whole subtree.
GameObject* Scene::Find(const std::string& name) const {
    std::vector<const GameObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeSelf_ || o->pendingDestroy_) continue;
        if (o->name_ == name) return const_cast<GameObject*>(o);
        const auto& ch = o->transform_.children_;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    return nullptr;
}

void Scene::MarkPending(GameObject& object) {
    // Routines of a pending object, and those bound to it, end now: the object takes no
    // more steps of any kind.
    if (!object.pendingDestroy_) {
        object.pendingDestroy_ = true;
        if (Transform* p = object.transform_.parent_) ++p->gameObject().pendingChildren_;
    }
    scheduler_.StopOwnedBy(object.id_);
    for (auto& c : object.components_) {
        c->pendingDestroy_ = true;
        scheduler_.StopOwnedBy(c->id_);
    }
    for (Transform* t : object.transform_.children_)
        MarkPending(t->gameObject());
}

void Scene::Destroy(GameObject& object) {
    // A pending object is queued once; its hooks run in the flush.
    if (object.pendingDestroy_) return;
    // Only the top object is queued, as its subtree goes with it. A handle is kept because
    // DestroyImmediate may free the object before the flush.
    destroyQueue_.push_back(HandleOf(object));
    MarkPending(object);
}

void Scene::Destroy(Component& component) {
    if (component.pendingDestroy_) return;
    component.pendingDestroy_ = true;
    scheduler_.StopOwnedBy(component.id_);
    destroyComponentQueue_.push_back(HandleOf(component));
}

void Scene::DestroyImmediate(GameObject& object) {
    DestroyNow(object);
}

// Runs hooks and stops routines but frees nothing: the ids are still live here, so handles to
// these objects keep resolving inside OnDestroy.
void Scene::Teardown(GameObject& object) {
    // Children first, so a parent's OnDestroy still sees a consistent (emptied) subtree.
    std::vector<Transform*> children = object.transform_.children_;
    for (Transform* t : children)
        Teardown(t->gameObject());
    for (std::size_t i = 0; i < object.components_.size(); ++i)
        Retire(*object.components_[i]);
}

// Each flag is cleared before its hook, so a second call sends nothing. That happens when a child
// and its parent are both queued: the child is torn down for its own entry and again for the
// parent's.
void Scene::Retire(Component& c) {
    if (c.awoken_) {
        if (c.enableNotified_) {
            c.enableNotified_ = false;
            Guarded("OnDisable", *c.owner_, [&] { c.OnDisable(); });
        }
        c.awoken_ = false;
        Guarded("OnDestroy", *c.owner_, [&] { c.OnDestroy(); });
    }
    // Comes after the hooks so that routines they started for this component end as well.
    scheduler_.StopOwnedBy(c.id_);
}

void Scene::ReleaseIds(GameObject& object) {
    // The component list is swept once by the caller: a search per component here would make
    // freeing n objects cost n times the whole scene.
    for (Transform* t : object.transform_.children_)
        ReleaseIds(t->gameObject());
    for (auto& c : object.components_)
        registry_->Release(c->id_);
    registry_->Release(object.id_);
    --objectCount_;
}

void Scene::DestroyNow(GameObject& object) {
    FreeObjects({HandleOf(object)});
}

void Scene::FreeObjects(const std::vector<Handle<GameObject>>& objects) {
    for (const Handle<GameObject>& h : objects) {
        if (GameObject* o = h.get()) {
            MarkPending(*o);
            Teardown(*o);
        }
    }
    // A hook may have freed some already; an object inside another one goes with it.
    std::vector<GameObject*> doomed;
    for (const Handle<GameObject>& h : objects) {
        if (GameObject* o = h.get()) {
            ReleaseIds(*o);
            doomed.push_back(o);
        }
    }
    if (doomed.empty()) return;
    // Slots are emptied, not erased, because StepComponents may be walking this list by index.
    // Freed components are recognised by their released ids, so ReleaseIds has to come first.
    for (Component*& c : components_) {
        if (c != nullptr && !registry_->Alive(c->id_)) c = nullptr;
    }
    // One sweep of each parent's lists, however many of its children go.
    std::vector<GameObject*> parents;
    bool fromRoots = false;
    for (GameObject* o : doomed) {
        o->detaching_ = true;
        if (Transform* p = o->transform_.parent_) {
            GameObject& parent = p->gameObject();
            // The flag lists each parent once: freeing 100 children of one parent costs a single
            // sweep of its lists.
            if (!parent.sweeping_) {
                parent.sweeping_ = true;
                parents.push_back(&parent);
            }
        } else {
            fromRoots = true;
        }
    }
    // Holds the doomed objects until every list and parent pointer is settled. The sweeps below
    // still read detaching_ through them, so no destructor may run before the final clear.
    std::vector<std::unique_ptr<GameObject>> freed;
    auto sweep = [&freed](std::vector<std::unique_ptr<GameObject>>& list) {
        for (auto& owned : list) {
            if (owned->detaching_) freed.push_back(std::move(owned));
        }
        std::erase(list, nullptr);
    };
    for (GameObject* parent : parents) {
        parent->sweeping_ = false;
        const std::size_t before = freed.size();
        sweep(parent->ownedChildren_);
        // The growth of freed is the number taken from this parent: from 2 to 5 means 3 fewer
        // pending children.
        parent->pendingChildren_ -= freed.size() - before;  // every freed object is pending
        std::erase_if(parent->transform_.children_,
                      [](const Transform* t) { return t->gameObject().detaching_; });
    }
    if (fromRoots) sweep(roots_);
    for (GameObject* o : doomed)
        o->transform_.parent_ = nullptr;
    freed.clear();
}

void Scene::DestroyComponentNow(Component& c) {
    GameObject& o = *c.owner_;
    Retire(c);
    registry_->Release(c.id_);
    auto it = std::find(components_.begin(), components_.end(), &c);
    if (it != components_.end()) *it = nullptr;
    std::erase_if(o.components_,
                  [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

// Hands ownership to the caller, who must store it: dropping the result destroys the object. A
// pending object leaves its old parent's count here and Reparent adds it to the new one's.
std::unique_ptr<GameObject> Scene::Detach(GameObject& object) {
    Transform* parent = object.transform_.parent_;
    auto& list = parent ? parent->gameObject().ownedChildren_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &object; });
    std::unique_ptr<GameObject> owned;
    if (it != list.end()) {
        owned = std::move(*it);
        list.erase(it);
    }
    if (parent) {
        std::erase(parent->children_, &object.transform_);
        if (object.pendingDestroy_) --parent->gameObject().pendingChildren_;
    }
    object.transform_.parent_ = nullptr;
    return owned;
}

void Scene::Reparent(GameObject& object, GameObject* parent, bool worldPositionStays) {
    if (parent == (object.transform_.parent_ ? &object.transform_.parent_->gameObject() : nullptr))
        return;
    // Walks up from the new parent before anything changes. If B is under A, moving A under B
    // visits B, then A, and throws with the tree intact.
    for (GameObject* p = parent; p != nullptr;
         p = p->transform_.parent_ ? &p->transform_.parent_->gameObject() : nullptr) {
        if (p == &object) throw std::logic_error("cannot parent an object under itself");
    }
    // The world pose is read while the old parent is still linked and set again once the new one
    // is. Scale is not compensated, so the world scale may change.
    Vector3 world = object.transform_.position();
    float worldAngle = object.transform_.eulerZ();
    std::unique_ptr<GameObject> owned = Detach(object);
    if (parent) {
        object.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&object.transform_);
        parent->ownedChildren_.push_back(std::move(owned));
        if (object.pendingDestroy_) ++parent->pendingChildren_;
    } else {
        roots_.push_back(std::move(owned));
    }
    if (worldPositionStays) {
        object.transform_.SetPosition(world);
        object.transform_.SetEulerZ(worldAngle);
    }
    // The new parent may be active where the old one was not, or the reverse, so enable hooks can
    // fire here.
    RefreshSubtree(object);
}

void Scene::Flush() {
    // Destroy hooks may destroy more; repeat until nothing new is queued.
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        std::vector<Handle<Component>> comps;
        // Swapping out the batch lets hooks queue more without disturbing this loop; the outer
        // loop picks those up. Components go before objects.
        comps.swap(destroyComponentQueue_);
        for (auto& h : comps) {
            if (Component* c = h.get()) DestroyComponentNow(*c);
        }
        std::vector<Handle<GameObject>> objs;
        objs.swap(destroyQueue_);
        FreeObjects(objs);
    }
    if (stepDepth_ == 0) std::erase(components_, nullptr);
}

void Scene::StepComponents() {
    ++stepDepth_;
    // The count is fixed up front, so components created during the pass first step in the next
    // frame.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c == nullptr || c->pendingDestroy_ || !c->enableNotified_) continue;
        if (!c->started_) {
            // Set before the call, so a Start that throws is not retried; Update still follows in
            // the same frame.
            c->started_ = true;
            Guarded("Start", c->gameObject(), [&] { c->Start(); });
            // Start may have freed this component, which empties its slot, so the pointer is read
            // again before use.
            c = components_[i];
            if (c == nullptr || c->pendingDestroy_ || !c->enableNotified_) continue;
        }
        Guarded("Update", c->gameObject(), [&] { c->Update(); });
    }
    --stepDepth_;
}

void Scene::Tick(std::int64_t dtMicros) {
    // A 500'000 step becomes 333'333 and a negative one becomes 0, so time never runs backwards.
    const std::int64_t step = std::clamp<std::int64_t>(dtMicros, 0, kMaxFrameMicros);
    realMicros_ += step;
    deltaMicros_ = gameTimeHeld_ ? 0 : step;
    timeMicros_ += deltaMicros_;
    ++frame_;
    // Reset before components step, so that frame requests made during this frame survive until
    // the next Tick.
    wantedFrame_ = -1;
    if (platform_ != nullptr) platform_->Input().NewFrame();
    StepComponents();
    scheduler_.RunDue();
    dispatch_.Drain();
    Flush();
}

void Scene::BroadcastApplicationPause(bool paused) {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        // Tests awoken_ and not enableNotified_, so a disabled component on an active object is
        // told as well.
        if (c == nullptr || c->pendingDestroy_ || !c->awoken_) continue;
        if (!c->gameObject().activeInHierarchy()) continue;
        Guarded("OnApplicationPause", c->gameObject(), [&] { c->OnApplicationPause(paused); });
    }
}

void Scene::Clear() {
    Flush();
    // Reads the front afresh each round, so roots created by destroy hooks are freed too.
    while (!roots_.empty())
        DestroyNow(*roots_.front());
    Flush();
    std::erase(components_, nullptr);
}

}  // namespace engine
