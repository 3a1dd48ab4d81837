// The toast card over the game: shown for the toast's duration, fading at its end, then gone
// with nothing left to wake the idle loop; a new toast replaces the shown one; touches pass.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/DrawList.h"
#include "engine/ui/Label.h"
#include "engine/ui/ToastCard.h"
#include "scene/ToastOverlay.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::ToastDuration;

class ToastOverlayTest : public testsupport::UiFixture {
protected:
    ToastOverlayTest() {
        scene::BuildToastOverlay(scene);
        card = scene.FindObjectOfType<engine::ToastCard>();
    }
    void Show(const std::string& text, ToastDuration d) {
        platform.Toasts().Show(platform.Toasts().CurrentActivity(), text, d);
        Frame();
    }
    // Runs frames until `seconds` after the toast was picked up (the frame Show ran).
    void Until(double seconds) {
        while (scene.time() < shownAt + seconds - 1e-9)
            Frame();
    }
    std::string text() const {
        return card->gameObject()
            .transform()
            .Find("Toast")
            ->Find("Text")
            ->gameObject()
            .GetComponent<engine::Label>()
            ->text;
    }
    std::size_t uiCommands() {
        engine::DrawList list;
        engine::BuildDrawList(scene, *camera, 1080, 1920, list);
        return list.commands.size() - list.sceneCommands;
    }

    engine::ToastCard* card = nullptr;
    double shownAt = 0;
};

struct DurationCase {
    ToastDuration duration;
    double seconds;
};

class ToastDurationTest : public ToastOverlayTest,
                          public ::testing::WithParamInterface<DurationCase> {};

TEST_P(ToastDurationTest, ShowsHoldsFadesAndGoes) {
    const DurationCase c = GetParam();
    ASSERT_FALSE(card->showing());
    EXPECT_EQ(uiCommands(), 0u);
    Show("abc", c.duration);
    shownAt = scene.time();
    EXPECT_TRUE(card->showing());
    EXPECT_EQ(text(), "abc");
    EXPECT_GE(uiCommands(), 2u);  // the card and its text
    // The recording the runner dumps is untouched.
    EXPECT_EQ(platform.recordedToasts().Take().size(), 1u);

    Until(c.seconds - engine::ToastCard::kFadeSeconds - 0.05);
    EXPECT_FLOAT_EQ(card->opacity(), 1);
    EXPECT_TRUE(scene.scheduler().NextDueMicros().has_value()) << "nothing wakes the idle loop";

    Until(c.seconds - engine::ToastCard::kFadeSeconds / 2);
    EXPECT_GT(card->opacity(), 0.2f);
    EXPECT_LT(card->opacity(), 0.8f);

    Until(c.seconds + 0.02);
    EXPECT_FALSE(card->showing());
    EXPECT_EQ(uiCommands(), 0u);
    EXPECT_FALSE(scene.scheduler().NextDueMicros().has_value()) << "gone, yet still waking";
}

INSTANTIATE_TEST_SUITE_P(ShortAndLong, ToastDurationTest,
                         ::testing::Values(DurationCase{ToastDuration::Short, 2.0},
                                           DurationCase{ToastDuration::Long, 3.5}));

TEST_F(ToastOverlayTest, ANewToastReplacesTheShownOneAndRestartsItsTime) {
    Show("first", ToastDuration::Short);
    shownAt = scene.time();
    Until(1.8);  // fading
    ASSERT_LT(card->opacity(), 1);
    Show("second", ToastDuration::Short);
    shownAt = scene.time();
    EXPECT_EQ(text(), "second");
    EXPECT_FLOAT_EQ(card->opacity(), 1);
    Until(1.5);  // past where the first would have ended
    EXPECT_TRUE(card->showing());
    EXPECT_FLOAT_EQ(card->opacity(), 1);
    Until(2.02);
    EXPECT_FALSE(card->showing());
}

// A touch that begins on the shown card stays the game's (a piece beneath it can be taken).
TEST_F(ToastOverlayTest, TouchesPassThroughTheCard) {
    Show("over the tray", ToastDuration::Long);
    ASSERT_TRUE(card->showing());
    ASSERT_GE(uiCommands(), 2u);  // drawn, so laid out
    const engine::Vector2 at = CentreOf(*card->card.get());
    ASSERT_GT(at.y, 300);
    Down(at);
    EXPECT_EQ(platform.Input().touchCount(), 1);
    EXPECT_FALSE(platform.Input().IsClaimed(0));
    Up(at);
}

}  // namespace
