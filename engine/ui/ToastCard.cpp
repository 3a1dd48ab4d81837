// The toast card's timing: hold, then fade, then hide.
#include "engine/ui/ToastCard.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace engine {

bool ToastCard::showing() const {
    const GameObject* c = card.get();
    return c != nullptr && c->activeSelf();
}

void ToastCard::Awake() {
    // What was shown before the card existed is not replayed.
    seen_ = scene().platform().recordedToasts().shownCount();
    if (Image* i = background.get()) backgroundAlpha_ = i->color.a;
    if (Label* l = label.get()) labelAlpha_ = l->color.a;
    if (GameObject* c = card.get()) c->SetActive(false);
}

void ToastCard::Update() {
    RecordingToastBridge& toasts = scene().platform().recordedToasts();
    const std::uint64_t count = toasts.shownCount();
    if (count == seen_) return;
    seen_ = count;
    const RecordingToastBridge::Shown shown = toasts.latest();
    if (Label* l = label.get()) l->text = shown.text;
    if (GameObject* c = card.get()) c->SetActive(true);
    SetOpacity(1);
    StopCoroutine(routine_);
    const double duration = shown.duration == ToastDuration::Long ? kLongSeconds : kShortSeconds;
    routine_ = StartCoroutine(Show(scene().HandleOf(*this), duration - kFadeSeconds));
}

Routine ToastCard::Show(Handle<ToastCard> self, double hold) {
    co_await WaitForSeconds(hold);
    ToastCard* me = self.get();
    if (me == nullptr) co_return;
    const double fadeStart = me->scene().time();
    for (;;) {
        me = self.get();
        if (me == nullptr) co_return;
        const double t = (me->scene().time() - fadeStart) / kFadeSeconds;
        if (t >= 1) break;
        me->SetOpacity(static_cast<float>(1 - t));
        co_await NextFrame{};
    }
    me->SetOpacity(0);
    if (GameObject* c = me->card.get()) c->SetActive(false);
}

void ToastCard::SetOpacity(float opacity) {
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
    if (Image* i = background.get()) i->color.a = backgroundAlpha_ * opacity_;
    if (Label* l = label.get()) l->color.a = labelAlpha_ * opacity_;
}

}  // namespace engine
