// HTML colour parsing and colour blending.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/render/Color.h"

using namespace engine;

namespace {

// An empty expected value means the text must be rejected.
struct ParseCase {
    std::string text;
    std::optional<Color> expected;
};

class ColorParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ColorParseTest, ParsesOrRejects) {
    const ParseCase& c = GetParam();
    std::optional<Color> got = Color::TryParseHtmlString(c.text);
    // Fatal on purpose: past this point both values are present or both are empty, so the check on
    // one also guards reading the other.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got) {
        EXPECT_TRUE(Color::Approximately(*got, *c.expected)) << c.text << " gave " << *got;
    }
}

// Digits may be in either case, and a form without alpha digits gives alpha 1. The last two
// rejected texts have six characters after the '#', so a length check alone would let them
// through; a space or a sign must fail as a non-digit.
INSTANTIATE_TEST_SUITE_P(Table, ColorParseTest,
                         ::testing::Values(
                             // The tints the game uses.
                             ParseCase{"#E0A8AA", Color(224 / 255.f, 168 / 255.f, 170 / 255.f, 1)},
                             ParseCase{"#B2E0B4", Color(178 / 255.f, 224 / 255.f, 180 / 255.f, 1)},
                             ParseCase{"#b2e0b4", Color(178 / 255.f, 224 / 255.f, 180 / 255.f, 1)},
                             ParseCase{"#FF000080", Color(1, 0, 0, 128 / 255.f)},
                             ParseCase{"#F0A", Color(1, 0, 170 / 255.f, 1)},  // each digit doubled
                             ParseCase{"#0F08", Color(0, 1, 0, 136 / 255.f)},
                             ParseCase{"#000000", Color::black()},
                             ParseCase{"E0A8AA", std::nullopt},  // the '#' is required
                             ParseCase{"#", std::nullopt}, ParseCase{"", std::nullopt},
                             ParseCase{"#E0A8A", std::nullopt},  // five digits
                             ParseCase{"#E0A8AA0", std::nullopt},
                             ParseCase{"#E0A8AAFF0", std::nullopt},
                             ParseCase{"#GGGGGG", std::nullopt}, ParseCase{"#12 456", std::nullopt},
                             ParseCase{"#-12345", std::nullopt}));

TEST(ColorTest, LerpBlendsAllChannelsAndClamps) {
    const Color from(1, 1, 1, 1), to(0, 0.5f, 1, 0.8f);
    // Halfway, green goes from 1 to 0.5 and gives 0.75, and alpha goes from 1 to 0.8 and gives
    // 0.9.
    EXPECT_TRUE(Color::Approximately(Color::Lerp(from, to, 0.5f), Color(0.5f, 0.75f, 1, 0.9f)));
    // Without the clamp, red would run on to 1 + 2 * (0 - 1) = -1; a factor of -1 would give 2.
    // Clamped factors must return the end colours themselves, so these compare with equality.
    EXPECT_EQ(Color::Lerp(from, to, 2), to);
    EXPECT_EQ(Color::Lerp(from, to, -1), from);
}

}  // namespace
