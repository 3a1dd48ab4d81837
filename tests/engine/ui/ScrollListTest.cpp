// The recycling list: cells only for the rows in view and reused, glides, soft ends, jumps and
// eased scrolls, the wheel, taps against drags on a button in a cell, and a list at rest.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

#include "engine/core/Template.h"
#include "engine/render/DrawList.h"
#include "engine/ui/RecyclingScrollList.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class RowCell : public ScrollCell {
public:
    std::vector<int> contents;
    int positions = 0;
    float normalized = 0, local = 0;

    void UpdateContent(int index) override {
        contents.push_back(index);
        // Rows look different, so the picture shows where the list stands.
        gameObject().GetComponent<Image>()->color =
            Color(static_cast<float>(index) / 50, 0.5f, 0.5f);
    }
    void UpdatePosition(float normalizedPosition, float localPosition) override {
        ScrollCell::UpdatePosition(normalizedPosition, localPosition);
        ++positions;
        normalized = normalizedPosition;
        local = localPosition;
    }
};

// A 900 x 1000 viewport in the middle of a 1080 x 1920 screen (one canvas unit a pixel, so
// screen points are canvas units): rows of 200 with no padding show exactly five.
class ScrollListTest : public testsupport::UiFixture {
protected:
    void SetUp() override {
        viewport = &Child("List", {0.5f, 0.5f}, {900, 1000});
        list = &viewport->AddComponent<RecyclingScrollList>([this](RecyclingScrollList& l) {
            l.cellTemplate = Template("Row", [this](Scene& s, Transform* parent) -> GameObject& {
                ++copies;
                GameObject& row = s.CreateGameObject("Row", parent);
                row.AddComponent<RectTransform>([](RectTransform& r) {
                    r.Stretch({0, 1}, {1, 1}, {10, 0}, {-10, 0});
                });
                row.AddComponent<Image>();
                RowCell& cell = row.AddComponent<RowCell>();
                GameObject& play = s.CreateGameObject("Play", &row.transform());
                play.AddComponent<RectTransform>([](RectTransform& r) {
                    r.Place({0.5f, 0.5f}, {300, 120});
                });
                play.AddComponent<Image>();
                Button& b = play.AddComponent<Button>();
                b.onClick.AddListener(
                    [this, h = s.HandleOf(cell)] { clicks.push_back(h->Index()); });
                return row;
            });
        });
        list->SetCellSize(200);
        list->UpdateContents(50);
        Frame();
    }

    RowCell* CellFor(int index) {
        for (ScrollCell* c : list->ActiveCells())
            if (c->Index() == index) return static_cast<RowCell*>(c);
        return nullptr;
    }
    std::set<int> ActiveIndices() {
        std::set<int> out;
        for (ScrollCell* c : list->ActiveCells()) {
            EXPECT_TRUE(out.insert(c->Index()).second) << "two cells show item " << c->Index();
        }
        return out;
    }
    std::set<int> ShownIndices() {
        std::set<int> out;
        for (ScrollCell* c : list->ActiveCells())
            if (c->gameObject().activeSelf()) out.insert(c->Index());
        return out;
    }
    // The items a viewport at this position shows, plus one row each side.
    std::set<int> Expected(bool withMargin) {
        const float p = list->ScrollPosition(), m = withMargin ? 200.0f : 0.0f;
        std::set<int> out;
        for (int i = 0; i < list->DataCount(); ++i) {
            const float top = 200.0f * static_cast<float>(i);
            if (top < p + 1000 + m && top + 200 > p - m) out.insert(i);
        }
        return out;
    }
    // A drag by `dy` in steps of `step` per frame, starting at `from`; no release.
    void DragBy(float dy, float step, Vector2 from = {540, 800}) {
        Down(from);
        const int n = static_cast<int>(std::ceil(std::abs(dy) / step));
        for (int i = 1; i <= n; ++i)
            Move({from.x, from.y + dy * static_cast<float>(i) / static_cast<float>(n)});
    }
    void Release() { Up(lastTouch()); }
    Vector2 lastTouch() {
        const InputState& in = platform.Input();
        return in.allTouchCount() > 0 ? in.GetAnyTouch(0).position : Vector2{540, 800};
    }
    int Settle(int maxFrames = 1000) {
        int n = 0;
        while (!list->AtRest() && n < maxFrames) {
            Frame();
            ++n;
        }
        return n;
    }
    std::uint64_t Hash() {
        BuildDrawList(scene, *camera, 1080, 1920, drawList);
        return drawList.hash;
    }

    GameObject* viewport = nullptr;
    RecyclingScrollList* list = nullptr;
    int copies = 0;
    std::vector<int> clicks;
    DrawList drawList;
};

TEST_F(ScrollListTest, OnlyTheRowsInViewAndTheMarginExistAndScrollingMakesNoMore) {
    EXPECT_EQ(ActiveIndices(), Expected(true));  // rows 0..5: five in view, one below
    EXPECT_EQ(ShownIndices(), Expected(false));
    EXPECT_LE(copies, 9);  // what the widest range of this viewport needs, not 50
    EXPECT_EQ(copies, list->createdCells());
    for (int i : ActiveIndices())
        EXPECT_EQ(CellFor(i)->contents.back(), i);

    const std::size_t objects = scene.objectCount();
    const int made = copies;
    // Down the whole list by drags and glides, jumps and an eased scroll, and back up.
    for (int k = 0; k < 6; ++k) {
        DragBy(900, 90);
        Release();
        for (int f = 0; f < 5; ++f) {
            Frame();
            EXPECT_EQ(ActiveIndices(), Expected(true)) << "at " << list->ScrollPosition();
            EXPECT_EQ(ShownIndices(), Expected(false));
        }
        Settle();
    }
    list->JumpTo(37, 0.5f);
    EXPECT_EQ(ActiveIndices(), Expected(true));
    list->ScrollTo(3, 0.5f, Ease::InOutQuint, 0);
    for (int f = 0; f < 60; ++f)
        Frame();
    EXPECT_EQ(ActiveIndices(), Expected(true));
    for (int i : ActiveIndices())
        EXPECT_EQ(CellFor(i)->contents.back(), i) << "a reused cell shows its new item";
    EXPECT_EQ(copies, made);
    EXPECT_EQ(scene.objectCount(), objects);
}

TEST_F(ScrollListTest, AFlingKeepsMovingSlowsDownAndStops) {
    DragBy(600, 100);  // 100 units a 10 ms frame: 10000 units a second
    const float released = list->ScrollPosition();
    EXPECT_FLOAT_EQ(released, 500);  // follows the finger from where the drag was taken
    Release();
    // The speed of the last 100 ms, after the release frame's own step of the glide.
    EXPECT_NEAR(list->velocity(), 10000 * std::pow(list->decelerationRate, 0.01f), 1);
    std::vector<float> steps;
    float last = list->ScrollPosition();
    while (!list->AtRest() && steps.size() < 1000) {
        Frame();
        steps.push_back(list->ScrollPosition() - last);
        last = list->ScrollPosition();
    }
    ASSERT_LT(steps.size(), 1000u) << "the glide never stopped";
    EXPECT_GT(steps.front(), 90);                     // still at the finger's speed
    EXPECT_GT(last - released, 3000);                 // it travelled on
    for (std::size_t i = 1; i < steps.size(); ++i) {  // and slowed down all the way
        EXPECT_LE(steps[i], steps[i - 1]) << "frame " << i;
        EXPECT_GE(steps[i], 0);
    }
    for (int f = 0; f < 10; ++f)
        Frame();
    EXPECT_EQ(list->ScrollPosition(), last);  // stopped for good
}

TEST_F(ScrollListTest, AFingerThatRestsBeforeLettingGoOrCatchesTheListLeavesNoGlide) {
    DragBy(600, 100);
    for (int f = 0; f < 12; ++f)  // held still for 120 ms
        Frame();
    Release();
    EXPECT_EQ(list->velocity(), 0);
    const float at = list->ScrollPosition();
    Frame();
    EXPECT_EQ(list->ScrollPosition(), at);

    DragBy(-400, 100);
    Release();
    ASSERT_LT(list->velocity(), 0);
    Frame();
    Down({540, 700});  // a touch on the gliding list stops it
    const float caught = list->ScrollPosition();
    Frame();
    Frame();
    EXPECT_EQ(list->ScrollPosition(), caught);
    Up({540, 700});
}

TEST_F(ScrollListTest, BeyondTheEndsADragStretchesLessThanTheFingerAndSpringsBackExactly) {
    struct Case {
        const char* what;
        int jumpTo;    // item put at the upper edge first
        float drag;    // finger travel
        float step;    // per frame
        bool release;  // fling: let go while moving
    };
    const float max = 50 * 200 - 1000;
    const Case cases[] = {
        {"pulled down at the top", 0, -400, 40, false},
        {"pushed up at the bottom", 49, 400, 40, false},
        {"flung into the bottom", 40, 900, 150, true},
        {"flung into the top", 6, -900, 150, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->JumpTo(c.jumpTo, 0);
        const float end = c.drag < 0 ? 0 : max;
        DragBy(c.drag, c.step, {540, c.drag < 0 ? 1400.0f : 600.0f});
        if (!c.release) {
            Frame();
            const float over = std::abs(list->ScrollPosition() - end);
            EXPECT_GT(over, 0);
            EXPECT_LT(over, std::abs(c.drag) - PointerTarget::kDragThreshold);
            EXPECT_LT(over, 1000);
            // Rows beyond the end are not made up.
            EXPECT_EQ(ActiveIndices(), Expected(true));
        }
        Release();
        bool passed = false;
        for (int f = 0; f < 1000 && !list->AtRest(); ++f) {
            Frame();
            passed = passed || list->ScrollPosition() < 0 || list->ScrollPosition() > max;
        }
        if (c.release) {
            EXPECT_TRUE(passed) << "the fling should carry it past the end";
        }
        EXPECT_TRUE(list->AtRest());
        EXPECT_EQ(list->ScrollPosition(), end);
        EXPECT_EQ(list->velocity(), 0);
    }
}

TEST_F(ScrollListTest, JumpsAndScrollsPutTheItemAtTheAlignmentAsFarAsTheEndsAllow) {
    list->SetPaddingHead(50);
    list->SetPaddingTail(30);
    list->SetSpacing(10);  // item i's top at 50 + 210 i; the content 10570 long
    const float max = 10570 - 1000;
    struct Case {
        int index;
        float alignment;
        float position;
    };
    const Case cases[] = {
        {0, 0, 50},       {0, 0.5f, 0},  {0, 1, 0},    {25, 0, 5300},
        {25, 0.5f, 4900}, {25, 1, 4500}, {49, 0, max}, {49, 0.5f, max},
        {49, 1, 9540},    {99, 1, 9540}, {-3, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "item " << c.index << " at " << c.alignment);
        list->JumpTo(c.index, c.alignment);
        EXPECT_FLOAT_EQ(list->ScrollPosition(), c.position);
        list->JumpTo(c.index == 25 ? 0 : 25, 0.5f);
        list->ScrollTo(c.index, 0.2f, Ease::InOutQuint, c.alignment);
        for (int f = 0; f < 25; ++f)
            Frame();
        EXPECT_FLOAT_EQ(list->ScrollPosition(), c.position);
        EXPECT_FALSE(list->animating());
    }
    // Where it lands on the canvas: item 25 centred in the viewport.
    list->JumpTo(25, 0.5f);
    CentreOf(*viewport);  // lays the canvas out
    const UiRect cell = CellFor(25)->gameObject().GetComponent<RectTransform>()->canvasRect();
    const UiRect view = viewport->GetComponent<RectTransform>()->canvasRect();
    EXPECT_FLOAT_EQ(cell.center().y, view.center().y);
    EXPECT_FLOAT_EQ(cell.height, 200);
    EXPECT_FLOAT_EQ(cell.width, 880);
}

TEST_F(ScrollListTest, AnEasedScrollFollowsItsCurveAndAJumpStopsIt) {
    list->JumpTo(0, 0);
    list->ScrollTo(25, 0.4f, Ease::InOutQuint, 0);  // to 5000 over 40 frames
    EXPECT_EQ(list->ScrollPosition(), 0);
    const float expected[] = {0, 5000 * 0.015625f, 2500, 5000 * 0.984375f, 5000};
    for (int quarter = 0; quarter <= 4; ++quarter) {
        SCOPED_TRACE(quarter);
        EXPECT_NEAR(list->ScrollPosition(), expected[quarter], 0.01f);
        EXPECT_NEAR(list->ScrollPosition(), 5000 * EaseValue(Ease::InOutQuint, quarter / 4.0f),
                    0.01f);
        for (int f = 0; f < 10 && quarter < 4; ++f)
            Frame();
    }
    EXPECT_FALSE(list->animating());
    Frame();
    EXPECT_EQ(list->ScrollPosition(), 5000);

    list->ScrollTo(0, 0.4f, Ease::Linear, 0);
    for (int f = 0; f < 10; ++f)
        Frame();
    EXPECT_NEAR(list->ScrollPosition(), 3750, 0.01f);
    list->JumpTo(10, 0);
    for (int f = 0; f < 40; ++f)
        Frame();
    EXPECT_EQ(list->ScrollPosition(), 2000);
    EXPECT_TRUE(list->AtRest());
}

TEST_F(ScrollListTest, TheWheelOverTheListStepsItWithinTheEnds) {
    InputState& in = platform.Input();
    in.MouseMove({540, 900});
    in.MouseWheel({0, -1});  // towards the user: further down the list
    Frame();
    EXPECT_EQ(in.mouseScrollDelta().y, -1);
    EXPECT_EQ(list->ScrollPosition(), 200);  // a row a notch
    Frame();
    EXPECT_EQ(in.mouseScrollDelta().y, 0);  // each notch counts once
    EXPECT_EQ(list->ScrollPosition(), 200);

    in.MouseWheel({0, -1.5f});  // a precise wheel's fraction, two events in one frame
    in.MouseWheel({0, -1});
    Frame();
    EXPECT_EQ(list->ScrollPosition(), 700);
    in.MouseWheel({0, 10});
    Frame();
    EXPECT_EQ(list->ScrollPosition(), 0);  // stops at the top, no stretch
    list->wheelStep = 75;
    in.MouseWheel({0, -2});
    Frame();
    EXPECT_EQ(list->ScrollPosition(), 150);
    list->JumpTo(49, 1);
    in.MouseWheel({0, -3});
    Frame();
    EXPECT_EQ(list->ScrollPosition(), 9000);

    in.MouseMove({540, 1700});  // above the viewport
    in.MouseWheel({0, 3});
    Frame();
    EXPECT_EQ(list->ScrollPosition(), 9000);
    EXPECT_EQ(ActiveIndices(), Expected(true));
}

TEST_F(ScrollListTest, ATapOnACellsButtonClicksButADragOnItMovesTheListInstead) {
    const Vector2 row2 = CentreOf(CellFor(2)->gameObject().transform().GetChild(0).gameObject());
    Down(row2);
    Up(row2);
    EXPECT_EQ(clicks, std::vector<int>{2});

    Down(row2);
    Move({row2.x, row2.y + 10});  // a shaky tap is still a tap
    Up({row2.x, row2.y + 10});
    EXPECT_EQ(clicks, (std::vector<int>{2, 2}));

    Down(row2);
    Move({row2.x, row2.y + 30});  // past the threshold: the list takes the touch
    Button* b = CellFor(2)->gameObject().GetComponentInChildren<Button>();
    EXPECT_FALSE(b->pressed());
    Move({row2.x, row2.y + 230});
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 200);
    Frame();
    Up({row2.x, row2.y + 230});
    EXPECT_EQ(clicks, (std::vector<int>{2, 2})) << "a drag is no click";
    Settle();

    // After scrolling, the button at the same place belongs to a reused cell with a new item.
    list->JumpTo(20, 0);
    Down(row2);
    Up(row2);
    EXPECT_EQ(clicks, (std::vector<int>{2, 2, 22}));
}

TEST_F(ScrollListTest, EveryCellInRangeIsPlacedAcrossTheViewportWheneverThePositionChanges) {
    struct Case {
        int index;
        float normalized;
    };
    auto check = [&](float position, std::initializer_list<Case> cases) {
        SCOPED_TRACE(position);
        for (const Case& c : cases) {
            RowCell* cell = CellFor(c.index);
            ASSERT_NE(cell, nullptr) << c.index;
            EXPECT_FLOAT_EQ(cell->normalized, c.normalized) << c.index;
            EXPECT_FLOAT_EQ(cell->local, -1000 * c.normalized) << c.index;
            // The default placement ran first: the cell sits where it was told.
            EXPECT_FLOAT_EQ(cell->gameObject().GetComponent<RectTransform>()->anchoredPosition.y,
                            cell->local);
        }
    };
    check(0, {{0, 0.1f}, {2, 0.5f}, {4, 0.9f}, {5, 1.1f}});
    list->JumpTo(3, 0);  // 600
    check(600, {{2, -0.1f}, {3, 0.1f}, {5, 0.5f}, {8, 1.1f}});

    DragBy(100, 50);  // taken at the first move, 50 further at the second: 650
    ASSERT_FLOAT_EQ(list->ScrollPosition(), 650);
    for (ScrollCell* c : list->ActiveCells()) {
        const float centre = 200 * static_cast<float>(c->Index()) + 100 - 650;
        EXPECT_FLOAT_EQ(static_cast<RowCell*>(c)->normalized, centre / 1000) << c->Index();
    }
    Release();
    Settle();

    // At rest nothing is placed or refreshed again, and the frame stays the same.
    int placed = 0, given = 0;
    for (ScrollCell* c : list->ActiveCells()) {
        placed += static_cast<RowCell*>(c)->positions;
        given += static_cast<int>(static_cast<RowCell*>(c)->contents.size());
    }
    const std::uint64_t still = Hash();
    for (int f = 0; f < 5; ++f)
        Frame();
    EXPECT_EQ(Hash(), still);
    int placedAfter = 0, givenAfter = 0;
    for (ScrollCell* c : list->ActiveCells()) {
        placedAfter += static_cast<RowCell*>(c)->positions;
        givenAfter += static_cast<int>(static_cast<RowCell*>(c)->contents.size());
    }
    EXPECT_EQ(placedAfter, placed);
    EXPECT_EQ(givenAfter, given);
    list->JumpTo(30, 0);
    EXPECT_NE(Hash(), still);
}

TEST_F(ScrollListTest, ReplacingTheItemsOrRefreshingGivesEveryCellInRangeItsItemOnce) {
    list->JumpTo(45, 0);  // 9000: rows 44..49 in range
    for (ScrollCell* c : list->ActiveCells())
        static_cast<RowCell*>(c)->contents.clear();
    list->Refresh();
    for (ScrollCell* c : list->ActiveCells())
        EXPECT_EQ(static_cast<RowCell*>(c)->contents, std::vector<int>{c->Index()});

    list->UpdateContents(8);  // shorter than where it stood: kept to the new end
    EXPECT_EQ(list->ScrollPosition(), 600);
    EXPECT_EQ(ActiveIndices(), (std::set<int>{2, 3, 4, 5, 6, 7}));
    for (ScrollCell* c : list->ActiveCells())
        EXPECT_EQ(static_cast<RowCell*>(c)->contents.back(), c->Index());

    list->UpdateContents(3);  // fewer than fill the viewport: nothing to scroll
    EXPECT_EQ(list->MaxScrollPosition(), 0);
    EXPECT_EQ(ActiveIndices(), (std::set<int>{0, 1, 2}));
    DragBy(300, 100);
    Release();
    Settle();
    EXPECT_EQ(list->ScrollPosition(), 0);

    list->UpdateContents(0);
    EXPECT_TRUE(list->ActiveCells().empty());
    list->JumpTo(5, 0.5f);
    EXPECT_EQ(list->ScrollPosition(), 0);
}

TEST_F(ScrollListTest, ATemplateWithoutACellIsNamed) {
    GameObject& v = Child("Bad", {0.5f, 0.5f}, {900, 1000});
    auto& bad = v.AddComponent<RecyclingScrollList>([](RecyclingScrollList& l) {
        l.cellTemplate = Template("Plain row", [](Scene& s, Transform* parent) -> GameObject& {
            return s.CreateGameObject("Row", parent);
        });
    });
    try {
        bad.UpdateContents(4);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"Plain row\" has no ScrollCell"), std::string::npos)
            << e.what();
    }
}

}  // namespace
