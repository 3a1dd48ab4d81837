// AdCard: built on first use as the canvas's last child, kept last while it shows, and left
// inactive (not laid out, not drawn) between cards.
#include "scene/AdCard.h"
#include "scene/TemplateParts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace scene {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using ui::AddImage;
using ui::AddLabel;
using ui::kAqua;
using ui::kInk;
using ui::kSoftInk;
using ui::Placed;
using ui::UiSprite;

constexpr Color kDim{0.06f, 0.09f, 0.14f, 0.82f};

// What the seconds badge shows: whole seconds, rounded up, so "1" lasts until the end.
int ShownSeconds(double left) {
    return static_cast<int>(std::ceil(std::max(0.0, left) - 1e-9));
}

}  // namespace

engine::StandInAdSdk* AdCard::Sdk() const {
    if (!scene().hasPlatform()) return nullptr;
    return dynamic_cast<engine::StandInAdSdk*>(&scene().platform().Ads());
}

engine::GameObject* AdCard::view() const {
    GameObject* v = view_.get();
    return v != nullptr && v->activeSelf() ? v : nullptr;
}

bool AdCard::keepsAwake() const {
    return awake_.valid() && scene().scheduler().IsRunning(awake_);
}

engine::GameObject* AdCard::Parent() {
    if (GameObject* canvas = scene().Find("Canvas");
        canvas != nullptr && canvas->GetComponent<engine::Canvas>() != nullptr)
        return canvas;
    // The board alone has no canvas: the card brings its own, above the world.
    if (GameObject* own = ownCanvas_.get()) return own;
    GameObject& own = scene().CreateGameObject("AdCanvas");
    own.AddComponent<engine::Canvas>([](engine::Canvas& c) { c.defaultFont = ui::kFont; });
    ownCanvas_ = own.handle();
    return &own;
}

engine::GameObject& AdCard::Build(GameObject& parent) {
    engine::Scene& s = scene();
    GameObject& root = s.CreateGameObject(kViewName, &parent.transform());
    root.AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
        r.Stretch({0, 0}, {1, 1});
        r.reachesScreenEdges = true;  // the dim reaches under the system's bars too
    });
    // Covers the whole canvas and takes every touch: nothing beneath sees one.
    AddImage(root, engine::Sprite{}, kDim).raycastTarget = true;

    GameObject& card = Placed(s, "Card", root, {0.5f, 0.5f}, {900, 1320});
    AddImage(card, UiSprite("ui/panel", 192, 192), Color::white(), 64);
    AddLabel(Placed(s, "Title", card, {0.5f, 1}, {640, 120}, {0, -110}), "Advertisement", 76, kInk);

    // The stand-in picture: the game's own board on a sky-coloured frame.
    GameObject& picture = Placed(s, "Picture", card, {0.5f, 0.5f}, {720, 720}, {0, 60});
    AddImage(picture, UiSprite("ui/panel", 192, 192), ui::kBandTop, 64);
    AddImage(Placed(s, "Board", picture, {0.5f, 0.5f}, {520, 520}, {0, 40}),
             UiSprite("splash/board", 448, 448));
    AddLabel(Placed(s, "Caption", picture, {0.5f, 0}, {640, 90}, {0, 70}), "Your ad here", 52,
             kInk);

    GameObject& status = Placed(s, "Status", card, {0.5f, 0}, {780, 100}, {0, 210});
    status_ = s.HandleOf(AddLabel(status, "", 50, kSoftInk));

    GameObject& badge = Placed(s, "Countdown", card, {0, 1}, {130, 130}, {90, -90});
    AddImage(badge, UiSprite("ui/button_round", 128, 128), kAqua);
    seconds_ = s.HandleOf(AddLabel(Placed(s, "Seconds", badge, {0.5f, 0.5f}, {120, 110}, {0, 4}),
                                   "", 64, Color::white()));
    badge_ = badge.handle();

    GameObject& close = Placed(s, kCloseName, card, {1, 1}, {120, 120}, {-80, -80});
    AddImage(close, UiSprite("ui/button_round", 128, 128));
    AddImage(Placed(s, "Icon", close, {0.5f, 0.5f}, {68, 68}), UiSprite("ui/icon_close", 96, 96),
             kInk);
    const engine::Handle<AdCard> self = s.HandleOf(*this);
    close.AddComponent<engine::Button>().onClick.AddListener([self] {
        AdCard* c = self.get();
        if (c == nullptr) return;
        engine::StandInAdSdk* sdk = c->Sdk();
        if (sdk != nullptr) sdk->Close();
        // Gone at once, so the release that closed it is the card's last touch.
        if (sdk == nullptr || !sdk->Current()) c->Hide();
    });
    close_ = close.handle();
    return root;
}

void AdCard::Update() {
    engine::StandInAdSdk* sdk = Sdk();
    std::optional<engine::StandInAdSdk::Card> card = sdk ? sdk->Current() : std::nullopt;
    if (card && card->serial == shownSerial_) {
        // The card's time is the frames' time from the frame after it appeared.
        sdk->Advance(static_cast<double>(scene().realTimeMicros() - shownAtMicros_) / 1e6);
        shownAtMicros_ = scene().realTimeMicros();
        card = sdk->Current();
    }
    if (!card) {
        Hide();
        return;
    }
    Show(*card);
}

void AdCard::Show(const engine::StandInAdSdk::Card& card) {
    GameObject* parent = Parent();
    GameObject* v = view_.get();
    if (v == nullptr || v->pendingDestroy()) v = &Build(*parent);
    // Above every screen, also one pushed while the card shows.
    const auto& siblings = parent->transform().children();
    if (v->transform().parent() != &parent->transform() || siblings.back() != &v->transform()) {
        v->transform().SetParent(nullptr, false);
        v->transform().SetParent(&parent->transform(), false);
    }
    view_ = v->handle();
    v->SetActive(true);
    if (shownSerial_ != card.serial) shownAtMicros_ = scene().realTimeMicros();
    if (!holding_) {
        holding_ = true;
        scene().HoldGameTime(true);
    }
    shownSerial_ = card.serial;

    const bool rewarded = card.kind == engine::StandInAdSdk::Kind::Rewarded;
    if (GameObject* b = badge_.get()) b->SetActive(rewarded && !card.finished);
    if (engine::Label* l = seconds_.get()) l->text = std::to_string(ShownSeconds(card.secondsLeft));
    if (engine::Label* l = status_.get()) {
        if (rewarded) {
            l->text = card.finished
                          ? "Reward earned!"
                          : "Reward in " + std::to_string(ShownSeconds(card.secondsLeft)) + " s";
        } else {
            l->text = card.closable ? "Thanks for watching" : "";
        }
    }
    if (GameObject* c = close_.get()) c->SetActive(card.closable);
    if (!keepsAwake()) awake_ = StartCoroutine(KeepAwake());
}

bool AdCard::TakeBack() {
    engine::StandInAdSdk* sdk = Sdk();
    const std::optional<engine::StandInAdSdk::Card> card = sdk ? sdk->Current() : std::nullopt;
    if (!card) return false;
    if (card->closable) {
        sdk->Close();
        if (!sdk->Current()) Hide();
    }
    return true;
}

void AdCard::Hide() {
    shownSerial_ = 0;
    if (holding_) {
        holding_ = false;
        scene().HoldGameTime(false);
    }
    if (awake_.valid()) StopCoroutine(awake_);
    awake_ = {};
    if (GameObject* v = view_.get(); v != nullptr && v->activeSelf()) v->SetActive(false);
}

engine::Routine AdCard::KeepAwake() {
    while (true) {
        engine::StandInAdSdk* sdk = Sdk();
        const std::optional<engine::StandInAdSdk::Card> card = sdk ? sdk->Current() : std::nullopt;
        if (!card) break;
        // Until the seconds shown drop by one (or the card may be closed), at most 0.1 s.
        double next = 0.1;
        if (!card->finished && card->secondsLeft > 0) {
            const double toNextWhole =
                card->secondsLeft - static_cast<double>(ShownSeconds(card->secondsLeft) - 1);
            next = std::clamp(toNextWhole, 0.001, next);
        }
        co_await engine::WaitForSecondsRealtime(next);
    }
}

void AdCard::OnDestroy() {
    if (holding_) scene().HoldGameTime(false);
    holding_ = false;
    if (GameObject* own = ownCanvas_.get()) scene().Destroy(*own);
}

}  // namespace scene
