// Buttons, toggles and touch routing: clicks, cancelled drags, disabled controls, claims, drags
// handed to an enclosing list.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class ControlsTest : public testsupport::UiFixture {
protected:
    void SetUp() override {
        button = &MakeButton("Play", {0.5f, 0.5f}, {300, 120});
        button->onClick.AddListener([this] { ++clicks; });
        at = CentreOf(button->gameObject());
    }
    Button* button = nullptr;
    Vector2 at;
    int clicks = 0;
};

TEST_F(ControlsTest, APressAndAReleaseInsideClickOnceAndThePressShows) {
    Image& image = *button->gameObject().GetComponent<Image>();
    Down(at);
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(image.stateTint, button->pressedColor);
    EXPECT_EQ(clicks, 0);      // not on the press
    Move({at.x + 100, at.y});  // still inside
    EXPECT_TRUE(button->pressed());
    Up({at.x + 100, at.y});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(image.stateTint, button->normalColor);
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ADragThatLeavesCancelsEvenIfItComesBack) {
    Down(at);
    Move({at.x, at.y + 500});
    EXPECT_FALSE(button->pressed());
    Move(at);
    EXPECT_FALSE(button->pressed());
    Up(at);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ControlsTest, AReleaseOnAnotherButtonClicksNeither) {
    Button& other = MakeButton("Other", {0.5f, 0.2f}, {300, 120});
    int otherClicks = 0;
    other.onClick.AddListener([&] { ++otherClicks; });
    Down(at);
    const Vector2 there = CentreOf(other.gameObject());
    Move(there);
    Up(there);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(otherClicks, 0);
}

TEST_F(ControlsTest, ANotInteractableButtonShowsDisabledTakesTheTouchAndNeverClicks) {
    button->SetInteractable(false);
    EXPECT_EQ(button->gameObject().GetComponent<Image>()->stateTint, button->disabledColor);
    Down(at);
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(platform.Input().touchCount(), 0);  // still kept from the game
    Up(at);
    EXPECT_EQ(clicks, 0);
    // Turned off in the middle of a press: the press is cancelled.
    button->SetInteractable(true);
    Down(at);
    button->SetInteractable(false);
    Up(at);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ControlsTest, HiddenButtonsTakeNoTouchAndListenersCanBeRemoved) {
    button->gameObject().SetActive(false);
    Down(at);
    EXPECT_EQ(platform.Input().touchCount(), 1);  // the game sees it
    Up(at);
    EXPECT_EQ(clicks, 0);

    button->gameObject().SetActive(true);
    int second = 0;
    const int id = button->onClick.AddListener([&] { ++second; });
    button->onClick.RemoveListener(id);
    Down(at);
    Up(at);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(second, 0);
    button->onClick.RemoveAllListeners();
    Down(at);
    Up(at);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, AClickListenerMayHideItsOwnScreen) {
    button->onClick.AddListener([this] { button->gameObject().SetActive(false); });
    Down(at);
    Up(at);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->gameObject().activeSelf());
    Frame();
}

TEST_F(ControlsTest, TouchesOnControlsAreClaimedAndOthersReachTheGame) {
    // The topmost control wins: a button over a blocking panel.
    GameObject& panel = Child("Panel", {0.5f, 0.5f}, {1000, 1000});
    panel.AddComponent<Image>([](Image& i) { i.raycastTarget = true; });
    Button& onTop = MakeButton("OnTop", {0.5f, 0.5f}, {100, 100}, &panel);
    int top = 0;
    onTop.onClick.AddListener([&] { ++top; });
    const Vector2 centre = CentreOf(panel);

    InputState& in = platform.Input();
    // The mouse is touch 0 and the mouse source at once, as the window feeds it.
    in.TouchDown(0, centre);
    in.MouseDown(centre);
    Frame();
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_EQ(in.allTouchCount(), 1);
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_FALSE(in.GetMouseButton(0));
    in.TouchUp(0, centre);
    in.MouseUp(centre);
    Frame();
    EXPECT_FALSE(in.GetMouseButtonUp(0));
    EXPECT_EQ(top, 1);
    EXPECT_EQ(clicks, 0);

    // On the panel but off the button: kept from the game, clicks nothing.
    Down({centre.x + 300, centre.y});
    EXPECT_EQ(in.touchCount(), 0);
    Up({centre.x + 300, centre.y});
    EXPECT_EQ(top, 1);

    // Off every control: the game sees the touch and the mouse, all the way to its end, even
    // when it moves over a control.
    in.TouchDown(0, {10, 10});
    in.MouseDown({10, 10});
    Frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    Move(centre);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    Up(centre);
    EXPECT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(top, 1);
}

// A quick finger brings its press and first moves in one frame: the control under the press
// takes the touch, wherever the finger is by the time the frame runs.
TEST_F(ControlsTest, AFlickBelongsToWhatLayUnderItsPress) {
    const Vector2 outside{at.x, at.y + 500};
    struct Case {
        const char* name;
        Vector2 press, moveTo;
        bool claimed;  // kept from the game
        int clicks;    // after a release where the move went
    };
    const Case cases[] = {
        {"on the button, moved within it", at, {at.x + 100, at.y}, true, 1},
        {"on the button, flicked off it", at, outside, true, 0},
        {"off every control, flicked onto the button", outside, at, false, 0},
    };
    InputState& in = platform.Input();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        in.TouchDown(0, c.press);
        in.TouchMove(0, c.moveTo);
        Frame();
        EXPECT_EQ(in.touchCount(), c.claimed ? 0 : 1);
        Up(c.moveTo);
        EXPECT_EQ(clicks, c.clicks);
        Frame();
    }
}

TEST_F(ControlsTest, TwoFingersOnTwoControlsAreIndependent) {
    Button& other = MakeButton("Other", {0.5f, 0.2f}, {300, 120});
    int otherClicks = 0;
    other.onClick.AddListener([&] { ++otherClicks; });
    const Vector2 there = CentreOf(other.gameObject());
    Down(at, 0);
    Down(there, 1);
    Down({5, 5}, 2);
    ASSERT_EQ(platform.Input().touchCount(), 1);
    EXPECT_EQ(platform.Input().GetTouch(0).fingerId, 2);
    Up(there, 1);
    EXPECT_EQ(otherClicks, 1);
    EXPECT_EQ(clicks, 0);
    Up(at, 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ATogglePlaysItsLooksAndTellsOnlyChanges) {
    GameObject& sw = Child("Sound", {0.5f, 0.8f}, {200, 100});
    sw.AddComponent<Image>();
    GameObject& on = Child("On", {0.5f, 0.5f}, {50, 50}, {0, 0}, &sw);
    GameObject& off = Child("Off", {0.5f, 0.5f}, {50, 50}, {0, 0}, &sw);
    Toggle& t = sw.AddComponent<Toggle>([&](Toggle& tg) {
        tg.onGraphic = scene.HandleOf(on);
        tg.offGraphic = scene.HandleOf(off);
    });
    std::vector<bool> heard;
    t.onValueChanged.AddListener([&](bool v) { heard.push_back(v); });
    EXPECT_FALSE(t.isOn());
    EXPECT_FALSE(on.activeSelf());
    EXPECT_TRUE(off.activeSelf());

    const Vector2 p = CentreOf(sw);
    Down(p);
    Up(p);
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(on.activeSelf());
    EXPECT_FALSE(off.activeSelf());
    t.SetIsOn(true);          // no change: nothing heard
    t.SetIsOn(false, false);  // set quietly
    EXPECT_FALSE(on.activeSelf());
    Down(p);
    Move({p.x, p.y + 400});  // dragged off: no flip
    Up({p.x, p.y + 400});
    Down(p);
    Up(p);
    EXPECT_EQ(heard, (std::vector<bool>{true, true}));
}

class WideWindowTest : public testsupport::UiFixture {
protected:
    WideWindowTest() : UiFixture(1920, 1080) {}
};

TEST_F(WideWindowTest, TouchesFindControlsWhereTheyAreDrawnAndTheBarsHoldNone) {
    GameObject& o = Child("Corner", {0, 0}, {200, 100}, {150, 100});
    o.AddComponent<Image>();
    int clicks = 0;
    o.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    DrawList list;
    BuildDrawList(scene, *camera, 1920, 1080, list);
    ASSERT_EQ(list.commands.size(), 1u);
    const DrawCommand& c = list.commands[0];
    // The column is 810 px wide from x = 555; the canvas is 0.5625 px a unit.
    EXPECT_NEAR(c.minX, 555 + 50 * 0.5625f, 0.01);
    EXPECT_NEAR(c.maxY, 1080 - 50 * 0.5625f, 0.01);
    const UiRect screen =
        Canvas::ScreenRectOf(*o.GetComponent<RectTransform>(), canvas->FitFor(1920, 1080));
    EXPECT_NEAR(screen.x, c.minX, 0.01);
    EXPECT_NEAR(screen.y, 1080 - c.maxY, 0.01);
    EXPECT_NEAR(screen.width, c.maxX - c.minX, 0.01);

    // The drawn rectangle's centre, as a touch (bottom-left origin), clicks it.
    const Vector2 at{(c.minX + c.maxX) / 2, 1080 - (c.minY + c.maxY) / 2};
    Down(at);
    Up(at);
    EXPECT_EQ(clicks, 1);
    // Left of the column, level with the button: a bar, so the game's.
    Down({at.x - 300, at.y});
    EXPECT_EQ(platform.Input().touchCount(), 1);
    Up({at.x - 300, at.y});
    EXPECT_EQ(clicks, 1);
}

// A list stand-in: takes drags from the buttons inside it.
class DragTaker : public PointerTarget {
public:
    bool TakesDrags() const override { return true; }
    void OnDragBegin(const PointerEvent& e) override { events.push_back("begin " + Y(e)); }
    void OnDrag(const PointerEvent& e) override { events.push_back("drag " + Y(e)); }
    void OnDragEnd(const PointerEvent& e) override { events.push_back("end " + Y(e)); }
    void OnPointerUp(const PointerEvent&) override { events.push_back("up"); }
    std::vector<std::string> events;

private:
    static std::string Y(const PointerEvent& e) {
        return std::to_string(static_cast<int>(e.position.y - e.pressPosition.y));
    }
};

TEST_F(ControlsTest, ADragOverAButtonInsideAListMovesTheListAndCancelsTheButton) {
    GameObject& list = Child("List", {0.5f, 0.5f}, {800, 1200});
    auto& taker = list.AddComponent<DragTaker>();
    Button& entry = MakeButton("Entry", {0.5f, 0.5f}, {300, 300}, &list);
    int entryClicks = 0;
    entry.onClick.AddListener([&] { ++entryClicks; });
    const Vector2 p = CentreOf(entry.gameObject());

    Down(p);
    EXPECT_TRUE(entry.pressed());
    Move({p.x, p.y + 10});  // under the threshold: still a press
    EXPECT_TRUE(entry.pressed());
    EXPECT_TRUE(taker.events.empty());
    Move({p.x, p.y + 60});
    EXPECT_FALSE(entry.pressed());
    Move({p.x, p.y + 100});
    Up({p.x, p.y + 100});
    EXPECT_EQ(entryClicks, 0);
    EXPECT_EQ(taker.events, (std::vector<std::string>{"begin 60", "drag 100", "end 100"}));

    // A tap on the entry still clicks it; a tap on the list itself is a release on the list.
    Down(p);
    Up(p);
    EXPECT_EQ(entryClicks, 1);
    const Vector2 bare{p.x, p.y + 400};
    Down(bare);
    Up(bare);
    EXPECT_EQ(taker.events.back(), "up");
}

// One finger's click destroys a control that another finger presses in the same frame, after
// the canvas laid out its touches: the press goes to what lies beneath, never to the dead one.
TEST_F(ControlsTest, APressOnAControlDestroyedEarlierInItsFrameGoesToWhatLiesBeneath) {
    for (const bool immediately : {true, false}) {
        SCOPED_TRACE(immediately ? "destroyed at once" : "destroyed at the frame's end");
        Button& under = MakeButton("Under", {0.5f, 0.2f}, {400, 200});
        Button& over = MakeButton("Over", {0.5f, 0.2f}, {300, 120});
        int underClicks = 0, overClicks = 0;
        under.onClick.AddListener([&] { ++underClicks; });
        over.onClick.AddListener([&] { ++overClicks; });
        const Vector2 there = CentreOf(over.gameObject());
        const engine::Handle<GameObject> doomed = scene.HandleOf(over.gameObject());
        const int destroys = button->onClick.AddListener([&] {
            GameObject* o = doomed.get();
            if (o == nullptr) return;
            if (immediately) {
                scene.DestroyImmediate(*o);
            } else {
                scene.Destroy(*o);
            }
        });

        Down(at, 0);
        InputState& in = platform.Input();
        in.TouchUp(0, at);
        in.TouchDown(1, there);
        Frame();
        EXPECT_FALSE(doomed.alive());
        EXPECT_EQ(in.touchCount(), 0) << "the press is still the UI's";
        Up(there, 1);
        EXPECT_EQ(underClicks, 1);
        EXPECT_EQ(overClicks, 0);

        button->onClick.RemoveListener(destroys);
        scene.DestroyImmediate(under.gameObject());
    }
}

}  // namespace
