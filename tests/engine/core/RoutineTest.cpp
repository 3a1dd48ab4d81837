// Frame routines and delays against a fixed clock, the dispatch queue and the object pool.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

// Drives a Scene by hand with ticks of a fixed length, so the frame on which a coroutine resumes
// is an exact number, not a matter of wall time. The coroutines append frame numbers to one shared
// vector, and the tests compare it, order included, with values worked out beforehand. Scheduler
// counts and handles show whether a routine has ended. The later tests use scenes of their own for
// posted callbacks and pooled objects, and the last one reseeds the random generator to compare
// two runs.
constexpr std::int64_t kStep = 10'000;  // 10 ms frames

struct Runner : Component {
    // Routines of one Runner share this list, so its order also shows which of them ran first
    // within a frame. Inner and Outer add 100 and 200 to tell their entries apart, and
    // CatchesInner adds -1.
    std::vector<std::int64_t> frames;  // frame numbers at which steps ran

    // Records n + 1 entries: one before each wait and one after the last. Started on frame 2 with
    // n = 2 it gives 2, 3, 4; with n = 0 it ends inside StartCoroutine, without waiting.
    Routine EveryFrame(int n) {
        for (int i = 0; i < n; ++i) {
            frames.push_back(scene().frameCount());
            co_await NextFrame{};
        }
        frames.push_back(scene().frameCount());
    }
    Routine Seconds(double s) {
        frames.push_back(scene().frameCount());
        co_await WaitForSeconds(s);
        frames.push_back(scene().frameCount());
    }
    // Records only after a wait, so nothing is pushed at the start. Each delay counts from the
    // resume before it: 200 ms twice is frames 20 and 40.
    Routine Millis(int ms, int times) {
        for (int i = 0; i < times; ++i) {
            co_await Delay(ms);
            frames.push_back(scene().frameCount());
        }
    }
    Routine Inner() {
        co_await Delay(20);
        frames.push_back(100 + scene().frameCount());
    }
    Routine Outer() {
        co_await Inner();
        frames.push_back(200 + scene().frameCount());
    }
    // The wait comes first so that the exception leaves a resumed step during a tick, not the
    // first step inside StartCoroutine.
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
    // The exception of the awaited routine comes out of co_await here, so an ordinary catch can
    // handle it and nothing escapes this routine.
    Routine CatchesInner() {
        try {
            co_await Throws();
        } catch (const std::runtime_error&) {
            frames.push_back(-1);
        }
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.Tick(kStep);
    }
    Scene scene;
    // Must stay declared after scene: members are initialised in order, and this one is created
    // inside scene.
    Runner& runner = scene.CreateGameObject("r").AddComponent<Runner>();
};

TEST_F(RoutineTest, FirstStepRunsAtOnceThenOneStepPerFrame) {
    Frames(2);
    runner.StartCoroutine(runner.EveryFrame(2));
    EXPECT_EQ(runner.frames, (std::vector<std::int64_t>{2}));
    Frames(3);
    EXPECT_EQ(runner.frames, (std::vector<std::int64_t>{2, 3, 4}));
    EXPECT_EQ(scene.scheduler().Count(), 0u);
}

TEST_F(RoutineTest, SecondsAndMillisecondsResumeOnTheFirstFrameAtOrPastTheirTime) {
    runner.StartCoroutine(runner.Seconds(0.05));  // 5 frames of 10 ms
    runner.StartCoroutine(runner.Millis(200, 2));
    Frames(40);
    EXPECT_EQ(runner.frames, (std::vector<std::int64_t>{0, 5, 20, 40}));
}

TEST_F(RoutineTest, AwaitedRoutineResumesItsCaller) {
    runner.StartCoroutine(runner.Outer());
    Frames(2);
    EXPECT_EQ(runner.frames, (std::vector<std::int64_t>{102, 202}));
}

TEST_F(RoutineTest, StopByHandleAndStoppingAnEndedRoutineDoesNothing) {
    RoutineHandle h = runner.StartCoroutine(runner.EveryFrame(10));
    Frames(1);
    runner.StopCoroutine(h);
    Frames(3);
    EXPECT_EQ(runner.frames, (std::vector<std::int64_t>{0, 1}));
    EXPECT_FALSE(scene.scheduler().IsRunning(h));
    RoutineHandle done = runner.StartCoroutine(runner.EveryFrame(0));
    runner.StopCoroutine(done);  // already ended
    runner.StopCoroutine(RoutineHandle{});
    EXPECT_EQ(scene.scheduler().Count(), 0u);
}

TEST_F(RoutineTest, RoutinesDieWithTheirComponent) {
    runner.StartCoroutine(runner.EveryFrame(100));
    scene.Destroy(runner.gameObject());
    EXPECT_EQ(scene.scheduler().Count(), 0u) << "a pending component takes no more steps";
    Frames(1);
}

TEST_F(RoutineTest, ABoundRoutineEndsWhenItsObjectIsMarkedAndItsOwnerLivesOn) {
    GameObject& level = scene.CreateGameObject("level");
    GameObject& child = scene.CreateGameObject("piece", &level.transform());
    // The runner owns both routines, but each is also bound to another object, and the end of
    // either stops it. Binding one to the child shows that marking the parent reaches down the
    // tree.
    RoutineHandle onLevel = runner.StartCoroutine(runner.Millis(20, 5), level);
    RoutineHandle onChild = runner.StartCoroutine(runner.Millis(20, 5), child);
    RoutineHandle free = runner.StartCoroutine(runner.Millis(20, 2));
    Frames(2);
    EXPECT_EQ(runner.frames, (std::vector<std::int64_t>{2, 2, 2}));
    // Marked in the middle of a frame's steps: the routines due later in that frame must not
    // run on the doomed level, so they end at the mark, not at the flush.
    scene.Destroy(level);
    EXPECT_FALSE(scene.scheduler().IsRunning(onLevel));
    EXPECT_FALSE(scene.scheduler().IsRunning(onChild)) << "children go with their parent";
    EXPECT_TRUE(scene.scheduler().IsRunning(free));
    Frames(4);
    EXPECT_EQ(runner.frames, (std::vector<std::int64_t>{2, 2, 2, 4}));
    EXPECT_TRUE(runner.isActiveAndEnabled());
    // Bound to an object already on its way out, a routine does not start at all.
    GameObject& gone = scene.CreateGameObject("gone");
    scene.Destroy(gone);
    // EveryFrame records before its first wait, so a size still at 4 proves that not even the
    // first step ran.
    EXPECT_FALSE(runner.StartCoroutine(runner.EveryFrame(3), gone).valid());
    EXPECT_EQ(runner.frames.size(), 4u);
}

TEST_F(RoutineTest, ABoundRoutineStillDiesWithItsOwner) {
    GameObject& level = scene.CreateGameObject("level");
    runner.StartCoroutine(runner.EveryFrame(100), level);
    scene.Destroy(runner.gameObject());
    EXPECT_EQ(scene.scheduler().Count(), 0u);
    Frames(1);
    EXPECT_TRUE(level.handle().alive());
}

TEST_F(RoutineTest, AnEscapingExceptionEndsOnlyThatRoutineAndIsLogged) {
    std::vector<std::string> errors;
    LogSink old = SetLogSink([&](LogSeverity s, std::string_view t) {
        if (s == LogSeverity::Error) errors.emplace_back(t);
    });
    // Start order sets the order within a frame: on frame 1 the first routine fails, the second
    // records 1 and the third -1. The caught exception is not logged, hence a single error.
    runner.StartCoroutine(runner.Throws());
    runner.StartCoroutine(runner.EveryFrame(3));
    runner.StartCoroutine(runner.CatchesInner());
    Frames(4);
    // The sink refers to the local errors, so the old one goes back before the ASSERT below can
    // leave the test early.
    SetLogSink(std::move(old));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
    EXPECT_EQ(runner.frames, (std::vector<std::int64_t>{0, 1, -1, 2, 3}));
}

TEST_F(RoutineTest, LongStallsAreClampedToAThirdOfASecond) {
    runner.StartCoroutine(runner.Seconds(1.0));
    // Five seconds in one tick advance scene time by about 0.333 s, so the one-second wait is
    // still pending and the single entry is the one made at the start.
    scene.Tick(5'000'000);
    EXPECT_EQ(runner.frames.size(), 1u);
    EXPECT_NEAR(scene.time(), 0.333, 0.001);
}

TEST(DispatchQueueTest, DrainsInFifoOrderOncePerFrameFromAnyThread) {
    Scene scene;
    std::vector<int> seen;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            scene.dispatch().Post([&seen, i] { seen.push_back(i); });
    });
    // Joining first puts 0, 1 and 2 in the queue ahead of 99; without it the order would depend on
    // thread timing.
    worker.join();
    scene.dispatch().Post([&] {
        seen.push_back(99);
        scene.dispatch().Post([&] { seen.push_back(100); });  // waits for the next frame
    });
    scene.Tick(kStep);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 99}));
    scene.Tick(kStep);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 99, 100}));
}

TEST(ObjectPoolTest, ReusesParkedCopiesPerTemplate) {
    Scene scene;
    int built = 0;
    Template spark("spark", [&](Scene& s, Transform* parent) -> GameObject& {
        ++built;
        return s.CreateGameObject("spark", parent);
    });
    Template other("other", [&](Scene& s, Transform* parent) -> GameObject& {
        ++built;
        return s.CreateGameObject("other", parent);
    });
    ObjectPool pool(scene);
    GameObject& a = pool.Get(spark);
    Handle<GameObject> ha = a.handle();
    pool.Release(a);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_EQ(pool.ParkedCount(spark), 1u);
    GameObject& b = pool.Get(other);  // another template builds anew
    GameObject& c = pool.Get(spark);
    EXPECT_EQ(c.handle(), ha);
    EXPECT_TRUE(c.activeSelf());
    // The second Get of spark took the parked copy, so only one spark and one other have been
    // built.
    EXPECT_EQ(built, 2);
    pool.Release(b);
    scene.DestroyImmediate(b);  // a parked copy destroyed elsewhere is skipped
    EXPECT_EQ(pool.ParkedCount(other), 0u);
    pool.Get(other);
    EXPECT_EQ(built, 3);
}

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
    Random::InitState(7);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(Random::Range(0, 4));
    Random::InitState(7);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Random::Range(0, 4), first[static_cast<size_t>(i)]);
    for (int v : first)
        EXPECT_TRUE(v >= 0 && v < 4);
    for (int i = 0; i < 1000; ++i) {
        float f = Random::Value();
        ASSERT_TRUE(f >= 0.0f && f < 1.0f);
    }
    // The upper bound is exclusive, so 3 to 3 is an empty range; it yields the lower bound.
    EXPECT_EQ(Random::Range(3, 3), 3);
}

}  // namespace
