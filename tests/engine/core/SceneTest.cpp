// Scene objects, lifecycle order, deferred and immediate destruction, handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Template.h"

using namespace engine;

namespace {

// Checks the order in which a Scene calls its components' hooks and when destroyed objects really
// go away. Probe components write labelled entries through a global pointer into the fixture's
// log, which the tests compare after creating, hiding, destroying or ticking. Destroy only marks
// an object, and the end of a tick runs its last hooks and frees it; DestroyImmediate frees at
// once. Other tests cover handles, the active scene, the waking of a templated tree and transform
// arithmetic.
std::vector<std::string>* gLog = nullptr;

void Note(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

// Records each hook as label:event. The label has to be set in the AddComponent callback, which
// runs before Awake; set any later, it would leave "p:awake" in the log.
struct Probe : Component {
    std::string label = "p";
    void Awake() override { Note(label + ":awake"); }
    void OnEnable() override { Note(label + ":enable"); }
    void Start() override { Note(label + ":start"); }
    void Update() override { Note(label + ":update"); }
    void OnDisable() override { Note(label + ":disable"); }
    void OnDestroy() override { Note(label + ":destroy"); }
    void OnApplicationPause(bool p) override { Note(label + (p ? ":pause" : ":resume")); }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { gLog = &log; }
    // Clears the scene while gLog still points to a live log, so hooks run by the clearing have
    // somewhere to write. The pointer is reset after that, because the log dies with the fixture.
    void TearDown() override {
        scene.Clear();
        gLog = nullptr;
    }
    std::vector<std::string> log;
    Scene scene;
};

TEST_F(SceneTest, LifecycleRunsInOrder) {
    GameObject& o = scene.CreateGameObject("o");
    o.AddComponent<Probe>([](Probe& p) { p.label = "a"; });
    EXPECT_EQ(log, (std::vector<std::string>{"a:awake", "a:enable"}));
    scene.Tick(10'000);
    scene.Tick(10'000);
    EXPECT_EQ(log,
              (std::vector<std::string>{"a:awake", "a:enable", "a:start", "a:update", "a:update"}));
    log.clear();
    o.SetActive(false);
    scene.Tick(10'000);
    // The object is inactive, so the pause is not heard and no a:pause appears, while the resume
    // after reactivation is. Enabling again does not repeat Awake.
    scene.BroadcastApplicationPause(true);
    o.SetActive(true);
    scene.BroadcastApplicationPause(false);
    scene.Destroy(o);
    EXPECT_EQ(log, (std::vector<std::string>{"a:disable", "a:enable", "a:resume"}));
    log.clear();
    scene.Tick(10'000);  // pending: no step, freed at the end of the frame
    EXPECT_EQ(log, (std::vector<std::string>{"a:disable", "a:destroy"}));
}

TEST_F(SceneTest, DeferredDestructionKeepsHandlesUntilTheFlush) {
    GameObject& parent = scene.CreateGameObject("parent");
    GameObject& child = scene.CreateGameObject("child", &parent.transform());
    Probe& p = child.AddComponent<Probe>();
    Handle<GameObject> hp = parent.handle();
    Handle<GameObject> hc = child.handle();
    Handle<Probe> hprobe = scene.HandleOf(p);
    scene.Destroy(parent);
    EXPECT_TRUE(hp.alive());
    EXPECT_TRUE(hc.alive());
    EXPECT_EQ(scene.Find("parent"), nullptr);  // pending objects are not found
    EXPECT_EQ(scene.FindObjectOfType<Probe>(), nullptr);
    scene.Tick(10'000);
    EXPECT_FALSE(hp.alive());
    EXPECT_FALSE(hc.alive());  // children go with their parent
    EXPECT_FALSE(hprobe.alive());
    EXPECT_EQ(hprobe.get(), nullptr);
    // The arrow on a dead handle throws while get() returns null, so code that expects the object
    // may be gone should use get().
    EXPECT_THROW((void)hprobe->label, GoneHandleError);
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(SceneTest, ImmediateDestructionAndHandleReuse) {
    GameObject& a = scene.CreateGameObject("a");
    Handle<GameObject> ha = a.handle();
    scene.DestroyImmediate(a);
    EXPECT_FALSE(ha.alive());
    GameObject& b = scene.CreateGameObject("b");  // may reuse a's slot
    EXPECT_FALSE(ha.alive());
    EXPECT_TRUE(b.handle().alive());
}

struct Chain : Component {
    Handle<GameObject> other;
    void OnDestroy() override {
        if (GameObject* o = other.get()) scene().Destroy(*o);
    }
};

TEST_F(SceneTest, FlushRepeatsUntilDestroyHooksQueueNothing) {
    GameObject& a = scene.CreateGameObject("a");
    GameObject& b = scene.CreateGameObject("b");
    Handle<GameObject> hb = b.handle();
    a.AddComponent<Chain>([&](Chain& c) { c.other = hb; });
    scene.Destroy(a);
    // One tick has to free both: the flush frees a, whose hook queues b, and a further pass frees
    // b before the tick ends.
    scene.Tick(10'000);
    EXPECT_FALSE(hb.alive());
}

TEST_F(SceneTest, ManyQueuedObjectsAreEachFreedOnceWithTheirHooks) {
    // Rebuilding a board many times without a frame between leaves thousands of pending
    // siblings beside a few live ones; showing, hiding and the flush must only touch each once.
    GameObject& board = scene.CreateGameObject("Board");
    GameObject& keep = scene.CreateGameObject("keep", &board.transform());
    keep.AddComponent<Probe>([](Probe& p) { p.label = "keep"; });
    constexpr int kRounds = 40, kCells = 49;
    std::vector<Handle<GameObject>> cells;
    // Each round marks the previous 49 cells and makes 49 new ones without a tick, so marked cells
    // pile up under the board. After 40 rounds 39 * 49 = 1911 are pending and 49 are live.
    for (int round = 0; round < kRounds; ++round) {
        for (auto& h : cells)
            scene.Destroy(*h);
        if (!cells.empty()) scene.Destroy(*cells.front());  // already pending: not queued again
        cells.clear();
        for (int i = 0; i < kCells; ++i) {
            GameObject& cell = scene.CreateGameObject("cell", &board.transform());
            scene.CreateGameObject("tile", &cell.transform()).AddComponent<Probe>([](Probe& p) {
                p.label = "tile";
            });
            cells.push_back(cell.handle());
        }
        // Off and on gives a live tile one disable and one more enable. With the enable at
        // creation that makes two enables per tile, 2 * 40 * 49 = 3920, against 1960 disables.
        board.SetActive(false);
        board.SetActive(true);
    }
    const auto count = [&](const std::string& entry) {
        return std::count(log.begin(), log.end(), entry);
    };
    // Live tiles follow the board off and on; pending ones hear nothing until the flush.
    EXPECT_EQ(count("tile:enable"), 2 * kRounds * kCells);
    EXPECT_EQ(count("tile:disable"), kRounds * kCells);
    log.clear();
    scene.Tick(10'000);
    EXPECT_EQ(count("tile:destroy"), (kRounds - 1) * kCells);
    EXPECT_EQ(count("tile:disable"), (kRounds - 1) * kCells) << "each pending one once";
    EXPECT_EQ(count("keep:destroy"), 0);
    // Board and keep, plus the 49 live cells and a tile in each: 2 + 98 = 100. The board's own
    // children are keep and the 49 cells, as tiles hang below the cells.
    EXPECT_EQ(scene.objectCount(), 2u + 2u * kCells);
    EXPECT_EQ(board.transform().childCount(), 1 + kCells);
    EXPECT_TRUE(keep.handle().alive());
    for (auto& h : cells)
        EXPECT_TRUE(h.alive());
}

TEST_F(SceneTest, ShowingAndHidingReachEveryLiveChildBesidePendingOnes) {
    GameObject& p = scene.CreateGameObject("p");
    GameObject& q = scene.CreateGameObject("q");
    std::vector<GameObject*> kids;
    for (const char* name : {"a", "b", "c", "d"}) {
        GameObject& k = scene.CreateGameObject(name, &p.transform());
        k.AddComponent<Probe>([name](Probe& probe) { probe.label = name; });
        kids.push_back(&k);
    }
    GameObject& e = scene.CreateGameObject("e", &q.transform());
    e.AddComponent<Probe>([](Probe& probe) { probe.label = "e"; });
    scene.Destroy(*kids[0]);
    scene.Destroy(*kids[2]);                                      // pending between live ones
    // c is now a pending child of q, so hiding q must skip it, and after the flush q counts just
    // e.
    kids[2]->transform().SetParent(&q.transform());               // and moved while pending
    GameObject& f = scene.CreateGameObject("f", &p.transform());  // live after pending
    f.AddComponent<Probe>([](Probe& probe) { probe.label = "f"; });
    log.clear();
    p.SetActive(false);
    q.SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"b:disable", "d:disable", "f:disable", "e:disable"}));
    log.clear();
    scene.Tick(10'000);  // a and c go; the counts of pending children follow
    p.SetActive(true);
    q.SetActive(true);
    // The flush comes first and gives a and c the disable they had not had, in the order they were
    // queued; the enables follow from the two SetActive calls.
    EXPECT_EQ(log, (std::vector<std::string>{"a:disable", "a:destroy", "c:disable", "c:destroy",
                                             "b:enable", "d:enable", "f:enable", "e:enable"}));
    EXPECT_EQ(p.transform().childCount(), 3);
    EXPECT_EQ(q.transform().childCount(), 1);
}

TEST_F(SceneTest, AHookMayFreeAnotherQueuedObjectAtOnce) {
    struct Reaper : Component {
        Handle<GameObject> other;
        void OnDestroy() override {
            if (GameObject* o = other.get()) scene().DestroyImmediate(*o);
        }
    };
    GameObject& parent = scene.CreateGameObject("parent");
    GameObject& a = scene.CreateGameObject("a", &parent.transform());
    GameObject& b = scene.CreateGameObject("b", &parent.transform());
    b.AddComponent<Probe>([](Probe& p) { p.label = "b"; });
    Handle<GameObject> hb = b.handle();
    a.AddComponent<Reaper>([&](Reaper& r) { r.other = hb; });
    scene.Destroy(a);
    // a is queued ahead of b, so a's hook frees b before the flush gets to it. The flush must then
    // pass over b, or its hooks would be logged twice.
    scene.Destroy(b);
    log.clear();
    scene.Tick(10'000);
    EXPECT_EQ(log, (std::vector<std::string>{"b:disable", "b:destroy"}));
    EXPECT_EQ(parent.transform().childCount(), 0);
    EXPECT_EQ(scene.objectCount(), 1u);
}

TEST(SceneActiveTest, ScenesEndingOutOfOrderLeaveTheNewestLiveOneActive) {
    Scene* before = Scene::Active();
    auto a = std::make_unique<Scene>();
    auto b = std::make_unique<Scene>();
    auto c = std::make_unique<Scene>();
    EXPECT_EQ(Scene::Active(), c.get());
    // b sits between a and c. Its end must take it out of the order altogether, since ending c
    // later falls back to the newest scene still alive.
    b.reset();  // ends under c
    EXPECT_EQ(Scene::Active(), c.get());
    c.reset();
    EXPECT_EQ(Scene::Active(), a.get()) << "not the freed b";
    auto d = std::make_unique<Scene>();
    a.reset();
    EXPECT_EQ(Scene::Active(), d.get());
    d.reset();
    EXPECT_EQ(Scene::Active(), before);
}

TEST_F(SceneTest, HandleOutlivingItsSceneReadsGone) {
    Handle<GameObject> h;
    {
        Scene local;
        // The handle is copied out and outlives both object and scene, so alive() has to answer
        // without relying on the freed scene.
        h = local.CreateGameObject("x").handle();
        EXPECT_TRUE(h.alive());
    }
    EXPECT_FALSE(h.alive());
}

TEST_F(SceneTest, FindAndFirstLiveComponent) {
    GameObject& a = scene.CreateGameObject("Board");
    GameObject& hidden = scene.CreateGameObject("Hidden");
    hidden.SetActive(false);
    Probe& first = a.AddComponent<Probe>([](Probe& p) { p.label = "first"; });
    a.AddComponent<Probe>([](Probe& p) { p.label = "second"; });
    EXPECT_EQ(scene.Find("Board"), &a);
    EXPECT_EQ(scene.Find("Hidden"), nullptr);
    EXPECT_EQ(scene.FindObjectOfType<Probe>(), &first);
    // Destroys one component, not its object. It is still pending here, yet the search already
    // passes on to the second.
    scene.Destroy(first);
    EXPECT_EQ(scene.FindObjectOfType<Probe>()->label, "second");
}

TEST_F(SceneTest, TemplateBatchWakesAfterTheTreeIsWired) {
    struct Reader : Component {
        Handle<GameObject> target;
        bool sawTarget = false;
        // Samples the handle during Awake. Had Awake run inside AddComponent, target would still
        // be empty and sawTarget false.
        void Awake() override { sawTarget = target.alive(); }
    };
    Template t("pair", [](Scene& s, Transform* parent) -> GameObject& {
        GameObject& root = s.CreateGameObject("root", parent);
        Reader& r = root.AddComponent<Reader>();
        GameObject& child = s.CreateGameObject("child", &root.transform());
        r.target = child.handle();  // wired after AddComponent, before Awake
        return root;
    });
    GameObject& copy = t.Instantiate(scene);
    EXPECT_TRUE(copy.GetComponent<Reader>()->sawTarget);
}

TEST(TransformTest, QuarterTurnsStayExact) {
    Scene scene;
    Transform& t = scene.CreateGameObject("t").transform();
    // A turn of -90 reads as 270, and four such turns come back to 0. The float comparisons are
    // exact, so quarter turns must not gather rounding error.
    t.Rotate(-90);
    EXPECT_EQ(t.localEulerZ(), 270.0f);
    for (int i = 0; i < 3; ++i)
        t.Rotate(-90);
    EXPECT_EQ(t.localEulerZ(), 0.0f);
    // A turn of -90 degrees maps (x, y) to (y, -x) and leaves z alone: (1, 2, 3) becomes (2, -1,
    // 3).
    EXPECT_EQ(Transform::RotateZ({1, 2, 3}, -90), Vector3(2, -1, 3));
}

TEST(TransformTest, WorldPositionThroughParents) {
    Scene scene;
    GameObject& parent = scene.CreateGameObject("parent");
    parent.transform().SetLocalPosition({10, 0, 0});
    parent.transform().SetLocalEulerZ(90);
    parent.transform().SetLocalScale({2, 2, 1});
    GameObject& child = scene.CreateGameObject("child", &parent.transform());
    child.transform().SetLocalPosition({1, 0, -1});
    // Scale, then rotation, then offset: (1, 0, -1) scales to (2, 0, -1), a 90 degree turn gives
    // (0, 2, -1), and adding (10, 0, 0) gives (10, 2, -1).
    EXPECT_EQ(child.transform().position(), Vector3(10, 2, -1));
    child.transform().SetPosition({0, 0, 0});
    // The inverse runs backwards: (0, 0, 0) minus the offset is (-10, 0, 0), turning by -90 gives
    // (0, 10, 0), and halving gives (0, 5, 0).
    EXPECT_EQ(child.transform().localPosition(), Vector3(0, 5, 0));
    // Re-parenting keeps the world position by default.
    child.transform().SetParent(nullptr);
    EXPECT_EQ(child.transform().position(), Vector3(0, 0, 0));
    EXPECT_EQ(parent.transform().childCount(), 0);
}

}  // namespace
