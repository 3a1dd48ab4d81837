// A runner session on the fixture level set, fed scripts as text and read back as dumps.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runner/GameSession.h"
#include "app/runner/ScriptRunner.h"
#include "scene/GameScene.h"

namespace testsupport {

class RunnerFixture : public ::testing::Test {
protected:
    static runner::SessionOptions FixtureOptions() {
        runner::SessionOptions o;
        o.assetsDir = PLUGBOARD_FIXTURE_ASSETS_DIR;
        return o;
    }

    // The game allows one session at a time: the old one ends before the new one starts.
    void Open(const runner::SessionOptions& o) {
        session.reset();
        session = std::make_unique<runner::GameSession>(o);
    }

    // Runs the script on the session and returns the dumps it printed, in order.
    std::vector<nlohmann::json> Play(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream out;
        runner::ScriptRunner(*session, out, notes).Run(in);
        std::vector<nlohmann::json> dumps;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);)
            dumps.push_back(nlohmann::json::parse(line));
        return dumps;
    }
    nlohmann::json PlayOneDump(const std::string& script) {
        std::vector<nlohmann::json> dumps = Play(script);
        EXPECT_EQ(dumps.size(), 1u);
        return dumps.empty() ? nlohmann::json() : dumps.back();
    }

    // A level-space point (the level's own frame inside "Game") in script pixels, computed from
    // the dump's camera alone: an orthographic view of halfHeight world units centred on the
    // camera, y flipped to count from the top.
    static std::pair<float, float> ScriptPixelsOf(const nlohmann::json& dump, float lx, float ly) {
        const float w = dump["screen"]["width"], h = dump["screen"]["height"];
        const float cx = dump["camera"]["position"][0], cy = dump["camera"]["position"][1];
        const float half = dump["camera"]["halfHeight"];
        const float wx = lx + scene::kGamePosition.x, wy = ly + scene::kGamePosition.y;
        const float sx = (wx - cx) / half * (h / 2) + w / 2;
        const float sy = (wy - cy) / half * (h / 2) + h / 2;
        return {sx, h - sy};
    }

    // Presses on the piece's centre as the dump shows it, drags in four steps so that the
    // centre ends over the piece's solution place, lets go and lets the snap settle. `source`
    // is "touch" or "mouse".
    static std::string DragToSolution(const nlohmann::json& dump, int piece,
                                      const std::string& source = "touch") {
        const float fx = dump["pieces"][piece]["screen"][0];
        const float fy = dump["pieces"][piece]["screen"][1];
        const nlohmann::json& at = dump["solution"]["answerPosition"][piece];
        auto [tx, ty] = ScriptPixelsOf(dump, at[0], at[1]);
        std::ostringstream s;
        s << source << "-down " << fx << ' ' << fy << "\nframes 1\n";
        for (int i = 1; i <= 4; ++i) {
            const float t = static_cast<float>(i) / 4;
            s << source << "-move " << fx + (tx - fx) * t << ' ' << fy + (ty - fy) * t
              << "\nframes 1\n";
        }
        s << source << "-up " << tx << ' ' << ty << "\nframes 1\nwait 300\n";
        return s.str();
    }

    std::ostringstream notes;
    std::unique_ptr<runner::GameSession> session =
        std::make_unique<runner::GameSession>(FixtureOptions());
};

}  // namespace testsupport
