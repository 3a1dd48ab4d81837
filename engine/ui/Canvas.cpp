// Canvas fit, layout, the UI draw pass and touch routing.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Overlap of two canvas rectangles. Where they don't meet, the size is held at zero rather than
// going negative: x spans 0..10 and 20..30 give x0 = 20 and x1 = 10, so the width becomes 0.
UiRect Intersect(const UiRect& a, const UiRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(x1 - x0, 0.f), std::max(y1 - y0, 0.f)};
}

}  // namespace

// Works in screen pixels until the scale is known, then divides by it to get canvas units. With a
// 1080 x 1920 reference, a widest of 0.75 and no insets, a 1920 x 1080 screen shows 810 px of
// width; the scale is min(810 / 1080, 1080 / 1920) = 0.5625, the canvas 1440 x 1920 units, and
// left is (1920 - 810) / 2 = 555 px.
CanvasFit Canvas::Fit(int screenWidth, int screenHeight, Vector2 reference, float widest,
                      SafeInsets insets) {
    CanvasFit f;
    f.screenWidth = screenWidth;
    f.screenHeight = screenHeight;
    // A scale of 0 marks a fit that cannot be used; Layout and Update both test for it before
    // doing any work. It also keeps the divisions below away from a zero reference.
    if (screenWidth <= 0 || screenHeight <= 0 || reference.x <= 0 || reference.y <= 0) {
        f.scale = 0;
        return f;
    }
    const SafeInsets in = insets.For(screenWidth, screenHeight);
    const float w = static_cast<float>(screenWidth - in.left - in.right);
    const float h = static_cast<float>(screenHeight - in.top - in.bottom);
    const float shown = widest > 0 ? std::min(w, h * widest) : w;
    // The smaller ratio wins, so the tighter direction matches the reference exactly and the other
    // one has at least the reference's units.
    f.scale = std::min(shown / reference.x, h / reference.y);
    f.width = shown / f.scale;
    f.height = h / f.scale;
    f.left = static_cast<float>(in.left) + (w - shown) / 2;
    f.bottom = static_cast<float>(in.bottom);
    // A column narrower than the safe area keeps its sides: the bars beside it are the scene's.
    const bool column = shown < w - 0.5f;
    // The screen's edges in canvas units, measured from the canvas's own corner, so the left and
    // bottom ones are zero or below for insets that aren't negative. A bottom inset of 34 px at
    // scale 0.5 puts edgeBottom at -68. ReachScreenEdges reads these.
    f.edgeLeft = column ? 0 : -static_cast<float>(in.left) / f.scale;
    f.edgeRight = column ? f.width : f.width + static_cast<float>(in.right) / f.scale;
    f.edgeBottom = -static_cast<float>(in.bottom) / f.scale;
    f.edgeTop = f.height + static_cast<float>(in.top) / f.scale;
    return f;
}

CanvasFit Canvas::FitFor(int screenWidth, int screenHeight) const {
    const SafeInsets insets =
        scene().hasPlatform() ? scene().platform().SafeAreaInsets() : SafeInsets{};
    return Fit(screenWidth, screenHeight, referenceResolution, widestAspect, insets);
}

// Reads the canvasRect the last layout left, so `fit` has to be the one that layout was made for.
// At scale 0.5 with left = 10, a rectangle at x = 100 and 200 wide shows at x = 60, 100 wide.
UiRect Canvas::ScreenRectOf(const RectTransform& rt, const CanvasFit& fit) {
    const UiRect& r = rt.canvasRect();
    return {fit.left + r.x * fit.scale, fit.bottom + r.y * fit.scale, r.width * fit.scale,
            r.height * fit.scale};
}

void Canvas::AddSpriteSet(std::shared_ptr<const SpriteSet> set) {
    // A null set is ignored and a set of the same name replaces the earlier one. std::move is only
    // a cast here, so set->name is still readable for the key; the pointer is emptied by the
    // assignment itself.
    if (set) spriteSets_[set->name] = std::move(set);
}

// The map keeps the ownership: the pointer holds only as long as the set stays registered under
// that name or is shared elsewhere.
const SpriteSet* Canvas::FindSpriteSet(const std::string& name) const {
    auto it = spriteSets_.find(name);
    return it != spriteSets_.end() ? it->second.get() : nullptr;
}

// Without a platform the font library gets no asset source, so only fonts handed to it through Add
// can be found.
void Canvas::Awake() {
    if (!scene().hasPlatform()) return;
    Platform* p = &scene().platform();
    fonts_.SetAssets(&p->Assets(), "fonts");
}

// Flattens the tree into nodes_, each parent before its children. AppendTo walks that list
// forwards to paint and Raycast walks it backwards to find the topmost object, so the order
// carries both. An unusable fit leaves the list empty: nothing is painted or hit.
void Canvas::Layout(const CanvasFit& fit) {
    nodes_.clear();
    if (fit.scale <= 0) return;
    // Set before the children are laid out, because ReachScreenEdges takes the screen's edges from
    // it.
    laidOutFor_ = fit;
    const UiRect whole{0, 0, fit.width, fit.height};
    nodes_.push_back({scene().HandleOf(gameObject()), whole, false, {}});
    if (auto* rt = gameObject().GetComponent<RectTransform>()) {
        rt->rect_ = rt->canvasRect_ = whole;
        rt->frame_ = UiFrame{};
    }
    LayoutChildren(gameObject(), whole, UiFrame{}, nodes_.front());
}

void Canvas::LayoutChildren(GameObject& parent, const UiRect& parentRect,
                            const UiFrame& parentFrame, const Node& parentNode) {
    // Copied: nodes_ grows below.
    const bool clipped = parentNode.clipped;
    const UiRect clip = parentNode.clip;
    for (Transform* child : parent.transform().children()) {
        GameObject& o = child->gameObject();
        // Leaves out the whole subtree: its objects get no node, so they are neither painted nor
        // hit, and their RectTransforms keep the values of an earlier layout.
        if (!o.activeSelf() || o.pendingDestroy()) continue;
        auto* rt = o.GetComponent<RectTransform>();
        // An object without a RectTransform passes its parent's rectangle and frame straight on,
        // so its children are laid out as if they sat in that parent. Its own scale is not
        // applied.
        if (rt == nullptr) {
            nodes_.push_back({scene().HandleOf(o), parentFrame.Apply(parentRect), clipped, clip});
            LayoutChildren(o, parentRect, parentFrame, nodes_.back());
            continue;
        }
        const UiRect local = rt->LocalRectIn(parentRect);
        const Vector3 s = o.transform().localScale();
        const Vector2 pivot{local.x + rt->pivot.x * local.width,
                            local.y + rt->pivot.y * local.height};
        // parentFrame after a scale of s about the pivot.
        UiFrame frame;
        // A point x maps to s * (x - pivot) + pivot and then through the parent's frame. With an
        // identity parent, a scale of 0.5 and the pivot at 100, tx is 50: 100 stays at 100 and 200
        // lands on 150.
        frame.sx = parentFrame.sx * s.x;
        frame.sy = parentFrame.sy * s.y;
        frame.tx = parentFrame.sx * (pivot.x - s.x * pivot.x) + parentFrame.tx;
        frame.ty = parentFrame.sy * (pivot.y - s.y * pivot.y) + parentFrame.ty;
        rt->rect_ = local;
        rt->frame_ = frame;
        rt->canvasRect_ = frame.Apply(local);
        if (rt->reachesScreenEdges) ReachScreenEdges(*rt);
        Node node{scene().HandleOf(o), rt->canvasRect_, clipped, clip};
        // The clip takes canvasRect_ after any stretch to the screen's edges, and it binds the
        // masked object itself as well as its children. A mask inside a mask can only narrow the
        // area.
        if (auto* mask = o.GetComponent<RectMask>(); mask != nullptr && mask->enabled()) {
            node.clip = clipped ? Intersect(clip, rt->canvasRect_) : rt->canvasRect_;
            node.clipped = true;
        }
        nodes_.push_back(node);
        // Children get `local`, not rect_, which ReachScreenEdges may have rewritten: a backdrop
        // stretched to the screen's edges does not shift what lies in it.
        LayoutChildren(o, local, frame, node);
    }
}

// Each edge is judged by itself. On a 1080 x 1920 canvas a bar from y = 1800 to 1920 across the
// full width moves its left, right and top edges out, while its bottom stays at 1800.
void Canvas::ReachScreenEdges(RectTransform& rt) const {
    // Half a unit: edges laid out on the canvas's edge, give or take the float sums.
    constexpr float kOnEdge = 0.5f;
    const CanvasFit& f = laidOutFor_;
    UiRect& r = rt.canvasRect_;
    float x0 = r.x, y0 = r.y, x1 = r.xMax(), y1 = r.yMax();
    if (std::abs(x0) < kOnEdge) x0 = f.edgeLeft;
    if (std::abs(y0) < kOnEdge) y0 = f.edgeBottom;
    if (std::abs(x1 - f.width) < kOnEdge) x1 = f.edgeRight;
    if (std::abs(y1 - f.height) < kOnEdge) y1 = f.edgeTop;
    r = {x0, y0, x1 - x0, y1 - y0};
    const UiFrame& m = rt.frame_;
    // Runs the frame backwards so that rect_ and canvasRect_ still describe the same area. An axis
    // scaled to zero cannot be reversed, so rect_ then keeps its laid-out value.
    if (m.sx != 0 && m.sy != 0)
        rt.rect_ = {(x0 - m.tx) / m.sx, (y0 - m.ty) / m.sy, r.width / m.sx, r.height / m.sy};
}

void Canvas::AppendTo(DrawList& out, bool keepHidden) {
    const CanvasFit fit = FitFor(out.width, out.height);
    Layout(fit);
    DrawListWriter writer(out, keepHidden);
    UiPainter painter(writer, fit, &fonts_, &defaultFont);
    painter.SetSpriteSets([this](const std::string& name) { return FindSpriteSet(name); });
    // The list may already hold other content. These sizes mark where the canvas's part starts, so
    // a second pass cuts off only what the first one added.
    const std::size_t vertices = out.vertices.size(), indices = out.indices.size(),
                      commands = out.commands.size(), generated = out.generated.size();
    // A glyph atlas that grows while the pass runs moves the texture coordinates the labels
    // before it wrote: then the pass runs again over the grown atlas (rare: new text only).
    for (int pass = 0; pass < 2; ++pass) {
        const int growths = fonts_.atlasGrowths();
        for (const Node& n : nodes_) {
            const GameObject* object = n.object.get();
            if (object == nullptr) continue;
            if (n.clipped) {
                // Cut where the reference's edges fall, as a rectangle drawn there is cut.
                const Vector2 tl = fit.ToPixels({n.clip.x, n.clip.yMax()});
                const Vector2 br = fit.ToPixels({n.clip.xMax(), n.clip.y});
                const PixelRect clip{static_cast<int>(tl.x), static_cast<int>(tl.y),
                                     static_cast<int>(br.x), static_cast<int>(br.y)};
                writer.SetClip(&clip);
            } else {
                writer.SetClip(nullptr);
            }
            for (const auto& c : object->components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                // Only the component's own switch is tested here: Layout has already left out
                // inactive objects.
                if (g != nullptr && g->enabled() && !g->pendingDestroy()) g->Paint(painter, n.rect);
            }
        }
        writer.SetClip(nullptr);
        if (fonts_.atlasGrowths() == growths) break;
        out.vertices.resize(vertices);
        out.indices.resize(indices);
        out.commands.resize(commands);
        out.generated.resize(generated);
    }
}

// Goes from the last node to the first, as later nodes are painted over earlier ones. A point
// outside a node's clip falls through to whatever lies beneath, so the hidden part of a masked
// list takes no touches.
GameObject* Canvas::Raycast(Vector2 p) const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        if (!it->rect.Contains(p)) continue;
        if (it->clipped && !it->clip.Contains(p)) continue;
        // Laid out before this frame's touches: what an earlier one destroyed takes no more.
        GameObject* object = it->object.get();
        // The canvas's own object covers the whole canvas; were it not skipped, a target on it
        // would take every touch that misses the controls.
        if (object == nullptr || object->pendingDestroy() || object == &gameObject()) continue;
        for (const auto& c : object->components()) {
            if (!c->isActiveAndEnabled()) continue;
            const auto* g = dynamic_cast<const Graphic*>(c.get());
            if ((g != nullptr && g->raycastTarget) || dynamic_cast<PointerTarget*>(c.get()))
                return object;
        }
    }
    return nullptr;
}

// Climbs from the object that was hit, so a touch on a label inside a button finds the button. The
// canvas's object is the last one looked at. With no target found, RoutePress still keeps the
// touch.
PointerTarget* Canvas::TargetFor(GameObject& hit) const {
    for (Transform* t = &hit.transform(); t != nullptr; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            auto* p = dynamic_cast<PointerTarget*>(c.get());
            if (p != nullptr && p->isActiveAndEnabled()) return p;
        }
        if (&t->gameObject() == &gameObject()) break;
    }
    return nullptr;
}

// A target without a RectTransform has no area to leave, so each point counts as inside.
bool Canvas::InsideOf(const PointerTarget& t, Vector2 p) {
    const auto* rt = t.gameObject().GetComponent<RectTransform>();
    return rt == nullptr || rt->canvasRect().Contains(p);
}

// Gives each held target a closing call: OnDragEnd for a drag, OnPointerCancel for a plain press.
// No touch is read here, so the drag end reports the press position, marked as not inside. A
// finger still down afterwards has no entry, and RouteTouch ignores it until it begins anew.
void Canvas::OnDisable() {
    for (Pointer& ptr : pointers_) {
        if (PointerTarget* t = ptr.target.get()) {
            if (ptr.dragging) {
                t->OnDragEnd({ptr.fingerId, ptr.pressPosition, ptr.pressPosition, false});
            } else {
                t->OnPointerCancel();
            }
        }
    }
    pointers_.clear();
}

void Canvas::Update() {
    if (!scene().hasPlatform()) return;
    Platform& platform = scene().platform();
    InputState& input = platform.Input();
    // Held pointers keep the step going even with no touches left, since that is when
    // CancelVanishedTouches has work to do.
    if (input.allTouchCount() == 0 && pointers_.empty()) return;
    const CanvasFit fit = FitFor(platform.ScreenWidth(), platform.ScreenHeight());
    if (fit.scale <= 0) return;
    // Comes before the routing because Raycast and InsideOf read the rectangles it writes.
    Layout(fit);
    CancelVanishedTouches(input);
    for (int i = 0; i < input.allTouchCount(); ++i)
        RouteTouch(input, input.GetAnyTouch(i), fit);
}

void Canvas::CancelVanishedTouches(const InputState& input) {
    // Touches that vanished without an end (focus lost) cancel what they pressed.
    std::erase_if(pointers_, [&](Pointer& ptr) {
        for (int i = 0; i < input.allTouchCount(); ++i) {
            if (input.GetAnyTouch(i).fingerId == ptr.fingerId) return false;
        }
        if (PointerTarget* t = ptr.target.get()) t->OnPointerCancel();
        return true;
    });
}

bool Canvas::RoutePress(InputState& input, const Touch& t, const CanvasFit& fit) {
    auto old = std::find_if(pointers_.begin(), pointers_.end(),
                            [&](const Pointer& p) { return p.fingerId == t.fingerId; });
    // A finger id that begins again replaces its old entry. This keeps ids unique in pointers_,
    // which the lookups by id rely on.
    if (old != pointers_.end()) {
        if (PointerTarget* target = old->target.get()) target->OnPointerCancel();
        pointers_.erase(old);
    }
    // Where the finger went down, even when a flick has moved it on in the same frame.
    const Vector2 pressAt = fit.FromScreenPoint(t.pressPosition);
    GameObject* hit = Raycast(pressAt);
    // Returns before Claim, so a touch that hits nothing of the UI stays free for the game.
    if (hit == nullptr) return false;
    input.Claim(t.fingerId);
    Pointer p;
    p.fingerId = t.fingerId;
    p.pressPosition = pressAt;
    PointerTarget* target = TargetFor(*hit);
    if (target != nullptr) p.target = scene().HandleOf(*target);
    // The entry is stored before OnPointerDown runs, and at the end of the list, where RouteTouch
    // picks it up.
    pointers_.push_back(p);
    if (target != nullptr)
        target->OnPointerDown({t.fingerId, pressAt, pressAt, InsideOf(*target, pressAt)});
    return true;
}

void Canvas::RouteTouch(InputState& input, const Touch& t, const CanvasFit& fit) {
    const Vector2 at = fit.FromScreenPoint(t.position);
    auto ptr = std::find_if(pointers_.begin(), pointers_.end(),
                            [&](const Pointer& p) { return p.fingerId == t.fingerId; });
    bool moved = t.phase == TouchPhase::Moved;
    if (t.phase == TouchPhase::Began) {
        if (!RoutePress(input, t, fit) || t.position == t.pressPosition) return;
        // The moves that came with the press follow it at once.
        ptr = pointers_.end() - 1;
        moved = true;
    }
    // The touch did not begin on the UI, so its later phases are not the canvas's business.
    if (ptr == pointers_.end()) return;
    // An index, not an iterator: RouteMove looks the entry up again after calling listeners.
    const std::size_t index = static_cast<std::size_t>(ptr - pointers_.begin());
    PointerTarget* target = ptr->target.get();
    // A target switched off in mid-press is cancelled once and dropped. The entry stays, so the
    // finger remains with the UI until it ends.
    if (target != nullptr && !target->isActiveAndEnabled()) {
        target->OnPointerCancel();
        ptr->target.reset();
        target = nullptr;
    }
    const PointerEvent e{t.fingerId, at, ptr->pressPosition,
                         target != nullptr && InsideOf(*target, at)};
    const bool ends = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    if (target != nullptr && moved) {
        RouteMove(index, *target, e);
    } else if (target != nullptr && ends) {
        // A drag is closed by OnDragEnd even when the system cancels the touch; only a plain press
        // tells Ended from Canceled. `moved` and `ends` are never both true, as they come from
        // different phases.
        if (ptr->dragging) {
            target->OnDragEnd(e);
        } else if (t.phase == TouchPhase::Ended) {
            target->OnPointerUp(e);
        } else {
            target->OnPointerCancel();
        }
    }
    if (ends) {
        // Listeners may not touch pointers_, but find the entry again to be safe.
        std::erase_if(pointers_, [&](const Pointer& p) { return p.fingerId == t.fingerId; });
    }
}

// The distance is taken from the press, in canvas units, not from the last move: 3 across and 4 up
// count as 5. Once dragging is set it stays, so coming back near the press does not turn the drag
// into a press again.
void Canvas::RouteMove(std::size_t index, PointerTarget& target, PointerEvent e) {
    Pointer& ptr = pointers_[index];
    const Vector2 d{e.position.x - ptr.pressPosition.x, e.position.y - ptr.pressPosition.y};
    const bool far = std::sqrt(d.x * d.x + d.y * d.y) >= PointerTarget::kDragThreshold;
    if (ptr.dragging) {
        target.OnDrag(e);
    } else if (far && target.TakesDrags()) {
        ptr.dragging = true;
        target.OnDragBegin(e);
    } else if (PointerTarget* taker = far ? DragTakerAbove(target) : nullptr) {
        // A drag over a button inside a list moves the list.
        target.OnPointerCancel();
        pointers_[index].target = scene().HandleOf(*taker);
        pointers_[index].dragging = true;
        e.inside = InsideOf(*taker, e.position);
        taker->OnDragBegin(e);
    } else {
        // Short moves, and long ones that nothing above wants, stay with the target, so its press
        // can still end in OnPointerUp.
        target.OnPointerMove(e);
    }
}

// Starts at the parent, since RouteMove has already asked the target itself. The nearest taker
// wins, so with one list inside another the inner one moves.
PointerTarget* Canvas::DragTakerAbove(const PointerTarget& target) const {
    for (Transform* tr = target.transform().parent(); tr != nullptr; tr = tr->parent()) {
        for (const auto& c : tr->gameObject().components()) {
            auto* pt = dynamic_cast<PointerTarget*>(c.get());
            if (pt != nullptr && pt->isActiveAndEnabled() && pt->TakesDrags()) return pt;
        }
        if (&tr->gameObject() == &gameObject()) break;
    }
    return nullptr;
}

}  // namespace engine
