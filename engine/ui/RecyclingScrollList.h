// A vertical list that makes cells only for the rows in view (plus a margin) and reuses them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Easing.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"
#include "engine/ui/PointerTarget.h"

namespace engine {

class Canvas;
class RecyclingScrollList;
class RectTransform;

// What a list shares with its cells; a list's user derives its own (a selection, callbacks).
struct ScrollListContext {
    virtual ~ScrollListContext() = default;
};

// The component on a cell template's root. The list gives the cell an item and places it.
class ScrollCell : public Component {
public:
    // The item the cell shows; -1 while it waits in the list's pool.
    int Index() const { return index_; }
    // The list that made the cell (unset only before the list has adopted it).
    RecyclingScrollList* list() const { return list_.get(); }

    // Called whenever the cell is given an item, and again for its item on a refresh.
    virtual void UpdateContent(int index) { (void)index; }
    // Called for every cell in view (and the margin) whenever the scroll position changes.
    // `normalizedPosition` is where the cell's centre lies across the viewport: 0 at its upper
    // edge, 1 at its lower edge (below 0 or above 1 in the margin). `localPosition` is that
    // centre's height relative to the viewport's upper edge, in canvas units (y up, so <= 0 in
    // view). This default places the cell there; an override calls it first, then adds.
    virtual void UpdatePosition(float normalizedPosition, float localPosition);

private:
    friend class RecyclingScrollList;
    int index_ = -1;
    bool stale_ = false;  // given again on the next layout (a refresh)
    Handle<RecyclingScrollList> list_;
};

// Put on the viewport object (with a RectTransform) under a Canvas. Item i occupies
// [paddingHead + i * (cellSize + spacing), ... + cellSize] down from the content's top; the
// scroll position is how far the content's top lies above the viewport's top.
//
// Motion runs on the scene's game clock: a drag follows the finger (stretched beyond the ends),
// a release keeps the last ~100 ms's speed and slows exponentially, an end that was passed
// springs back to exactly that end, the mouse wheel over the viewport steps it. A list at rest
// changes nothing, so it costs no redraw.
class RecyclingScrollList : public PointerTarget {
public:
    // Set before the list wakes: copies of it are the cells; its root carries a ScrollCell.
    Template cellTemplate;
    // Rows made beyond each edge of the viewport, so that a row coming in is ready.
    int marginCells = 1;
    // Share of the speed a glide keeps after one second.
    float decelerationRate = 0.135f;
    // Roughly the time a spring back from beyond an end takes, in seconds.
    float elasticity = 0.1f;
    // Canvas units one wheel notch scrolls; <= 0: one row.
    float wheelStep = 0;

    float CellSize() const { return cellSize_; }
    float PaddingHead() const { return paddingHead_; }
    float PaddingTail() const { return paddingTail_; }
    float Spacing() const { return spacing_; }
    // Each re-lays out the list (the position keeps to the new ends).
    void SetCellSize(float size);
    void SetPaddingHead(float padding);
    void SetPaddingTail(float padding);
    void SetSpacing(float spacing);

    int DataCount() const { return dataCount_; }
    // Replaces the items (now `dataCount` of them) and gives every cell in view its item again.
    void UpdateContents(int dataCount);
    // Gives every cell in view its item again (the items changed, not their number).
    void Refresh();

    // Puts item `index` (clamped to the items) at `alignment` of the viewport: 0 with its top at
    // the upper edge, 0.5 centred, 1 with its bottom at the lower edge, as far as the ends allow.
    // Stops any glide or animated scroll.
    void JumpTo(int index, float alignment);
    // The same over `duration` seconds of game time along `ease` (a duration <= 0 jumps).
    void ScrollTo(int index, float duration, Ease ease, float alignment);
    // The position JumpTo would give, kept within the ends.
    float PositionFor(int index, float alignment);

    float ScrollPosition() const { return position_; }
    float MaxScrollPosition();
    float ViewportHeight();
    float velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }
    bool animating() const { return animating_; }
    // Neither dragged, gliding, springing back nor animating.
    bool AtRest() const;

    void SetContext(std::unique_ptr<ScrollListContext> context) { context_ = std::move(context); }
    ScrollListContext* context() const { return context_.get(); }

    // The content object the cells live under (made when the list wakes).
    GameObject* content() const { return content_.get(); }
    // The cells showing an item now (in view or in the margin), in no particular order.
    std::vector<ScrollCell*> ActiveCells() const;
    // Cells made from the template so far: the list never destroys one.
    int createdCells() const { return static_cast<int>(cells_.size()); }

    bool TakesDrags() const override { return true; }
    void OnDragBegin(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnDragEnd(const PointerEvent& e) override;
    // The touch went elsewhere (the list hidden): the drag ends without a glide.
    void OnPointerCancel() override;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    struct Sample {
        std::int64_t micros;
        float position;
    };
    float Pitch() const { return cellSize_ + spacing_; }
    float ContentHeight() const;
    Canvas* FindCanvas();
    // The viewport's last laid-out rectangle, laying out the canvas once if there was none.
    bool EnsureViewport();
    void SetGeometry(float& field, float value);
    void StopMotion();
    void Step(float dt);
    void Wheel();
    void CatchOnTouch();
    // Assigns cells to the items in range, pools the others, places them; creates cells only
    // when the pool cannot cover the range.
    void Layout();
    void MakeCells(int wanted);
    float Rubber(float raw);
    float Unrubber(float shown);

    int dataCount_ = 0;
    float cellSize_ = 100;
    float paddingHead_ = 0, paddingTail_ = 0, spacing_ = 0;

    float position_ = 0;
    float velocity_ = 0;  // canvas units per second, along the position
    bool dragging_ = false;
    int dragFinger_ = -1;
    float dragStartRaw_ = 0;
    float dragStartY_ = 0;
    std::vector<Sample> samples_;

    bool animating_ = false;
    std::int64_t animStart_ = 0;
    float animDuration_ = 0;
    float animFrom_ = 0, animTo_ = 0;
    Ease animEase_ = Ease::InOutQuint;

    bool dirty_ = true;
    float laidOutPosition_ = 0;
    float laidOutViewport_ = -1;
    Handle<GameObject> content_;
    Handle<Canvas> canvas_;
    std::vector<Handle<ScrollCell>> cells_;
    std::unique_ptr<ScrollListContext> context_;
};

}  // namespace engine
