// The root of a UI tree: scales a 1080 x 1920 reference layout to the screen, lays out the
// rectangles, routes touches to the controls and draws them above the scene.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/platform/Platform.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/RichText.h"

namespace engine {

class GameObject;

// Put on a root object (the scene's "Canvas"); everything below it is laid out in canvas units.
// The canvas is as large as the reference in both directions at least, so a 9:16 phone and a
// 3:4 tablet both show every control: the screen's width or height, whichever is the tighter
// fit, matches the reference. A screen wider than `widestAspect` (width over height) shows the
// canvas as a centred column of that shape, as the scene does.
//
// Safe area: the canvas covers only the part of the screen the system leaves clear (the
// platform's SafeAreaInsets), so every control stays out of the status bar, the cut-out and
// the gesture bar. A RectTransform marked reachesScreenEdges (a backdrop, a dim) stretches the
// edges it has on the canvas's edges out to the screen's.
//
// Touches: in its frame step the canvas looks at every touch that begins this frame; one that
// begins on a control (a Button, a Toggle, any PointerTarget, or a Graphic marked
// raycastTarget) on an active object is claimed in the InputState, so the game's input routine,
// which reads touches after the frame steps, never sees it. Others reach the game as before.
class Canvas : public Component {
public:
    Vector2 referenceResolution{1080, 1920};
    float widestAspect = 3.0f / 4.0f;
    // The font of labels that name none (by FontLibrary name); empty: they draw no text.
    std::string defaultFont;

    static CanvasFit Fit(int screenWidth, int screenHeight, Vector2 reference, float widestAspect,
                         SafeInsets insets = {});
    // The fit for a screen of that size with the platform's insets (none without a platform).
    CanvasFit FitFor(int screenWidth, int screenHeight) const;

    // Where a laid-out rectangle shows on the screen `fit` is for, in screen points (pixels,
    // bottom-left origin, as touches come): what a script presses to reach a control.
    static UiRect ScreenRectOf(const RectTransform& rect, const CanvasFit& fit);

    // Lays out every RectTransform below the canvas for that screen (their rect(), frame() and
    // canvasRect() answer for it until the next layout).
    void Layout(const CanvasFit& fit);
    // The UI pass: lays out for the list's size and appends the commands of every enabled
    // Graphic on an active object, parents before children, in hierarchy order.
    void AppendTo(DrawList& out, bool keepHidden = false);

    // Sprite sets rich labels name (the digits of a level number), by SpriteSet::name.
    void AddSpriteSet(std::shared_ptr<const SpriteSet> set);
    const SpriteSet* FindSpriteSet(const std::string& name) const;

    // Fonts are read from the streaming assets' "fonts" folder (set when the canvas wakes).
    FontLibrary& fonts() { return fonts_; }

    // Touches the UI holds now.
    int activePointerCount() const { return static_cast<int>(pointers_.size()); }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    struct Node {
        // A handle: the touches of a frame run listeners that may destroy what was laid out.
        Handle<GameObject> object;
        UiRect rect;  // on the canvas
        // Within an enabled RectMask: only this part of the canvas shows and takes touches.
        bool clipped = false;
        UiRect clip;
    };
    struct Pointer {
        int fingerId = 0;
        Handle<PointerTarget> target;  // unset: a panel that only keeps the touch
        Vector2 pressPosition;
        bool dragging = false;
    };
    // Moves the laid-out edges of `rt` that lie on the canvas's edges out to the screen's.
    void ReachScreenEdges(RectTransform& rt) const;
    void LayoutChildren(GameObject& parent, const UiRect& parentRect, const UiFrame& parentFrame,
                        const Node& parentNode);
    // The topmost live object of the last layout that a touch at `canvasPoint` would go to, or
    // nullptr; valid for the current call only.
    GameObject* Raycast(Vector2 canvasPoint) const;
    PointerTarget* TargetFor(GameObject& hit) const;
    static bool InsideOf(const PointerTarget& t, Vector2 canvasPoint);
    // The steps of a frame's touches, in order: the touches gone without an end cancel, then
    // each touch's press (claimed when it lands on a control), moves and end.
    void CancelVanishedTouches(const InputState& input);
    void RouteTouch(InputState& input, const Touch& t, const CanvasFit& fit);
    // Whether the press landed on a control (its pointer is then the last one).
    bool RoutePress(InputState& input, const Touch& t, const CanvasFit& fit);
    void RouteMove(std::size_t pointer, PointerTarget& target, PointerEvent e);
    // The nearest control above `target` that takes drags (a list), or nullptr.
    PointerTarget* DragTakerAbove(const PointerTarget& target) const;

    FontLibrary fonts_;
    std::unordered_map<std::string, std::shared_ptr<const SpriteSet>> spriteSets_;
    std::vector<Node> nodes_;
    CanvasFit laidOutFor_;  // the fit of the layout in progress
    std::vector<Pointer> pointers_;
};

}  // namespace engine
