// How long a front end may wait between frames on a still screen, and the wake hook that ends
// the wait for work posted from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

struct Waiter : Component {
    Routine Sleep(int ms) { co_await Delay(ms); }
    // Counts the seconds of one kind of time it waited out.
    Routine Tally(bool frameTime, int* seconds) {
        for (;;) {
            if (frameTime) {
                co_await WaitForSecondsRealtime(1);
            } else {
                co_await WaitForSeconds(1);
            }
            ++*seconds;
        }
    }
    Routine Poll() {
        for (;;)
            co_await NextFrame{};
    }
};

// A decoration paced at 20 poses a second: counts the frames that show a new pose.
struct Swayer : Component {
    Pacer pacer{20};
    int poses = 0;
    bool on = true;
    void Update() override {
        if (on && pacer.Due(scene())) ++poses;
    }
};

class FrameLoopTest : public ::testing::Test {
protected:
    FixedStepClock clock{10'000};
    Scene scene;
    FrameLoop loop{scene, clock};
    Waiter& waiter = scene.CreateGameObject("waiter").AddComponent<Waiter>();

    // Runs still frames until the loop stops settling; returns its wait then.
    int SettledWait() {
        int wait = 0;
        for (int i = 0; i < FrameLoop::kSettleFrames + 1; ++i) {
            loop.RunFrame();
            wait = loop.IdleWaitMs(false);
        }
        return wait;
    }
};

TEST_F(FrameLoopTest, AStillScreenWaitsForTheNextDueRoutineThenForInputAlone) {
    loop.RunFrame();
    EXPECT_EQ(loop.IdleWaitMs(true), 0) << "a changed picture draws at once";
    const std::int64_t changedAt = scene.timeMicros();
    EXPECT_EQ(loop.IdleWaitMs(false), 1000 / scene.targetFrameRate()) << "settling";

    // A routine that polls every frame (input) does not keep the screen awake: input wakes it.
    // Settled, the loop wakes once to catch up a second after the last change...
    waiter.StartCoroutine(waiter.Poll());
    const int catchUp = SettledWait();
    EXPECT_EQ(catchUp, (changedAt + 1'000'000 - scene.timeMicros()) / 1000);
    const std::int64_t due = scene.timeMicros() + 250'000;
    waiter.StartCoroutine(waiter.Sleep(250));
    const int wait = SettledWait();
    EXPECT_EQ(wait, (due - scene.timeMicros()) / 1000) << "a due routine comes first";
    EXPECT_LT(wait, 250);

    // ...then, still, only input or posted work ends the wait, or a routine when it is due.
    while (scene.timeMicros() < changedAt + 1'000'000)
        loop.RunFrame();
    EXPECT_EQ(loop.IdleWaitMs(false), FrameLoop::kWaitForever);
    waiter.StartCoroutine(waiter.Sleep(5000));
    EXPECT_EQ(loop.IdleWaitMs(false), 5000);
    loop.RunFrame();
    EXPECT_EQ(loop.IdleWaitMs(true), 0);
    EXPECT_GT(SettledWait(), 900) << "a new picture gets its own catch-up wake";

    // Counted frames: a still screen wakes at least this often, and never waits for input alone.
    loop.SetIdleWakeMs(100);
    EXPECT_EQ(SettledWait(), 100);
    loop.RunFrames(200);
    EXPECT_EQ(loop.IdleWaitMs(false), 100);
}

TEST_F(FrameLoopTest, PostedWorkEndsTheWaitThroughTheHookFromAnyThread) {
    EXPECT_GT(SettledWait(), 0);
    std::atomic<int> wakes{0};
    scene.dispatch().SetWakeHook([&] { ++wakes; });
    bool ran = false;
    std::thread reward([&] { scene.dispatch().Post([&] { ran = true; }); });
    reward.join();
    EXPECT_EQ(wakes.load(), 1);
    // Posted after the frame drained the queue: the next wait is none at all.
    EXPECT_EQ(loop.IdleWaitMs(false), 0);
    loop.RunFrame();
    EXPECT_TRUE(ran);
    scene.dispatch().SetWakeHook({});
    scene.dispatch().Post([] {});
    EXPECT_EQ(wakes.load(), 1);
}

// Held game time (an ad over the game): frames come and frame time goes on, game time and what
// waits for it do not, and the idle loop wakes for the frame-time waits alone.
TEST_F(FrameLoopTest, HeldGameTimeStandsStillWhileFrameTimeAndItsRoutinesGoOn) {
    int game = 0, frame = 0;
    waiter.StartCoroutine(waiter.Tally(false, &game));
    waiter.StartCoroutine(waiter.Tally(true, &frame));
    loop.RunFrames(150);  // 1.5 s
    EXPECT_EQ(game, 1);
    EXPECT_EQ(frame, 1);

    scene.HoldGameTime(true);
    const std::int64_t heldAt = scene.timeMicros(), realAt = scene.realTimeMicros();
    loop.RunFrames(300);
    EXPECT_EQ(scene.timeMicros(), heldAt);
    EXPECT_EQ(scene.deltaTime(), 0.0f);
    EXPECT_EQ(scene.realTimeMicros(), realAt + 3'000'000);
    EXPECT_EQ(game, 1) << "a game-time routine went on under the hold";
    EXPECT_EQ(frame, 4);
    // The game-time routine's second is half gone and stays so; the frame-time one is due in
    // half a second of frame time.
    EXPECT_EQ(SettledWait(), 460);

    scene.HoldGameTime(false);
    loop.RunFrames(50);
    EXPECT_EQ(game, 2) << "it goes on from where it stood";
    EXPECT_EQ(frame, 5);
}

// Paced motion asks for the frame of its next pose: the loop sleeps to it, its changes neither
// start the settling frames nor push the catch-up wake back, and any other change does.
TEST_F(FrameLoopTest, PacedMotionSleepsToItsNextPoseAndOtherChangesStillSettle) {
    Swayer& sway = scene.CreateGameObject("sway").AddComponent<Swayer>();
    loop.RunFrame();
    EXPECT_EQ(loop.IdleWaitMs(true), 0);
    const std::int64_t changedAt = scene.timeMicros();
    SettledWait();
    // Every 50 ms of game time, on the frames at or after each step of the grid.
    const int before = sway.poses;
    loop.RunFrames(100);  // 1 s of 10 ms frames
    EXPECT_EQ(sway.poses - before, 20);
    EXPECT_EQ(scene.wantedFrameMicros() % 50'000, 0);
    EXPECT_GT(scene.wantedFrameMicros(), scene.timeMicros());
    EXPECT_LE(scene.wantedFrameMicros(), scene.timeMicros() + 50'000);

    // A pose drawn: the wait runs to the next one, not a frame period, and not to 0.
    const int wait = loop.IdleWaitMs(true, /*pacedOnly=*/true);
    EXPECT_EQ(wait, (scene.wantedFrameMicros() - scene.timeMicros() + 999) / 1000);
    EXPECT_GT(wait, 0);
    // Long after the last real change its catch-up wake has passed: poses alone keep coming.
    EXPECT_GT(scene.timeMicros(), changedAt + 1'000'000);
    loop.RunFrame();
    EXPECT_LE(loop.IdleWaitMs(false), 50);
    // Anything else changing draws at once and settles at the frame rate again.
    EXPECT_EQ(loop.IdleWaitMs(true, /*pacedOnly=*/false), 0);
    loop.RunFrame();
    EXPECT_EQ(loop.IdleWaitMs(true, /*pacedOnly=*/true), 1000 / scene.targetFrameRate());

    // Pacing off (to compare against): every frame is a pose and nothing is asked for.
    scene.SetPacing(false);
    const int unpaced = sway.poses;
    loop.RunFrames(10);
    EXPECT_EQ(sway.poses - unpaced, 10);
    EXPECT_LT(scene.wantedFrameMicros(), 0);
    // Still (the decoration stopped): nothing asks, the loop waits for input alone.
    scene.SetPacing(true);
    sway.on = false;
    loop.RunFrames(200);
    EXPECT_LT(scene.wantedFrameMicros(), 0);
    EXPECT_EQ(SettledWait(), FrameLoop::kWaitForever);
}

}  // namespace
