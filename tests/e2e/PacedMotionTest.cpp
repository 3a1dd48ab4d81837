// Paced motion on the guided first level: the idles, the mascot and the teaching hand change the
// picture only at their own rates, look exactly as unpaced motion does on the frames they draw,
// and the window is sent only the areas a frame changed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "scene/ScreenTemplates.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

constexpr int kWidth = 540, kHeight = 960;

// The first run's level 0, nobody touching, paced or not; stepped frame by frame.
struct FirstLevel {
    explicit FirstLevel(bool pacing)
        : h(PLUGBOARD_ASSETS_DIR, kWidth, kHeight, scene::Screens::IfPresent) {
        h.Start();
        h.scene->SetPacing(pacing);
        h.Millis(2500);  // the splash leads into the guided level 0
    }
    ~FirstLevel() { h.Stop(); }
    const engine::DrawList& Frame() {
        h.Frames(1);
        engine::BuildDrawList(*h.scene, *engine::Camera::main(), kWidth, kHeight, list);
        return list;
    }
    GameHarness h;
    engine::DrawList list;
};

std::vector<engine::Rgba8> Pixels(const engine::OffscreenRenderer& out) {
    std::vector<engine::Rgba8> px;
    px.reserve(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            px.push_back(out.PixelAt(x, y));
    return px;
}

// One run of the first level (the game's singletons allow one at a time): each frame's hashes,
// whether it fell on a point of the 15-a-second grid, and pixels of every 15th such frame.
struct LevelRun {
    std::vector<std::uint64_t> hash, unpacedHash;
    std::vector<std::int64_t> time;
    std::vector<bool> everyPose;
    std::vector<std::vector<engine::Rgba8>> shots;
    int waits = 0;                  // poses after which the loop may sleep to the next one
    int wakes = 0, emptyWakes = 0;  // frames the loop would wake for; those that change nothing
};

LevelRun Play(bool pacing, int frames) {
    LevelRun run;
    FirstLevel level(pacing);
    engine::OffscreenRenderer out(kWidth, kHeight, PLUGBOARD_ASSETS_DIR);
    std::int64_t step = level.h.scene->timeMicros() * 15 / 1'000'000;
    int grid = 0;
    std::uint64_t shownUnpaced = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const std::int64_t wanted = level.h.scene->wantedFrameMicros();
        const engine::DrawList& list = level.Frame();
        const std::int64_t now = level.h.scene->timeMicros();
        if (frame > 0 && wanted >= 0 && now >= wanted) {
            ++run.wakes;
            run.emptyWakes += list.hash == run.hash.back();
        }
        // The first frame at or after each grid point: every decoration shows a new pose there
        // (the faster ones' grids hold this one's points).
        const bool every = now * 15 / 1'000'000 != step;
        step = now * 15 / 1'000'000;
        if (every && grid++ % 15 == 0) {
            out.Draw(list);
            run.shots.push_back(Pixels(out));
        }
        const bool changed = frame > 0 && list.hash != run.hash.back();
        if (changed && list.unpacedHash == shownUnpaced &&
            level.h.loop->IdleWaitMs(true, /*pacedOnly=*/true) > 10)
            ++run.waits;
        if (changed) shownUnpaced = list.unpacedHash;
        run.hash.push_back(list.hash);
        run.unpacedHash.push_back(list.unpacedHash);
        run.time.push_back(now);
        run.everyPose.push_back(every);
    }
    return run;
}

int Changes(const LevelRun& run, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t k = std::max<std::size_t>(from, 1); k < to; ++k)
        n += run.hash[k] != run.hash[k - 1];
    return n;
}

TEST(PacedMotionTest, PacedFramesMatchUnpacedOnesWhereBothDrawAndComeFarLessOften) {
    // 17 s: the hand's showings (taps, drag, fade), then 3 s of the idles alone.
    constexpr int kFrames = 1700;
    const LevelRun unpaced = Play(false, kFrames);
    const LevelRun paced = Play(true, kFrames);
    ASSERT_EQ(paced.time, unpaced.time);
    int matched = 0;
    for (std::size_t k = 0; k < paced.hash.size(); ++k) {
        if (!paced.everyPose[k]) continue;
        // The same game time: the paced frame shows exactly what unpaced motion shows.
        ASSERT_EQ(paced.hash[k], unpaced.hash[k]) << "frame " << k;
        ++matched;
    }
    EXPECT_GE(matched, 16 * 15);
    ASSERT_EQ(paced.shots.size(), unpaced.shots.size());
    ASSERT_GE(paced.shots.size(), 16u);
    for (std::size_t i = 0; i < paced.shots.size(); ++i)
        EXPECT_EQ(paced.shots[i], unpaced.shots[i]) << "shot " << i << ", pixel for pixel";

    // Unpaced, the decorations change on every 10 ms frame; paced, a fraction of them, and
    // after the drawn poses the loop sleeps to the next.
    EXPECT_GT(Changes(unpaced, 0, kFrames), kFrames - 20);
    EXPECT_LT(Changes(paced, 0, kFrames), Changes(unpaced, 0, kFrames) / 2);
    EXPECT_GT(paced.waits, 200);
    // Paced motion wakes the loop for new poses, not for a hand holding still between taps.
    EXPECT_GT(paced.wakes, 300);
    EXPECT_LE(paced.emptyWakes, 3) << "of " << paced.wakes << " wake-ups";
    // The last 3 s, after the hand's last showing: the idles alone, 15 poses a second.
    const int late = Changes(paced, kFrames - 300, kFrames);
    EXPECT_GE(late, 44);
    EXPECT_LE(late, 46);
    EXPECT_EQ(Changes(unpaced, kFrames - 300, kFrames), 300);
}

TEST(PacedMotionTest, TheChangedAreasHoldEveryPixelAFrameChanged) {
    FirstLevel level(true);
    engine::OffscreenRenderer out(kWidth, kHeight, PLUGBOARD_ASSETS_DIR);
    std::vector<engine::Rgba8> before;
    std::uint64_t shown = 0;
    int checked = 0, limited = 0;
    for (int frame = 0; frame < 600 && checked < 12; ++frame) {
        const engine::DrawList& list = level.Frame();
        if (list.hash == shown) continue;
        shown = list.hash;
        out.Draw(list);
        std::vector<engine::Rgba8> now = Pixels(out);
        if (const std::vector<SDL_Rect>* areas = out.renderer().ChangedAreas();
            areas != nullptr && !before.empty()) {
            ++limited;
            std::size_t outside = 0, changed = 0, areaPixels = 0;
            for (const SDL_Rect& r : *areas)
                areaPixels += static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
                    if (now[i] == before[i]) continue;
                    ++changed;
                    bool in = false;
                    for (const SDL_Rect& r : *areas)
                        in = in || (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h);
                    outside += !in;
                }
            }
            EXPECT_EQ(outside, 0u) << "frame " << frame << ": " << changed << " changed";
            // A decoration's areas, not the screen.
            EXPECT_LT(areaPixels * 4, static_cast<std::size_t>(kWidth) * kHeight);
            ++checked;
        }
        before = std::move(now);
    }
    EXPECT_GE(limited, 10) << "the decorations' frames are drawn in places";
}

}  // namespace
