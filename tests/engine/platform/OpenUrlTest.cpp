// Opening an address: only web addresses reach the browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace {

// Five of the seven addresses are refused, leaving five warnings in call order: the empty one
// gives warnings[0] and the file address warnings[1]. The upper-case HTTPS address is among the
// refused.
TEST(OpenUrlTest, OnlyHttpAndHttpsAddressesAreOpened) {
    std::vector<std::string> warnings;
    engine::LogSink old = engine::SetLogSink([&](engine::LogSeverity s, std::string_view t) {
        if (s == engine::LogSeverity::Warning) warnings.emplace_back(t);
    });
    engine::HeadlessPlatform platform;
    for (const char* url : {"https://example.org/privacy", "http://example.org/p", "",
                            "file:///etc/passwd", "javascript:alert(1)", "-–help", "HTTPS://x"}) {
        platform.OpenURL(url);
    }
    // The sink writes to the local warnings by reference, so the old one goes back before any
    // ASSERT can leave the test early.
    engine::SetLogSink(std::move(old));
    EXPECT_EQ(platform.openedUrls(),
              (std::vector<std::string>{"https://example.org/privacy", "http://example.org/p"}));
    ASSERT_EQ(warnings.size(), 5u);
    EXPECT_NE(warnings[1].find("file:///etc/passwd"), std::string::npos) << warnings[1];
}

}  // namespace
