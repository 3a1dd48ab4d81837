// The screens' layouts, in canvas units of the 1080 x 1920 reference.
#include "scene/ScreenTemplates.h"

#include <algorithm>
#include <array>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingScrollList.h"
#include "engine/ui/RichLabel.h"
#include "engine/ui/RichText.h"
#include "game/puzzle/GameConstManager.h"
#include "game/screens/UIType.h"
#include "game/screens/levelselect/LevelItem.h"
#include "game/screens/levelselect/LevelObject.h"
#include "game/screens/levelselect/LevelView.h"
#include "game/screens/levelselect/ScrollView.h"
#include "game/screens/loading/LoadingWindow.h"
#include "game/screens/privacy/PrivacyView.h"
#include "game/screens/settings/SettingView.h"
#include "scene/AssetFiles.h"
#include "scene/GameScene.h"
#include "scene/GameViewTemplate.h"
#include "scene/Mascot.h"
#include "scene/SwitchLook.h"
#include "scene/TemplateParts.h"

namespace scene {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using ui::AddImage;
using ui::AddLabel;
using ui::kAqua;
using ui::kBandBottom;
using ui::kBandTop;
using ui::kInk;
using ui::kSoftInk;
using ui::Placed;
using ui::UiSprite;

// Lays out the splash, the level select and the settings panel as code, and hands them out with
// the game screen as templates. The constructor loads the splash skeleton and stores closures;
// their bodies run when a template is instantiated, and some reach back into this object, so it
// has to stay in place and outlive the scenes. Build then creates the canvas and registers the
// screens by path. Within a screen, objects are created in paint order, back to front, and buttons
// call their view through handles.
constexpr Color kSand{0.949f, 0.769f, 0.427f};  // the restart button (#F2C46D)

// How long the splash stands without its skeleton: the shipped logo's time.
constexpr float kStandInSplashSeconds = 1.8f;
constexpr float kRowHeight = 250;
constexpr float kEntrySize = 210;
constexpr float kEntryPitch = 240;
// The privacy panel's lines: how wide the text may run and the pitch of its lines.
constexpr float kPolicyLineWidth = 800;
constexpr float kPolicyLineHeight = 60;
constexpr float kPolicyInset = 60;  // the card's margin beside the text

// An object that fills its parent's rectangle, whatever size the parent has. Used for full screens
// and for layers stacked on the same spot.
GameObject& Node(engine::Scene& s, const std::string& name, engine::Transform* parent) {
    GameObject& o = s.CreateGameObject(name, parent);
    o.AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
        r.Stretch({0, 0}, {1, 1});
    });
    return o;
}

// A round button with an icon; returns the button.
engine::Button& RoundButton(engine::Scene& s, const std::string& name, GameObject& parent,
                            Vector2 anchor, Vector2 position, const std::string& icon,
                            float size = 150) {
    GameObject& o = Placed(s, name, parent, anchor, {size, size}, position);
    AddImage(o, UiSprite("ui/button_round", 128, 128));
    // The icon scales with the button: 84 units on the usual 150, about 67 on the panel's 120
    // close button.
    GameObject& glyph = Placed(s, "Icon", o, {0.5f, 0.5f}, {size * 0.56f, size * 0.56f});
    AddImage(glyph, UiSprite(icon, 96, 96), kInk);
    return o.AddComponent<engine::Button>();
}

// A pill button with an icon and a word.
engine::Button& PillButton(engine::Scene& s, const std::string& name, GameObject& parent,
                           Vector2 position, const std::string& icon, const std::string& word,
                           Color tint) {
    GameObject& o = Placed(s, name, parent, {0.5f, 0.5f}, {560, 150}, position);
    AddImage(o, UiSprite("ui/button", 192, 120), tint, 56);
    // Measured from the pill's left edge, the icon covers 58 to 142 and the word's box 140 to 500,
    // so a wider icon would run into the word.
    GameObject& glyph = Placed(s, "Icon", o, {0, 0.5f}, {84, 84}, {100, 6});
    AddImage(glyph, UiSprite(icon, 96, 96), Color::white());
    GameObject& text = Placed(s, "Text", o, {0.5f, 0.5f}, {360, 100}, {40, 6});
    AddLabel(text, word, 60, Color::white());
    return o.AddComponent<engine::Button>();
}

// One settings row: an icon, its name and a switch whose look follows the panel's animator.
engine::Button& SwitchRow(engine::Scene& s, GameObject& card, float y, const std::string& icon,
                          const std::string& word, engine::Animator& animator, int layer) {
    // Across the row's 640 units the icon takes 0 to 90, the word 120 to 420 and the switch 440 to
    // 640.
    GameObject& row = Placed(s, word, card, {0.5f, 0.5f}, {640, 140}, {0, y});
    GameObject& glyph = Placed(s, "Icon", row, {0, 0.5f}, {90, 90}, {45, 0});
    AddImage(glyph, UiSprite(icon, 96, 96), kInk);
    GameObject& text = Placed(s, "Text", row, {0, 0.5f}, {300, 100}, {270, 0});
    AddLabel(text, word, 58, kInk).align = engine::TextAlign::Left;
    GameObject& sw = Placed(s, word + "Switch", row, {1, 0.5f}, {200, 110}, {-100, 0});
    AddImage(sw, engine::Sprite{}, Color(1, 1, 1, 0));  // the touch area
    GameObject& on = Node(s, "On", &sw.transform());
    AddImage(on, UiSprite("ui/switch_on", 160, 88));
    GameObject& off = Node(s, "Off", &sw.transform());
    AddImage(off, UiSprite("ui/switch_off", 160, 88));
    // Both looks fill the same rectangle. SwitchLook gets the panel's animator and this row's
    // layer, so each row needs a layer of its own to show its own setting.
    sw.AddComponent<SwitchLook>([&](SwitchLook& l) {
        l.animator = s.HandleOf(animator);
        l.layer = layer;
        l.onLook = on.handle();
        l.offLook = off.handle();
    });
    return sw.AddComponent<engine::Button>();
}

// One level entry: light, won tile (the button), current tile, locked tile, number.
GameObject& LevelEntry(engine::Scene& s, GameObject& parent, float x) {
    GameObject& root =
        Placed(s, "levelObject", parent, {0.5f, 0.5f}, {kEntrySize, kEntrySize}, {x, 0});
    LevelObject& entry = root.AddComponent<LevelObject>();
    // Larger than the entry and created first, so the tiles cover its middle and only the rim
    // shows around them.
    GameObject& light = Placed(s, "Light", root, {0.5f, 0.5f}, {300, 300});
    AddImage(light, UiSprite("level/light", 280, 280), Color(1, 1, 1, 0.9f));
    GameObject& button = Node(s, "LevelButton", &root.transform());
    AddImage(button, UiSprite("level/won", 200, 200));
    // The three tiles lie on the same rectangle and a later one covers an earlier one. The button
    // is on the lowest tile, and the number comes after them all so that it stays readable.
    GameObject& current = Node(s, "BgUpLight", &root.transform());
    AddImage(current, UiSprite("level/current", 200, 200));
    GameObject& locked = Node(s, "LockBg", &root.transform());
    AddImage(locked, UiSprite("level/locked", 200, 200));
    // A child of the locked tile, so it shows and hides together with it.
    AddImage(Placed(s, "Lock", locked, {0.5f, 0.5f}, {90, 90}), UiSprite("level/lock", 96, 96));
    GameObject& number = Placed(s, "LevelNameText", root, {0.5f, 0.5f}, {200, 120}, {0, 6});
    auto& label = number.AddComponent<engine::RichLabel>([](engine::RichLabel& l) {
        l.fontSize = 84;
        l.color = kInk;
    });
    entry.lightObject = light.handle();
    entry.LevelButton = s.HandleOf(button.AddComponent<engine::Button>());
    entry.BgUpLight = current.handle();
    entry.LockBg = locked.handle();
    entry.LevelNameText = s.HandleOf(label);
    return root;
}

}  // namespace

SettingView& SettingsPanel(engine::Scene& s, GameObject& screen) {
    GameObject& panel = Node(s, "SettingView", &screen.transform());
    panel.GetComponent<engine::RectTransform>()->reachesScreenEdges = true;  // the dim
    panel.SetActive(false);
    auto& dim = AddImage(panel, engine::Sprite{}, Color(0.08f, 0.12f, 0.18f, 0.55f));
    dim.raycastTarget = true;  // nothing beneath takes a touch while the panel shows
    auto& animator = panel.AddComponent<engine::Animator>();
    SettingView& view = panel.AddComponent<SettingView>();
    view.settingAnimator = s.HandleOf(animator);
    const engine::Handle<SettingView> h = s.HandleOf(view);

    GameObject& card = Placed(s, "Card", panel, {0.5f, 0.5f}, {860, 1060});
    AddImage(card, UiSprite("ui/panel", 192, 192), Color::white(), 64).raycastTarget = true;
    AddLabel(Placed(s, "Title", card, {0.5f, 1}, {600, 120}, {0, -110}), "Settings", 76, kInk);
    RoundButton(s, "Close", card, {1, 1}, {-80, -80}, "ui/icon_close", 120)
        .onClick.AddListener([h] {
            if (SettingView* v = h.get()) v->CloseBtnClick();
        });
    SwitchRow(s, card, 230, "ui/icon_sound", "Sound", animator, 1).onClick.AddListener([h] {
        if (SettingView* v = h.get()) v->SoundBtnClick();
    });
    SwitchRow(s, card, 70, "ui/icon_music", "Music", animator, 2).onClick.AddListener([h] {
        if (SettingView* v = h.get()) v->BgmBtnClik();
    });
    PillButton(s, "Home", card, {0, -150}, "ui/icon_home", "Levels", kAqua)
        .onClick.AddListener([h] {
            if (SettingView* v = h.get()) v->HomeBtnClick();
        });
    PillButton(s, "Reset", card, {0, -330}, "ui/icon_reset", "Restart", kSand)
        .onClick.AddListener([h] {
            if (SettingView* v = h.get()) v->ResetBtnClick();
        });
    return view;
}

namespace {

// The splash: drawn in the world, below the canvas, the logo playing on the game's backdrop.
GameObject& BuildSplash(engine::Scene& s, engine::Transform* parent,
                        const engine::SkeletonData* logoSkeleton) {
    GameObject& root = Node(s, "LoadingWindow", parent);
    // The splash draws in the world, below the canvas: the game's background (the scene's
    // own waits for the first level), scaled to cover a phone's, a tablet's or a wide
    // window's view, and the logo on it.
    GameObject& backdrop = s.CreateGameObject("Backdrop", &root.transform());
    auto& backdropSprite =
        backdrop.AddComponent<engine::SpriteRenderer>([](engine::SpriteRenderer& r) {
            r.sprite = UiSprite("background", 1080, 1920);
            r.sortingOrder = -100;
        });
    // Centred on the view, which the system's bars move, and covering it on the tallest
    // phone; a reference screen sees it at 1.25 as drawn.
    engine::Vector3 view{kGamePosition.x, 0.3f, 0};
    float cover = 1.25f;
    if (const engine::Camera* camera = engine::Camera::main()) {
        view = camera->transform().position();
        cover = std::max(
            cover, 1.05f * 2 * camera->orthographicSize / backdropSprite.sprite.worldSize().y);
    }
    backdrop.transform().SetLocalPosition({view.x, view.y, 5});
    backdrop.transform().SetLocalScale({cover, cover, 1});
    GameObject& logo = s.CreateGameObject("Logo", &root.transform());
    logo.transform().SetLocalPosition({kGamePosition.x, kGamePosition.y - 2.5f, -4});
    logo.transform().SetLocalScale({1.7f, 1.7f, 1});
    auto& skeleton = logo.AddComponent<engine::SkeletonAnimation>(
        [](engine::SkeletonAnimation& a) { a.sortingOrder = 500; });
    skeleton.SetSkeletonData(logoSkeleton);
    AddLabel(Placed(s, "Title", root, {0.5f, 0.5f}, {1000, 200}, {0, -470}), "PLUGBOARD", 120,
             kInk);
    AddLabel(Placed(s, "Tagline", root, {0.5f, 0.5f}, {1000, 100}, {0, -590}),
             "plug every piece in", 52, kSoftInk);
    root.AddComponent<LoadingWindow>().Animation = s.HandleOf(skeleton);
    return root;
}

// A row of the level list: its entries, and the row's number kept for tools.
GameObject& BuildLevelRow(engine::Scene& s, engine::Transform* parent) {
    GameObject& row = s.CreateGameObject("LevelItem", parent);
    row.AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
        r.Place({0.5f, 1}, {1000, kRowHeight});
    });
    // The entries stand below the cell's root by as much as each placement raises it.
    GameObject& entries = s.CreateGameObject("Entries", &row.transform());
    entries.AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
        r.Stretch({0, 0}, {1, 1}, {0, -LevelItem::kRaise}, {0, -LevelItem::kRaise});
    });
    GameObject& message = Placed(s, "Message", row, {0, 0.5f}, {60, 60}, {30, 0});
    // The row's number is kept for tools, not shown to the player.
    auto& label = AddLabel(message, "", 24, Color(0, 0, 0, 0));
    for (int k = 0; k < GameConstManager::SinglePageLevelItem; ++k)
        LevelEntry(s, entries, (static_cast<float>(k) - 1.5f) * kEntryPitch);
    LevelItem& item = row.AddComponent<LevelItem>();
    item.message = s.HandleOf(label);
    return row;
}

// The level select: the backdrop, the bands with the header and the links, the list of rows.
GameObject& BuildLevelSelect(engine::Scene& s, engine::Transform* parent,
                             const engine::Template& levelRow) {
    GameObject& root = Node(s, "LevelView", parent);
    // The backdrop fills the screen; the controls below keep to the safe area.
    root.GetComponent<engine::RectTransform>()->reachesScreenEdges = true;
    AddImage(root, UiSprite("background", 1080, 1920));
    LevelView& view = root.AddComponent<LevelView>();
    const engine::Handle<LevelView> h = s.HandleOf(view);

    // Bands of the background's own colours above and below the list, the header and the
    // link standing on them; the list after them, its rows cut off at the bands' edges.
    // So everything but the rows stands still while they scroll, and is drawn first.
    GameObject& top = s.CreateGameObject("TopBand", &root.transform());
    top.AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
        r.Stretch({0, 1}, {1, 1}, {0, -380}, {0, 0});
        r.reachesScreenEdges = true;
    });
    AddImage(top, engine::Sprite{}, kBandTop).raycastTarget = true;
    GameObject& bottom = s.CreateGameObject("BottomBand", &root.transform());
    bottom.AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
        r.Stretch({0, 0}, {1, 0}, {0, 0}, {0, 170});
        r.reachesScreenEdges = true;
    });
    AddImage(bottom, engine::Sprite{}, kBandBottom).raycastTarget = true;

    GameObject& header = Placed(s, "Header", root, {0.5f, 1}, {1080, 380}, {0, -190});
    AddImage(Placed(s, "Banner", header, {0.5f, 0.5f}, {820, 237}, {0, -30}),
             UiSprite("ui/title", 900, 260));
    AddLabel(Placed(s, "Title", header, {0.5f, 0.5f}, {700, 150}, {0, -24}), "PLUGBOARD", 92, kInk);
    RoundButton(s, "Settings", root, {1, 1}, {-100, -100}, "ui/icon_settings", 140)
        .onClick.AddListener([h] {
            if (LevelView* v = h.get()) v->OnCancelHomeBtnClick();
        });
    GameObject& privacy = Placed(s, "Privacy", root, {0.5f, 0}, {520, 90}, {0, 75});
    AddLabel(privacy, "Privacy policy", 40, kSoftInk);
    privacy.AddComponent<engine::Button>().onClick.AddListener([h] {
        if (LevelView* v = h.get()) v->OnPrivacyPolicyBtnClick();
    });
    // Beside the link on the bottom band: more puzzles once the 50 are won.
    auto made = [&](const char* name, const char* word, float x, Color tint,
                    void (LevelView::*click)()) -> GameObject& {
        GameObject& o = Placed(s, name, root, {0.5f, 0}, {240, 110}, {x, 85});
        AddImage(o, UiSprite("ui/button", 192, 120), tint, 40);
        AddLabel(Placed(s, "Text", o, {0.5f, 0.5f}, {220, 80}, {0, 4}), word, 46, Color::white());
        o.AddComponent<engine::Button>().onClick.AddListener([h, click] {
            if (LevelView* v = h.get()) (v->*click)();
        });
        o.SetActive(false);
        return o;
    };
    view.endlessBtn =
        made("Endless", "Endless", -400, kAqua, &LevelView::OnEndlessBtnClick).handle();
    view.dailyBtn = made("Daily", "Daily", 400, kSand, &LevelView::OnDailyBtnClick).handle();

    GameObject& list = s.CreateGameObject("ScrollView", &root.transform());
    list.AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
        r.Stretch({0, 0}, {1, 1}, {0, 170}, {0, -380});
    });
    list.AddComponent<engine::RectMask>();
    auto& scroll = list.AddComponent<ScrollView>([&levelRow](ScrollView& v) {
        v.cellSize = kRowHeight;
        v.cellTemplate = levelRow;
        v.marginCells = 1;
    });
    scroll.SetPaddingHead(30);
    scroll.SetPaddingTail(30);

    view.scrollView = s.HandleOf(scroll);
    view.settingView = s.HandleOf(SettingsPanel(s, root));
    return root;
}

// One line of the privacy policy's list.
GameObject& BuildPolicyLine(engine::Scene& s, engine::Transform* parent) {
    GameObject& row = s.CreateGameObject("PolicyLine", parent);
    row.AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
        r.Place({0.5f, 1}, {kPolicyLineWidth, kPolicyLineHeight});
    });
    GameObject& text = Node(s, "Text", &row.transform());
    auto& label = AddLabel(text, "", 40, kInk);
    label.align = engine::TextAlign::Left;
    row.AddComponent<PolicyLineCell>().label = s.HandleOf(label);
    return row;
}

// The privacy panel: the policy's lines in a list cut off at the card's text area.
GameObject& BuildPrivacy(engine::Scene& s, engine::Transform* parent,
                         const engine::Template& policyLine) {
    GameObject& panel = Node(s, "PrivacyView", parent);
    panel.GetComponent<engine::RectTransform>()->reachesScreenEdges = true;
    panel.SetActive(false);
    auto& dim = AddImage(panel, engine::Sprite{}, Color(0.08f, 0.12f, 0.18f, 0.55f));
    dim.raycastTarget = true;  // nothing beneath takes a touch while the panel shows
    PrivacyView& view = panel.AddComponent<PrivacyView>();
    view.lineWidth = kPolicyLineWidth;
    const engine::Handle<PrivacyView> h = s.HandleOf(view);

    GameObject& card =
        Placed(s, "Card", panel, {0.5f, 0.5f}, {kPolicyLineWidth + 2 * kPolicyInset, 1560});
    AddImage(card, UiSprite("ui/panel", 192, 192), Color::white(), 64).raycastTarget = true;
    AddLabel(Placed(s, "Title", card, {0.5f, 1}, {640, 120}, {0, -110}), "Privacy policy", 72,
             kInk);
    RoundButton(s, "PrivacyClose", card, {1, 1}, {-80, -80}, "ui/icon_close", 120)
        .onClick.AddListener([h] {
            if (PrivacyView* v = h.get()) v->CloseBtnClick();
        });
    GameObject& text = s.CreateGameObject("PolicyText", &card.transform());
    text.AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
        r.Stretch({0, 0}, {1, 1}, {kPolicyInset, 70}, {-kPolicyInset, -200});
    });
    text.AddComponent<engine::RectMask>();
    auto& list = text.AddComponent<engine::RecyclingScrollList>(
        [&policyLine](engine::RecyclingScrollList& l) { l.cellTemplate = policyLine; });
    list.SetCellSize(kPolicyLineHeight);
    list.SetPaddingTail(24);
    auto lines = std::make_unique<PolicyLines>();
    lines->bodySize = 40;
    lines->headingSize = 50;
    lines->bodyColor = kInk;
    lines->headingColor = kInk;
    list.SetContext(std::move(lines));
    view.textList = s.HandleOf(list);

    GameObject& track = s.CreateGameObject("ScrollBar", &card.transform());
    track.AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
        r.Stretch({1, 0}, {1, 1}, {-36, 80}, {-26, -210});
    });
    AddImage(track, engine::Sprite{}, Color(kInk.r, kInk.g, kInk.b, 0.08f));
    GameObject& thumb = Node(s, "Thumb", &track.transform());
    AddImage(thumb, engine::Sprite{}, Color(kInk.r, kInk.g, kInk.b, 0.45f));
    view.scrollTrack = track.handle();
    view.scrollThumb = s.HandleOf(*thumb.GetComponent<engine::RectTransform>());
    return panel;
}

}  // namespace

ScreenTemplates::ScreenTemplates(const engine::AssetSource& assets) {
    bool missing = false;
    std::string problem;
    splashSkeleton_ = ReadDecorationSkeleton(assets, "skeletons/splash.json", missing, problem);
    if (!splashSkeleton_) {
        // The splash is only decoration: its board stands still for as long as the logo would
        // play, then hands over as it would.
        engine::PlatformLog(engine::LogSeverity::Warning,
                            problem + "; the splash shows without its animation");
        engine::SkeletonData standIn =
            engine::SkeletonData::SingleSprite("splash", UiSprite("splash/board", 448, 448));
        standIn.animations.push_back({"animation", kStandInSplashSeconds, {}});
        splashSkeleton_ = std::make_unique<engine::SkeletonData>(std::move(standIn));
    }

    splash_ = std::make_unique<engine::Template>(
        "LoadingWindow", [this](engine::Scene& s, engine::Transform* parent) -> GameObject& {
            return BuildSplash(s, parent, splashSkeleton_.get());
        });

    levelRow_ = std::make_unique<engine::Template>(
        "LevelRow", [](engine::Scene& s, engine::Transform* parent) -> GameObject& {
            return BuildLevelRow(s, parent);
        });

    levelSelect_ = std::make_unique<engine::Template>(
        "LevelView", [this](engine::Scene& s, engine::Transform* parent) -> GameObject& {
            return BuildLevelSelect(s, parent, *levelRow_);
        });

    mascot_ = std::make_unique<MascotBuilder>(assets);
    gameView_ = std::make_unique<engine::Template>(GameViewTemplate(mascot_.get()));

    policyLine_ = std::make_unique<engine::Template>(
        "PolicyLine", [](engine::Scene& s, engine::Transform* parent) -> GameObject& {
            return BuildPolicyLine(s, parent);
        });
    privacy_ = std::make_unique<engine::Template>(
        "PrivacyView", [this](engine::Scene& s, engine::Transform* parent) -> GameObject& {
            return BuildPrivacy(s, parent, *policyLine_);
        });
}

// Defined here, where the types held by the unique_ptr members are complete.
ScreenTemplates::~ScreenTemplates() = default;

void ScreenTemplates::Build(engine::Scene& scene) const {
    GameObject& canvas = scene.CreateGameObject("Canvas");
    auto& ui = canvas.AddComponent<engine::Canvas>(
        [](engine::Canvas& c) { c.defaultFont = scene::ui::kFont; });
    // The level number's digits, drawn by rich labels through "<sprite=N>".
    auto digits = std::make_shared<engine::SpriteSet>();
    digits->name = kDigitSet;
    for (int d = 0; d <= 9; ++d)
        digits->sprites.push_back(UiSprite("digit/" + std::to_string(d), 80, 112));
    ui.AddSpriteSet(std::move(digits));
    auto& resources = scene.CreateGameObject("Resources").AddComponent<engine::Resources>();
    resources.Register(UIType::LoadingWindow.Path, *splash_);
    resources.Register(UIType::LevelView.Path, *levelSelect_);
    resources.Register(UIType::GameView.Path, *gameView_);
    resources.Register(UIType::PrivacyView.Path, *privacy_);
}

}  // namespace scene
