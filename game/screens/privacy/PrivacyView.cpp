// PrivacyView: the link's choice between browser and panel, the panel's text, pause and close.
#include "game/screens/privacy/PrivacyView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "game/audio/AudioController.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/GameConstManager.h"
#include "game/screens/UIManager.h"
#include "game/screens/UIType.h"

namespace {

// Decides what a privacy link does and runs the panel that shows the policy text. ShowPolicy hands
// a web address to the platform and otherwise calls Open, which activates the one panel and brings
// it to the front. Activation leads to OnEnable, which takes the pause, wraps the text into the
// PolicyLines context the list shares with its cells, and has the list refill. The cells read
// their lines from that context by index, and Update keeps the scroll thumb in step. Deactivating
// the panel gives the pause back through OnDisable.
bool IsWebAddress(const std::string& url) {
    return (url.starts_with("https://") && url.size() > 8) ||
           (url.starts_with("http://") && url.size() > 7);
}

// Without the font (a build without its fonts folder) a line is judged by this share of the
// size per character: about Quicksand Bold's widest common letters, so lines still fit.
constexpr float kEstimatedAdvance = 0.6f;
// Room left for the few pixels rounding to a screen's font size may add to a line.
constexpr float kWidthMargin = 0.96f;

}  // namespace

void PolicyLineCell::UpdateContent(int index) {
    engine::Label* l = label.get();
    const auto* context =
        list() != nullptr ? dynamic_cast<PolicyLines*>(list()->context()) : nullptr;
    if (l == nullptr || context == nullptr) return;
    const bool inRange = index >= 0 && index < static_cast<int>(context->lines.size());
    // An index outside the lines gives a default Line instead of a read past the end of the
    // vector.
    const PolicyText::Line line =
        inRange ? context->lines[static_cast<std::size_t>(index)] : PolicyText::Line{};
    l->text = line.text;
    l->fontSize = line.heading ? context->headingSize : context->bodySize;
    l->color = line.heading ? context->headingColor : context->bodyColor;
}

void PrivacyView::ShowPolicy(engine::Platform& platform, const std::string& url) {
    if (IsWebAddress(url)) {
        platform.OpenURL(url);
        return;
    }
    if (!url.empty()) {
        engine::PlatformLog(engine::LogSeverity::Warning,
                            "the privacy policy address \"" + url +
                                "\" is not an http or https address; showing the game's own copy");
    }
    Open();
}

PrivacyView* PrivacyView::Open() {
    UIManager* ui = Singleton<UIManager>::Instance();
    engine::GameObject* panel = ui != nullptr ? ui->GetSingleUI(UIType::PrivacyView) : nullptr;
    PrivacyView* view = panel != nullptr ? panel->GetComponent<PrivacyView>() : nullptr;
    if (view == nullptr) {
        engine::PlatformLog(
            engine::LogSeverity::Error,
            "the privacy policy cannot be shown: no panel at \"" + UIType::PrivacyView.Path + "\"");
        return nullptr;
    }
    // Last under the canvas, so it draws over a screen made after it (the canvas draws its
    // children in order).
    if (engine::Transform* canvas = panel->transform().parent()) {
        // Switched off first so that SetActive(true) below is a real change even when the panel is
        // already open: OnDisable returns the pause before OnEnable takes it again and reloads the
        // text. Detaching and attaching again then puts the panel last among the canvas's
        // children.
        panel->SetActive(false);
        panel->transform().SetParent(nullptr, false);
        panel->transform().SetParent(canvas, false);
    }
    panel->SetActive(true);
    return view;
}

void PrivacyView::CloseBtnClick() {
    // Hidden before the manager is looked up, so the panel closes even without a GameManager; only
    // the click sound is lost.
    gameObject().SetActive(false);
    GameManager* game = GameManager::Instance();
    if (game == nullptr) return;
    if (AudioController* click = game->audio_Controller_Object.get()) click->PlayButtonClickAudio();
}

const std::vector<PolicyText::Line>& PrivacyView::Lines() const {
    // Static so that the returned reference stays valid when there is no context to refer to.
    static const std::vector<PolicyText::Line> none;
    const PolicyLines* context = Context();
    return context != nullptr ? context->lines : none;
}

void PrivacyView::OnEnable() {
    if (GameManager* game = GameManager::Instance()) {
        // Must be read before the flag is set on the next line. If the game was already paused,
        // ownsPause_ stays false and closing this panel leaves that earlier pause in place.
        ownsPause_ = !game->Is_Game_Paused;
        game->Is_Game_Paused = true;
    }
    PolicyLines* context = Context();
    engine::RecyclingScrollList* list = textList.get();
    if (context == nullptr || list == nullptr || !scene().hasPlatform()) return;
    const std::string text = PolicyText::Load(scene().platform(), GameConstManager::PrivacyContact);
    // With the default lineWidth of 700 the text wraps at about 672 units. The lines must be
    // replaced before the list is given their count, because cells look them up by index.
    context->lines = PolicyText::Wrap(text, lineWidth * kWidthMargin, Measurer());
    list->UpdateContents(static_cast<int>(context->lines.size()));
    list->JumpTo(0, 0);
}

void PrivacyView::OnDisable() {
    GameManager* game = GameManager::Instance();
    if (game != nullptr && ownsPause_) game->Is_Game_Paused = false;
    // Cleared so that a later disable cannot release a pause this panel did not take.
    ownsPause_ = false;
}

void PrivacyView::Update() {
    engine::RecyclingScrollList* list = textList.get();
    engine::RectTransform* thumb = scrollThumb.get();
    if (list == nullptr || thumb == nullptr) return;
    const float view = list->ViewportHeight();
    const float max = list->MaxScrollPosition();
    if (engine::GameObject* track = scrollTrack.get()) track->SetActive(max > 0 && view > 0);
    // Keeps the division and the clamp below valid: whole is above zero and the clamp's upper
    // bound is not under its lower one.
    if (max <= 0 || view <= 0) return;
    const float whole = max + view;
    const float top = std::clamp(list->ScrollPosition(), 0.0f, max) / whole;
    // Anchors count from the bottom, scrolling from the top, hence the 1 minus. With view 500, max
    // 1500 and position 300, whole is 2000 and top 0.15, so the thumb spans 0.6 to 0.85 of the
    // track.
    thumb->anchorMin = {0, 1 - top - view / whole};
    thumb->anchorMax = {1, 1 - top};
}

PolicyLines* PrivacyView::Context() const {
    const engine::RecyclingScrollList* list = textList.get();
    return list != nullptr ? dynamic_cast<PolicyLines*>(list->context()) : nullptr;
}

// Climbs from the panel to the nearest Canvas and uses its default font. The returned function
// holds the font pointer and both sizes by value, so later changes to the context's sizes do not
// reach it.
PolicyText::Measure PrivacyView::Measurer() const {
    engine::Canvas* canvas = nullptr;
    for (engine::Transform* t = &gameObject().transform(); t != nullptr && canvas == nullptr;
         t = t->parent())
        canvas = t->gameObject().GetComponent<engine::Canvas>();
    engine::Font* font = canvas != nullptr ? canvas->fonts().Get(canvas->defaultFont) : nullptr;
    const PolicyLines* context = Context();
    const float body = context != nullptr ? context->bodySize : 40;
    const float heading = context != nullptr ? context->headingSize : 48;
    // Measured at the layout's own size: one canvas unit a pixel.
    return [font, body, heading](std::string_view text, bool isHeading) {
        const float size = isHeading ? heading : body;
        float width = 0;
        if (font == nullptr) {
            for (std::size_t at = 0; at < text.size();) {
                engine::NextCodepoint(text, at);
                // At body size 40 a character counts 24 units, so ten measure 240. Counting goes
                // by code point, so a multi-byte character counts once.
                width += size * kEstimatedAdvance;
            }
            return width;
        }
        engine::FontFace& face = font->Face(static_cast<int>(std::lround(size)));
        // Zero means no character yet, so the first glyph gets no kerning; each later one adds its
        // adjustment against the one before.
        char32_t previous = 0;
        for (std::size_t at = 0; at < text.size();) {
            const char32_t c = engine::NextCodepoint(text, at);
            if (previous != 0) width += face.Kerning(previous, c);
            width += face.Glyph(c).advance;
            previous = c;
        }
        return width;
    };
}
