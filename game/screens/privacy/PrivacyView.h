// The privacy panel: the game's own policy in a scrolling list over whichever screen opened it,
// for builds with no policy address; and what the screens' privacy links do.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/platform/Platform.h"
#include "engine/render/Color.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingScrollList.h"
#include "game/screens/privacy/PolicyText.h"

// What the list shares with its cells: the lines and how each kind looks.
struct PolicyLines : engine::ScrollListContext {
    std::vector<PolicyText::Line> lines;
    float bodySize = 40;
    float headingSize = 48;
    engine::Color bodyColor = engine::Color::black();
    engine::Color headingColor = engine::Color::black();
};

// One line of the policy; the list's context (a PolicyLines) says which and how.
class PolicyLineCell : public engine::ScrollCell {
public:
    engine::Handle<engine::Label> label;
    void UpdateContent(int index) override;
};

// Not a screen of the stack: one instance, made from the template under UIType::PrivacyView the
// first time it opens, kept under the canvas and shown above every screen while open.
class PrivacyView : public engine::Component {
public:
    // The list of lines; its context is a PolicyLines (set by the template).
    engine::Handle<engine::RecyclingScrollList> textList;
    // How wide a line may be, canvas units.
    float lineWidth = 700;
    // The scroll bar beside the text (hidden when the text fits) and its thumb, which stretches
    // over the share of the text in view.
    engine::Handle<engine::GameObject> scrollTrack;
    engine::Handle<engine::RectTransform> scrollThumb;

    // The privacy links of both screens: an http or https address opens in the browser; with
    // none configured (or anything else there, which is warned about) the panel opens.
    static void ShowPolicy(engine::Platform& platform, const std::string& url);
    // Shows the panel above every screen, its text from the top. nullptr, with an error line,
    // when the scene holds no panel template. Valid until the scene ends.
    static PrivacyView* Open();

    void CloseBtnClick();
    // The lines shown now.
    const std::vector<PolicyText::Line>& Lines() const;

    // Reads the text afresh (a fixed file shows at the next opening) and pauses the game's input.
    void OnEnable() override;
    // Gives back the pause, if the panel set it.
    void OnDisable() override;
    // Keeps the scroll bar's thumb on the part of the text in view.
    void Update() override;

private:
    PolicyLines* Context() const;
    PolicyText::Measure Measurer() const;

    bool ownsPause_ = false;
};
