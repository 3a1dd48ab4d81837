// The toast card's timing: hold, then fade, then hide.
#include "engine/ui/ToastCard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Update polls the bridge's shown count, and a change from seen_ fits the latest text, activates
// the card at full opacity and restarts the Show coroutine, which waits, fades and hides it.
// Several toasts between two updates therefore show only the last. FitText and SetOpacity start
// from the font size and alphas saved in Awake, so a shrunken or faded toast leaves no trace on
// the next.
bool ToastCard::showing() const {
    const GameObject* c = card.get();
    return c != nullptr && c->activeSelf();
}

void ToastCard::Awake() {
    // What was shown before the card existed is not replayed.
    seen_ = scene().platform().recordedToasts().shownCount();
    if (Image* i = background.get()) backgroundAlpha_ = i->color.a;
    if (Label* l = label.get()) {
        labelAlpha_ = l->color.a;
        fontSize_ = l->fontSize;
    }
    if (GameObject* c = card.get()) c->SetActive(false);
}

void ToastCard::Update() {
    RecordingToastBridge& toasts = scene().platform().recordedToasts();
    const std::uint64_t count = toasts.shownCount();
    if (count == seen_) return;
    seen_ = count;
    const RecordingToastBridge::Shown shown = toasts.latest();
    if (Label* l = label.get()) l->text = shown.text;
    FitText(shown.text);
    if (GameObject* c = card.get()) c->SetActive(true);
    SetOpacity(1);
    // The earlier toast's routine has to stop here, or it would fade and hide the card during the
    // new toast's hold.
    StopCoroutine(routine_);
    const double duration = shown.duration == ToastDuration::Long ? kLongSeconds : kShortSeconds;
    // The fade is taken out of the duration, so hold and fade together last as long as the toast
    // should.
    routine_ = StartCoroutine(Show(scene().HandleOf(*this), duration - kFadeSeconds));
}

Routine ToastCard::Show(Handle<ToastCard> self, double hold) {
    co_await WaitForSeconds(hold);
    ToastCard* me = self.get();
    if (me == nullptr) co_return;
    const double fadeStart = me->scene().time();
    for (;;) {
        // The handle is resolved again after each suspension, since the card's component may be
        // destroyed while the coroutine waits.
        me = self.get();
        if (me == nullptr) co_return;
        const double t = (me->scene().time() - fadeStart) / kFadeSeconds;
        if (t >= 1) break;
        me->SetOpacity(static_cast<float>(1 - t));
        co_await NextFrame{};
    }
    // The loop leaves once t reaches 1 without setting that opacity, so the exact zero is set
    // here.
    me->SetOpacity(0);
    if (GameObject* c = me->card.get()) c->SetActive(false);
}

// Measured in canvas units at the reference scale, where one unit is one pixel of the face.
void ToastCard::FitText(const std::string& text) {
    Label* l = label.get();
    RectTransform* r = frame.get();
    Canvas* canvas = gameObject().GetComponent<Canvas>();
    if (l == nullptr || r == nullptr || canvas == nullptr || fontSize_ <= 0) return;
    Font* font = canvas->fonts().Get(l->font.empty() ? canvas->defaultFont : l->font);
    if (font == nullptr) return;
    FontFace& face = font->Face(static_cast<int>(std::lround(fontSize_)));
    float widest = 0, width = 0;
    int lines = 1;
    char32_t previous = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextCodepoint(text, at);
        if (c == U'\n') {
            widest = std::max(widest, width);
            width = 0;
            // Zero marks the start of a line, so no kerning is applied across the break.
            previous = 0;
            ++lines;
            continue;
        }
        if (previous != 0) width += face.Kerning(previous, c);
        width += face.Glyph(c).advance;
        previous = c;
    }
    widest = std::max(widest, width);
    const float room = maxWidth - 2 * padding;
    // The widest line sets one size for all lines, and text that fits is not enlarged. With widest
    // 500 and room 400, a font size of 20 becomes 16.
    l->fontSize = widest > room ? fontSize_ * room / widest : fontSize_;
    const float textWidth = std::min(widest, room);
    const float lineHeight = face.lineHeight() * l->fontSize / fontSize_;
    // Whole, even sizes keep a centred nine-slice's seams on pixel edges.
    auto even = [](float v) { return 2 * std::ceil(v / 2); };
    // Rounding comes after the clamp and goes upwards, so a width of 201 becomes 202.
    r->sizeDelta = {even(std::clamp(textWidth + 2 * padding, minWidth, maxWidth)),
                    even(static_cast<float>(lines) * lineHeight + 2 * padding)};
}

void ToastCard::SetOpacity(float opacity) {
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
    if (Image* i = background.get()) i->color.a = backgroundAlpha_ * opacity_;
    if (Label* l = label.get()) l->color.a = labelAlpha_ * opacity_;
}

}  // namespace engine
