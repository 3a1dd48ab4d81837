// DebugHelper in a release build: no call reaches the platform log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/support/DebugHelper.h"

static_assert(!engine::IsDevelopmentBuild(), "this test must be compiled as a release build");

namespace {

TEST(DebugHelperReleaseTest, WritesNothing) {
    std::vector<std::string> entries;
    engine::LogSink old = engine::SetLogSink(
        [&](engine::LogSeverity, std::string_view text) { entries.emplace_back(text); });
    EXPECT_TRUE(DebugHelper::closeDebug());
    DebugHelper::Log("保存游戏数据");
    DebugHelper::LogWarning("warning");
    DebugHelper::LogError("error");
    DebugHelper::LogFormat("解锁了关卡:{0}", 3);
    DebugHelper::LogFormatWarning("{0} on enter", "GameView");
    DebugHelper::LogFormatError("To index:{0}", 12);
    // The platform log itself still works: only the facade is switched off.
    engine::PlatformLog(engine::LogSeverity::Info, "direct");
    engine::SetLogSink(std::move(old));
    EXPECT_EQ(entries, std::vector<std::string>{"direct"});
}

}  // namespace
