// DebugHelper in a development build: one platform log entry per call, at the call's severity.
#include "game/support/DebugHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace {

// One captured log line. Equality covers both fields, so the right text at the wrong severity
// still fails.
struct Entry {
    engine::LogSeverity severity;
    std::string text;
    bool operator==(const Entry&) const = default;
};

// Captures the platform log for the test's lifetime and puts the previous sink back.
class DebugHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = engine::SetLogSink([this](engine::LogSeverity s, std::string_view text) {
            // The view is copied into a string, since the text it points to need not outlive the
            // call.
            entries_.push_back({s, std::string(text)});
        });
    }
    // The sink holds this, so it has to be replaced before the fixture is destroyed.
    void TearDown() override { engine::SetLogSink(std::move(old_)); }

    std::vector<Entry> entries_;
    engine::LogSink old_;
};

using engine::LogSeverity;

TEST_F(DebugHelperTest, IsOnInThisBuild) {
    // Any other build stops at compile time, with this message, instead of failing the tests below
    // one by one.
    static_assert(engine::IsDevelopmentBuild(), "the unit tests are built as a development build");
    EXPECT_FALSE(DebugHelper::closeDebug());
}

TEST_F(DebugHelperTest, EachCallWritesOneEntryAtItsSeverity) {
    // Each call is wrapped in a function so that it runs inside the loop, after the entries are
    // cleared. The table covers the plain and the formatted form at all three severities.
    const std::vector<std::pair<std::function<void()>, Entry>> cases = {
        {[] { DebugHelper::Log("保存游戏数据"); }, {LogSeverity::Info, "保存游戏数据"}},
        {[] { DebugHelper::LogWarning("careful"); }, {LogSeverity::Warning, "careful"}},
        {[] { DebugHelper::LogError("不存在Click音频"); }, {LogSeverity::Error, "不存在Click音频"}},
        {[] { DebugHelper::LogFormat("解锁了关卡:{0}", 3); }, {LogSeverity::Info, "解锁了关卡:3"}},
        {[] { DebugHelper::LogFormatWarning("{0} on enter", "GameView"); },
         {LogSeverity::Warning, "GameView on enter"}},
        {[] { DebugHelper::LogFormatError("To index:{0}", 12); },
         {LogSeverity::Error, "To index:12"}},
    };
    for (const auto& [call, expected] : cases) {
        entries_.clear();
        call();
        // An assertion, not an expectation: with no entry, the index on the next line would be out
        // of range.
        ASSERT_EQ(entries_.size(), 1u) << expected.text;
        EXPECT_EQ(entries_[0], expected);
    }
}

// Nothing is cleared between the calls, so this shows that the entries keep call order and that no
// text runs over into the next one.
TEST_F(DebugHelperTest, ConsecutiveCallsWriteSeparateEntries) {
    DebugHelper::Log("first");
    DebugHelper::LogFormat("second {0}", 2);
    DebugHelper::LogError("third");
    EXPECT_EQ(entries_, (std::vector<Entry>{{LogSeverity::Info, "first"},
                                            {LogSeverity::Info, "second 2"},
                                            {LogSeverity::Error, "third"}}));
}

// With two arguments the valid numbers are 0 and 1, which is why {2} is left alone while the {0}
// beside it is filled. An empty format gives an empty text.
TEST(DebugHelperFormatTest, FillsNumberedPlaceholdersAndLeavesOtherBracesAlone) {
    const std::vector<std::string> args = {"a", "b"};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{1}-{0}-{1}", "b-a-b"},    // any order, repeated
        {"{2} {0}", "{2} a"},        // unknown number stays as written
        {"{} {x} {0", "{} {x} {0"},  // not placeholders
        {"", ""},
    };
    for (const auto& [format, expected] : cases) {
        EXPECT_EQ(DebugHelper::Format(format, args), expected) << format;
    }
}

}  // namespace
