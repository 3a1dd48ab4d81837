// Recycling list: cell pool and placement, drag with glide and soft ends, wheel, jumps and eased
// scrolls.
#include "engine/ui/RecyclingScrollList.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Below this speed (canvas units per second) a glide has stopped.
constexpr float kStopSpeed = 10;
// Within this of an end a spring back is there: snapped, so it ends exactly on the end.
constexpr float kSnap = 0.1f;
// How far back a release looks for the speed it keeps.
constexpr std::int64_t kVelocityWindowMicros = 100'000;
// A release this soon after the last move keeps the speed up to that move (the lift itself
// comes on a later frame than the last move).
constexpr std::int64_t kReleaseGraceMicros = 40'000;
// How strongly a drag beyond an end is held back (the stretch never reaches a viewport).
constexpr float kRubber = 0.55f;

}  // namespace

// Cells hang from the content's top edge with their pivot in the middle, so `localPosition` is
// minus the distance down to the cell's centre. Only y is written; the template's horizontal
// placement stays.
void ScrollCell::UpdatePosition(float /*normalizedPosition*/, float localPosition) {
    if (auto* rt = gameObject().GetComponent<RectTransform>())
        rt->anchoredPosition.y = localPosition;
}

// The content rectangle fills the list and never scrolls itself; Layout moves the cells inside it
// instead. Layout does nothing until this handle is set.
void RecyclingScrollList::Awake() {
    GameObject& c = scene().CreateGameObject("Content", &transform());
    c.AddComponent<RectTransform>([](RectTransform& r) { r.Stretch({0, 0}, {1, 1}); });
    content_ = scene().HandleOf(c);
}

// Ends a drag and a glide, but not an eased scroll: that one is timed from its start, so Step can
// still pick it up later.
void RecyclingScrollList::OnDisable() {
    dragging_ = false;
    velocity_ = 0;
}

void RecyclingScrollList::OnPointerCancel() {
    dragging_ = false;
    velocity_ = 0;
}

// The canvas is searched for from this object upwards and remembered by handle; when the handle no
// longer resolves, the search runs again.
Canvas* RecyclingScrollList::FindCanvas() {
    if (Canvas* c = canvas_.get()) return c;
    for (Transform* t = &transform(); t != nullptr; t = t->parent()) {
        if (auto* c = t->gameObject().GetComponent<Canvas>()) {
            canvas_ = scene().HandleOf(*c);
            return c;
        }
    }
    return nullptr;
}

// False means there is no usable height, and callers must then neither divide by it nor place
// cells.
bool RecyclingScrollList::EnsureViewport() {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (rt == nullptr) return false;
    if (rt->rect().height <= 0 && scene().hasPlatform()) {
        // Not drawn yet (a jump while a screen is being entered): lay the canvas out now.
        if (Canvas* c = FindCanvas()) {
            Platform& p = scene().platform();
            c->Layout(c->FitFor(p.ScreenWidth(), p.ScreenHeight()));
        }
    }
    return rt->rect().height > 0;
}

// May lay the whole canvas out as a side effect, through EnsureViewport; 0 when there is still no
// height.
float RecyclingScrollList::ViewportHeight() {
    if (!EnsureViewport()) return 0;
    return gameObject().GetComponent<RectTransform>()->rect().height;
}

// There is one gap fewer than items: 10 items of 100 with spacing 10 and paddings of 20 give 40 +
// 1000 + 90 = 1130. The max keeps an empty list from counting a gap of -1.
float RecyclingScrollList::ContentHeight() const {
    const float n = static_cast<float>(dataCount_);
    return paddingHead_ + paddingTail_ + n * cellSize_ + std::max(0.0f, n - 1) * spacing_;
}

// 0 when the content is shorter than the viewport, so a short list stays at its head.
float RecyclingScrollList::MaxScrollPosition() {
    return std::max(0.0f, ContentHeight() - ViewportHeight());
}

// Measures against the height of the last layout, since asking ViewportHeight could start a canvas
// layout from a const query.
bool RecyclingScrollList::AtRest() const {
    if (dragging_ || animating_ || velocity_ != 0) return false;
    const float max = std::max(0.0f, ContentHeight() - laidOutViewport_);
    return position_ >= 0 && position_ <= max;
}

// `field` refers to one of the geometry members, so it is written first and the limits below then
// apply whichever one changed.
void RecyclingScrollList::SetGeometry(float& field, float value) {
    field = value;
    // A pitch of zero or less would put every item in one place.
    cellSize_ = std::max(cellSize_, 1.0f);
    // Spacing may be negative (overlapping cells), but size plus spacing stays at least 1: a size
    // of 50 allows spacing down to -49.
    spacing_ = std::max(spacing_, 1 - cellSize_);
    // During a drag the finger owns the position; the next OnDrag works it out again with the new
    // limits.
    if (!dragging_) position_ = std::clamp(position_, 0.0f, MaxScrollPosition());
    // Layout returns early without a viewport; the flag then stays set and Update tries again.
    dirty_ = true;
    Layout();
}
void RecyclingScrollList::SetCellSize(float size) {
    SetGeometry(cellSize_, size);
}
void RecyclingScrollList::SetPaddingHead(float padding) {
    SetGeometry(paddingHead_, padding);
}
void RecyclingScrollList::SetPaddingTail(float padding) {
    SetGeometry(paddingTail_, padding);
}
void RecyclingScrollList::SetSpacing(float spacing) {
    SetGeometry(spacing_, spacing);
}

// A glide or eased scroll goes on if the position is still valid for the new count; otherwise
// motion stops and the list lands on the nearer end at once, with no spring.
void RecyclingScrollList::UpdateContents(int dataCount) {
    dataCount_ = std::max(0, dataCount);
    if (!dragging_) {
        const float max = MaxScrollPosition();
        if (position_ > max || position_ < 0) {
            StopMotion();
            position_ = std::clamp(position_, 0.0f, max);
        }
    }
    Refresh();
}

// Marks the bound cells so that Layout fills them again in place. Spare cells need no mark, as
// binding one to an item sets it.
void RecyclingScrollList::Refresh() {
    for (const auto& h : cells_) {
        if (ScrollCell* c = h.get(); c != nullptr && c->index_ >= 0) c->stale_ = true;
    }
    dirty_ = true;
    Layout();
}

// `alignment` 0 puts the item at the viewport's top, 1 at its bottom. With head padding 20, pitch
// 110, cells of 100 and a viewport of 600, item 5 starts at 570; alignment 0.5 gives 570 - 0.5 *
// 500 = 320. Items near an end are held by the clamp.
float RecyclingScrollList::PositionFor(int index, float alignment) {
    if (dataCount_ <= 0) return 0;
    index = std::clamp(index, 0, dataCount_ - 1);
    const float top = paddingHead_ + static_cast<float>(index) * Pitch();
    const float p = top - alignment * (ViewportHeight() - cellSize_);
    return std::clamp(p, 0.0f, MaxScrollPosition());
}

void RecyclingScrollList::StopMotion() {
    animating_ = false;
    velocity_ = 0;
}

// Lays out before returning, so the cells already match the new position for the caller.
void RecyclingScrollList::JumpTo(int index, float alignment) {
    StopMotion();
    position_ = PositionFor(index, alignment);
    Layout();
}

// Only records the scroll; Step moves it. The target is worked out once, here. Durations of zero
// or less become a jump, which also keeps Step from dividing by zero.
void RecyclingScrollList::ScrollTo(int index, float duration, Ease ease, float alignment) {
    if (duration <= 0) {
        JumpTo(index, alignment);
        return;
    }
    StopMotion();
    animating_ = true;
    animStart_ = scene().timeMicros();
    animDuration_ = duration;
    animFrom_ = position_;
    animTo_ = PositionFor(index, alignment);
    animEase_ = ease;
}

// Turns the position the finger asks for into the one shown. Within the ends they are equal;
// beyond, the stretch grows ever more slowly: with a viewport of 600, 300 past the end shows as (1
// - 1 / 1.275) * 600, about 129.
float RecyclingScrollList::Rubber(float raw) {
    const float max = MaxScrollPosition(), view = ViewportHeight();
    if (view <= 0) return std::clamp(raw, 0.0f, max);
    auto stretch = [view](float over) { return (1 - 1 / (over * kRubber / view + 1)) * view; };
    if (raw < 0) return -stretch(-raw);
    if (raw > max) return max + stretch(raw - max);
    return raw;
}

// The inverse of Rubber: a shown stretch of about 129 in a viewport of 600 gives back 300. The
// ratio is capped at 0.95 because the formula divides by 1 - u.
float RecyclingScrollList::Unrubber(float shown) {
    const float max = MaxScrollPosition(), view = ViewportHeight();
    if (view <= 0) return shown;
    auto unstretch = [view](float over) {
        const float u = std::min(over / view, 0.95f);
        return u / (1 - u) * view / kRubber;
    };
    if (shown < 0) return -unstretch(-shown);
    if (shown > max) return max + unstretch(shown - max);
    return shown;
}

// A drag can catch the list while it is still stretched. Starting from the unrubbered position
// makes the first OnDrag show the same place instead of stretching it a second time.
void RecyclingScrollList::OnDragBegin(const PointerEvent& e) {
    StopMotion();
    dragging_ = true;
    dragFinger_ = e.fingerId;
    dragStartRaw_ = Unrubber(position_);
    dragStartY_ = e.position.y;
    samples_.clear();
    samples_.push_back({scene().timeMicros(), position_});
}

// Each position comes from the drag's start, not from the previous move, so errors don't add up
// and a finger returning to its start brings the list back too.
void RecyclingScrollList::OnDrag(const PointerEvent& e) {
    if (!dragging_ || e.fingerId != dragFinger_) return;
    // Finger up moves the content up: later items come into view.
    position_ = Rubber(dragStartRaw_ + (e.position.y - dragStartY_));
    const std::int64_t now = scene().timeMicros();
    // Moves with the same time share one sample, so OnDragEnd never interpolates across a zero
    // time span.
    if (!samples_.empty() && samples_.back().micros == now) {
        samples_.back().position = position_;
    } else {
        samples_.push_back({now, position_});
    }
    // Keep one sample from before the window, to read the position at its start.
    while (samples_.size() > 2 && samples_[1].micros <= now - kVelocityWindowMicros)
        samples_.erase(samples_.begin());
    Layout();
}

// The glide speed is the average over the last 100 ms. With samples of 0 at 0 ms and 100 at 200 ms
// and a release at 210 ms, `now` becomes 200 ms, the window starts at 100 ms where the position
// was 50, and the speed is 50 / 0.1 s = 500.
void RecyclingScrollList::OnDragEnd(const PointerEvent& e) {
    if (!dragging_ || e.fingerId != dragFinger_) return;
    dragging_ = false;
    // The release adds no position of its own; a finger that rested before letting go has a
    // position that did not change over the window, so it leaves no glide.
    velocity_ = 0;
    if (samples_.empty()) return;
    std::int64_t now = scene().timeMicros();
    if (now - samples_.back().micros <= kReleaseGraceMicros) now = samples_.back().micros;
    const std::int64_t from = now - kVelocityWindowMicros;
    float then = samples_.front().position;
    std::int64_t thenMicros = samples_.front().micros;
    // The drag is older than the window, so the position at the window's start is interpolated
    // between the samples around it. If none lie after that start, the finger was resting and the
    // last position stands, giving zero speed. A shorter drag uses its first sample as it is.
    if (thenMicros < from) {
        thenMicros = from;
        then = samples_.back().position;
        for (std::size_t i = 0; i + 1 < samples_.size(); ++i) {
            const Sample& a = samples_[i];
            const Sample& b = samples_[i + 1];
            if (a.micros <= from && from < b.micros) {
                const float f =
                    static_cast<float>(from - a.micros) / static_cast<float>(b.micros - a.micros);
                then = a.position + (b.position - a.position) * f;
                break;
            }
        }
    }
    if (now > thenMicros)
        velocity_ = (position_ - then) / (static_cast<float>(now - thenMicros) / 1e6f);
    if (std::abs(velocity_) < kStopSpeed) velocity_ = 0;
    samples_.clear();
}

// One kind of motion runs per call: an eased scroll first, then the spring back from beyond an
// end, then a glide.
void RecyclingScrollList::Step(float dt) {
    if (dragging_ || dt <= 0) return;
    if (animating_) {
        // Read from the clock rather than summed from `dt`, so the scroll takes its set duration
        // whatever the frame rate.
        const float t =
            static_cast<float>(scene().timeMicros() - animStart_) / 1e6f / animDuration_;
        if (t >= 1) {
            position_ = animTo_;
            animating_ = false;
        } else {
            position_ = animFrom_ + (animTo_ - animFrom_) * EaseValue(animEase_, t);
        }
        return;
    }
    const float max = MaxScrollPosition();
    if (position_ < 0 || position_ > max) {
        // Critically damped spring towards the end that was passed.
        const float target = position_ < 0 ? 0 : max;
        // A smaller `elasticity` gives a stiffer spring; the floor avoids dividing by zero.
        const float omega = 2 / std::max(elasticity, 0.0001f);
        const float x = omega * dt;
        // Approximates exp(-x) and stays between 0 and 1 for any positive step, so a long frame
        // can't make the spring blow up. With omega 20 and dt 0.02, x is 0.4 and decay about 0.67;
        // a stretch of 50 at rest then becomes (50 + 20) * 0.67, about 47.
        const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
        const float change = position_ - target;
        const float temp = (velocity_ + omega * change) * dt;
        velocity_ = (velocity_ - omega * temp) * decay;
        float next = target + (change + temp) * decay;
        if ((next - target) * change < 0) next = target;  // never springs through the end
        position_ = next;
        // The speed limit lets a fast glide that has only just crossed the end carry on into its
        // stretch instead of being snapped.
        if (std::abs(position_ - target) < kSnap && std::abs(velocity_) < 100 * kStopSpeed) {
            position_ = target;
            velocity_ = 0;
        }
        return;
    }
    if (velocity_ != 0) {
        // `decelerationRate` is the share of speed left after one second: at 0.1, 1000 falls to
        // 100. The power makes this independent of frame length.
        velocity_ *= std::pow(decelerationRate, dt);
        if (std::abs(velocity_) < kStopSpeed) {
            velocity_ = 0;
            return;
        }
        // Not clamped: a glide may run past an end, and the next Step hands its speed to the
        // spring.
        position_ += velocity_ * dt;
    }
}

void RecyclingScrollList::CatchOnTouch() {
    // A finger put down on a gliding list stops it, wherever on the list it lands.
    if (velocity_ == 0 || !scene().hasPlatform()) return;
    Canvas* canvas = FindCanvas();
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (canvas == nullptr || rt == nullptr) return;
    Platform& p = scene().platform();
    const CanvasFit fit = canvas->FitFor(p.ScreenWidth(), p.ScreenHeight());
    // FromScreenPoint divides by the scale.
    if (fit.scale <= 0) return;
    const InputState& input = p.Input();
    for (int i = 0; i < input.allTouchCount(); ++i) {
        const Touch& t = input.GetAnyTouch(i);
        if (t.phase == TouchPhase::Began &&
            rt->canvasRect().Contains(fit.FromScreenPoint(t.pressPosition)))
            velocity_ = 0;
    }
}

void RecyclingScrollList::Wheel() {
    if (!scene().hasPlatform() || dragging_) return;
    Platform& p = scene().platform();
    const float notches = p.Input().mouseScrollDelta().y;
    if (notches == 0) return;
    Canvas* canvas = FindCanvas();
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (canvas == nullptr || rt == nullptr) return;
    const CanvasFit fit = canvas->FitFor(p.ScreenWidth(), p.ScreenHeight());
    if (fit.scale <= 0) return;
    const Vector3 mouse = p.Input().mousePosition();
    if (!rt->canvasRect().Contains(fit.FromScreenPoint({mouse.x, mouse.y}))) return;
    // Without this an eased scroll would overwrite the wheel's position in the Step that follows.
    StopMotion();
    // A notch away from the user shows what lies above, as in every desktop list.
    const float step = wheelStep > 0 ? wheelStep : Pitch();
    // The wheel stops dead at the ends, with no stretch.
    position_ = std::clamp(position_ - notches * step, 0.0f, MaxScrollPosition());
}

// Input comes before Step, so a touch stops the glide before it moves again this frame. Layout
// comes last and only when something it depends on changed, so a resting list does no cell work.
void RecyclingScrollList::Update() {
    CatchOnTouch();
    Wheel();
    Step(scene().deltaTime());
    if (!EnsureViewport()) return;
    if (dirty_ || position_ != laidOutPosition_ || ViewportHeight() != laidOutViewport_) Layout();
}

// `wanted` is the total the pool should reach, not the number to add. New cells start inactive and
// unbound (index -1).
void RecyclingScrollList::MakeCells(int wanted) {
    GameObject* parent = content_.get();
    if (parent == nullptr) return;
    while (createdCells() < wanted) {
        GameObject& o = cellTemplate.Instantiate(scene(), &parent->transform());
        auto* cell = o.GetComponent<ScrollCell>();
        if (cell == nullptr) {
            // The faulty object is removed before throwing, so it doesn't stay behind under the
            // content.
            scene().Destroy(o);
            throw std::logic_error("cell template \"" + cellTemplate.name() +
                                   "\" has no ScrollCell on its root");
        }
        auto* rt = o.GetComponent<RectTransform>();
        if (rt == nullptr) {
            // A template without its own rectangle gets one as wide as the list.
            rt = &o.AddComponent<RectTransform>();
            rt->anchorMin.x = 0;
            rt->anchorMax.x = 1;
            rt->sizeDelta.x = 0;
        }
        // Layout's vertical positions count down from the content's top edge to the cell's centre,
        // so these override whatever the template had.
        rt->anchorMin.y = rt->anchorMax.y = 1;
        rt->pivot.y = 0.5f;
        cell->list_ = scene().HandleOf(*this);
        cell->index_ = -1;
        o.SetActive(false);
        cells_.push_back(scene().HandleOf(*cell));
    }
}

// Finds the range of items near the viewport, keeps cells already bound to items in it, rebinds
// spare ones to the rest, then places them all. Scrolling by one row thus refills only the cell
// that changes items.
void RecyclingScrollList::Layout() {
    if (!content_ || !EnsureViewport()) return;
    const float view = ViewportHeight();
    const float pitch = Pitch();
    const float margin = static_cast<float>(std::max(0, marginCells)) * pitch;
    const float lo = position_ - margin, hi = position_ + view + margin;
    int first = 0, last = -1;
    if (dataCount_ > 0) {
        // Items merely touching the range's edge are left out. With head padding 20, pitch 110,
        // cells of 100, no margin, position 320 and a viewport of 600: first = floor(200 / 110) +
        // 1 = 2 and last = ceil(900 / 110) - 1 = 8.
        first = static_cast<int>(std::floor((lo - paddingHead_ - cellSize_) / pitch)) + 1;
        last = static_cast<int>(std::ceil((hi - paddingHead_) / pitch)) - 1;
        // With the list stretched past an end or a margin reaching beyond it, the raw range names
        // items that don't exist.
        first = std::max(first, 0);
        last = std::min(last, dataCount_ - 1);
    }

    // Cells destroyed from outside are forgotten.
    std::erase_if(cells_, [](const Handle<ScrollCell>& h) {
        const ScrollCell* c = h.get();
        return c == nullptr || c->pendingDestroy() || c->gameObject().pendingDestroy();
    });
    std::vector<ScrollCell*> shown(static_cast<std::size_t>(std::max(0, last - first + 1)),
                                   nullptr);
    std::vector<ScrollCell*> spare;
    for (const auto& h : cells_) {
        ScrollCell* c = h.get();
        if (c->index_ >= first && c->index_ <= last) {
            shown[static_cast<std::size_t>(c->index_ - first)] = c;
            continue;
        }
        // The cell's item left the range; it is hidden and unbound so that it can serve another.
        if (c->index_ >= 0) {
            c->index_ = -1;
            c->stale_ = false;
            c->gameObject().SetActive(false);
        }
        spare.push_back(c);
    }
    if (dataCount_ > 0 && last >= first) {
        // Enough for the widest range this viewport can need, made on the first layout, so
        // that scrolling never makes another.
        const int capacity = std::min(
            dataCount_, static_cast<int>(std::ceil((view + 2 * margin + cellSize_) / pitch)) + 1);
        // The sorting above ran before these cells existed, so they are added to the spares here.
        const int before = createdCells();
        MakeCells(std::max(capacity, last - first + 1));
        for (int i = before; i < createdCells(); ++i)
            spare.push_back(cells_[static_cast<std::size_t>(i)].get());
    }

    for (int i = first; i <= last; ++i) {
        ScrollCell*& c = shown[static_cast<std::size_t>(i - first)];
        if (c == nullptr) {
            // Never empty here: the pool holds at least as many cells as the range has items, and
            // each cell not already in `shown` is a spare.
            c = spare.back();
            spare.pop_back();
            c->index_ = i;
            c->stale_ = true;
        }
        if (c->stale_) {
            c->stale_ = false;
            c->UpdateContent(i);
        }
    }
    for (int i = first; i <= last; ++i) {
        ScrollCell* c = shown[static_cast<std::size_t>(i - first)];
        // UpdateContent may have destroyed it; the next layout forgets it.
        if (c->pendingDestroy() || c->gameObject().pendingDestroy() || c->index_ != i) continue;
        // Distance down from the viewport's top. Item 5 in the example above, at position 320, has
        // its top at 20 + 550 - 320 = 250 and its centre at 300, halfway down a viewport of 600.
        const float top = paddingHead_ + static_cast<float>(i) * pitch - position_;
        const float centre = top + cellSize_ / 2;
        // Cells in the margin are bound and filled but stay inactive until they enter the
        // viewport.
        const bool inView = top < view && top + cellSize_ > 0;
        if (c->gameObject().activeSelf() != inView) c->gameObject().SetActive(inView);
        if (auto* rt = c->gameObject().GetComponent<RectTransform>()) rt->sizeDelta.y = cellSize_;
        // The first value is 0 at the viewport's top and 1 at its bottom; margin cells can fall
        // outside that range. The second is negative because y points up.
        c->UpdatePosition(centre / view, -centre);
    }
    // Update compares against these to decide whether to lay out again.
    laidOutPosition_ = position_;
    laidOutViewport_ = view;
    dirty_ = false;
}

// Returns the cells bound to an item, including inactive ones in the margin, in pool order rather
// than item order.
std::vector<ScrollCell*> RecyclingScrollList::ActiveCells() const {
    std::vector<ScrollCell*> out;
    for (const auto& h : cells_) {
        if (ScrollCell* c = h.get(); c != nullptr && c->index_ >= 0) out.push_back(c);
    }
    return out;
}

}  // namespace engine
