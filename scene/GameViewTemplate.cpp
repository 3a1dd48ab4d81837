// The game screen's layout, in canvas units of the 1080 x 1920 reference. The board and tray
// are in the world beneath; the controls keep to the strips the board leaves at the top and
// to the bottom below the tray, on a phone and on a 3:4 tablet (where the canvas is wider).
#include "scene/GameViewTemplate.h"
#include "scene/TemplateParts.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichLabel.h"
#include "game/screens/game/GameView.h"
#include "game/screens/settings/SettingView.h"
#include "scene/Mascot.h"
#include "scene/ScreenTemplates.h"
#include "scene/WinPresentation.h"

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

// The bottom row stands below the tray, high enough that the privacy link under it keeps well
// clear of its buttons; the win ribbon over the tray, which a win has emptied.
constexpr float kRowY = 175;
constexpr float kRowSpread = 330;
constexpr float kRibbonY = 720;
// As wide as the strip beside the board leaves on a phone, with a little air.
constexpr float kMascotSize = 160;

// A round button with an icon, as on the other screens.
engine::Button& RoundButton(engine::Scene& s, const std::string& name, GameObject& parent,
                            Vector2 anchor, Vector2 position, const std::string& icon, float size) {
    GameObject& o = Placed(s, name, parent, anchor, {size, size}, position);
    AddImage(o, UiSprite("ui/button_round", 128, 128));
    GameObject& glyph = Placed(s, "Icon", o, {0.5f, 0.5f}, {size * 0.56f, size * 0.56f});
    AddImage(glyph, UiSprite(icon, 96, 96), kInk);
    return o.AddComponent<engine::Button>();
}

template <class F>
void Bind(engine::Button& b, engine::Handle<GameView> h, F handler) {
    b.onClick.AddListener([h, handler] {
        if (GameView* v = h.get()) (v->*handler)();
    });
}

}  // namespace

engine::Template GameViewTemplate(const MascotBuilder* mascot) {
    return engine::Template(
        "GameView", [mascot](engine::Scene& s, engine::Transform* parent) -> GameObject& {
            // The root takes no touch itself: the board beneath must get every touch the controls
            // leave.
            GameObject& root = s.CreateGameObject("GameView", parent);
            root.AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
                r.Stretch({0, 0}, {1, 1});
            });
            root.AddComponent<engine::Animator>([](engine::Animator& a) {
                a.SetEnabled(false);
                a.defaultState = "Win";
                a.clipLengths["Win"] = WinPresentation::kLength;
            });
            auto& presentation = root.AddComponent<WinPresentation>();
            GameView& view = root.AddComponent<GameView>();
            const engine::Handle<GameView> h = s.HandleOf(view);

            // The win presentation first, so every control draws over it.
            GameObject& glow = Placed(s, "eff1", root, {0.5f, 0}, {760, 760}, {0, kRibbonY});
            AddImage(glow, UiSprite("ui/win_glow", 600, 600));
            GameObject& ribbon = Placed(s, "eff2", root, {0.5f, 0}, {860, 229}, {0, kRibbonY});
            AddImage(ribbon, UiSprite("ui/ribbon", 900, 240));
            AddLabel(Placed(s, "Text", ribbon, {0.5f, 0.5f}, {560, 110}, {0, 16}), "Well done!", 76,
                     Color::white());
            glow.SetActive(false);
            ribbon.SetActive(false);
            presentation.glow = glow.handle();
            presentation.ribbon = ribbon.handle();

            // The top strip: home, the level number, settings.
            auto& home = RoundButton(s, "cancelBtn", root, {0, 1}, {100, -96}, "ui/icon_home", 136);
            Bind(home, h, &GameView::OnCancelBtnClick);
            auto& settings =
                RoundButton(s, "settingBtn", root, {1, 1}, {-100, -96}, "ui/icon_settings", 136);
            Bind(settings, h, &GameView::OnSettingButongClick);
            auto& word = AddLabel(Placed(s, "LevelWord", root, {0, 1}, {160, 44}, {100, -192}),
                                  "Level", 34, kInk);
            // A made level's seed (and the daily's date) in the strip right of the board, under
            // the settings button: the top centre is the board characters'.
            GameObject& seedLine = Placed(s, "SeedText", root, {1, 1}, {180, 150}, {-100, -250});
            AddLabel(Placed(s, "Word", seedLine, {0.5f, 1}, {180, 44}, {0, -22}), "Seed", 34, kInk);
            auto& seed =
                AddLabel(Placed(s, "Hex", seedLine, {0.5f, 1}, {180, 44}, {0, -68}), "", 32, kInk);
            auto& date = AddLabel(Placed(s, "Date", seedLine, {0.5f, 1}, {180, 40}, {0, -112}), "",
                                  28, kSoftInk);
            seedLine.SetActive(false);
            GameObject& level = Placed(s, "levelText", root, {0, 1}, {160, 84}, {100, -268});
            auto& number = level.AddComponent<engine::RichLabel>([](engine::RichLabel& l) {
                l.fontSize = 84;
                l.color = Color::white();
                l.spriteSetName = kDigitSet;
            });

            // The bottom row: undo, next (after a win), hint; the privacy link beneath.
            auto& undo = RoundButton(s, "resetBtn", root, {0.5f, 0}, {-kRowSpread, kRowY},
                                     "ui/icon_undo", 150);
            Bind(undo, h, &GameView::OnResetBtnClick);

            GameObject& next = Placed(s, "nextBtn", root, {0.5f, 0}, {420, 150}, {0, kRowY});
            AddImage(next, UiSprite("ui/button", 192, 120), kAqua, 56);
            AddLabel(Placed(s, "Text", next, {0.5f, 0.5f}, {240, 100}, {-40, 6}), "Next", 64,
                     Color::white());
            AddImage(Placed(s, "Icon", next, {1, 0.5f}, {84, 84}, {-90, 6}),
                     UiSprite("ui/icon_next", 96, 96), Color::white());
            Bind(next.AddComponent<engine::Button>(), h, &GameView::OnNextLevelBtnClick);
            next.SetActive(false);

            auto& hint = RoundButton(s, "HintBtn", root, {0.5f, 0}, {kRowSpread, kRowY},
                                     "ui/icon_hint", 150);
            Bind(hint, h, &GameView::OnHintBtnClick);
            GameObject& hintObject = hint.gameObject();
            // The marks sit on the button's upper right, over its rim.
            GameObject& free = Placed(s, "FreeHint", hintObject, {1, 1}, {108, 58}, {-10, -6});
            AddImage(free, UiSprite("ui/mark_free", 120, 64));
            AddLabel(Placed(s, "Text", free, {0.5f, 0.5f}, {100, 50}, {0, 3}), "FREE", 30,
                     Color::white());
            GameObject& video = Placed(s, "AdHint", hintObject, {1, 1}, {72, 64}, {-8, -8});
            AddImage(video, UiSprite("ui/mark_video", 72, 64));

            GameObject& privacy = Placed(s, "Privacy", root, {0.5f, 0}, {420, 50}, {0, 32});
            AddLabel(privacy, "Privacy policy", 34, kSoftInk);
            Bind(privacy.AddComponent<engine::Button>(), h, &GameView::OnPrivacyPolicyBtnClick);

            // The mascot stands in the strip left of the board, under the level number: the
            // tray's pieces, turned any way, reach everywhere below the board on a phone, and a
            // tap meant for one must never be the mascot's.
            GameObject& spot =
                Placed(s, "MascotSpot", root, {0, 1}, {kMascotSize, kMascotSize}, {93, -415});
            if (mascot != nullptr) mascot->Build(s, spot, {0.5f, 0.5f}, {0, 0}, kMascotSize);

            view.resetBtn = s.HandleOf(undo);
            view.cancelBtn = s.HandleOf(home);
            view.settingBtn = s.HandleOf(settings);
            view.levelText = s.HandleOf(number);
            view.levelWord = s.HandleOf(word);
            view.seedText = s.HandleOf(seed);
            view.dateText = s.HandleOf(date);
            view.FreeHint = free.handle();
            view.AdHint = video.handle();
            view.HintBtn = hintObject.handle();
            view.nextBtn = next.handle();
            view.eff1 = glow.handle();
            view.eff2 = ribbon.handle();
            // Last, so the panel covers every control while it shows.
            view.settingView = SettingsPanel(s, root).gameObject().handle();
            return root;
        });
}

}  // namespace scene
