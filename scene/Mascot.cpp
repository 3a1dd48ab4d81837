// The mascot's objects, and what makes it eat.
#include "scene/Mascot.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SkeletonGraphic.h"
#include "game/audio/AudioController.h"
#include "game/effects/SkeletonAnimatorController.h"
#include "game/effects/testcircle.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/GameConstManager.h"
#include "scene/AssetFiles.h"
#include "scene/GlowRing.h"
#include "scene/TemplateParts.h"

namespace scene {
namespace {

// The skeleton's extent in its own units: 3 units span the box's width, the feet a little
// above its bottom edge.
constexpr float kUnitsWide = 3;
// A fraction of the box's height: in a 300-unit box the feet stand 18 units above the bottom edge.
constexpr float kFeetAt = 0.06f;
// The ring centres on the body (0.92 units above the feet) at nine tenths of the box.
constexpr float kRingAt = kFeetAt + 0.92f / kUnitsWide;
// In a 300-unit box the ring is 270 across and centred about 110 above the bottom edge, so it
// reaches about 25 below it.
constexpr float kRingSize = 0.9f;
constexpr engine::Color kRingTint{0.94f, 0.725f, 0.333f, 0.7f};  // the plugs' brass

}  // namespace

// Shared by the win event and the tap. The animation and the sound are looked up separately, so
// either still happens when the other's target is gone.
void MascotFeeder::Feed() {
    if (SkeletonAnimatorController* c = controller.get()) c->Eat();
    if (GameManager* g = GameManager::Instance()) {
        if (AudioController* audio = g->audio_Controller_Object.get()) audio->PlayEatAudio();
    }
}

void MascotFeeder::OnGameWin(const EventArgs&) {
    Feed();
}

// Listens only while enabled. OnDisable must name the same object and method as here, or the
// listener stays on the bus and a hidden mascot goes on eating.
void MascotFeeder::OnEnable() {
    EventManager::Add_Listener(GameConstManager::gameWin,
                               Listener::Of(this, &MascotFeeder::OnGameWin));
}

void MascotFeeder::OnDisable() {
    EventManager::Remove_Listener(GameConstManager::gameWin,
                                  Listener::Of(this, &MascotFeeder::OnGameWin));
}

// Leaves skeleton_ set whichever way the read goes, since Build and skeleton() dereference it
// without a check. A missing file and a broken one get the same fallback.
MascotBuilder::MascotBuilder(const engine::AssetSource& assets) {
    bool missing = false;
    std::string problem;
    skeleton_ = ReadDecorationSkeleton(assets, "skeletons/mascot.json", missing, problem);
    if (!skeleton_) {
        engine::PlatformLog(engine::LogSeverity::Warning,
                            problem + "; the mascot is drawn without animation");
        skeleton_ = std::make_unique<engine::SkeletonData>(
            engine::SkeletonData::SingleSprite("mascot", ui::UiSprite("mascot/body", 240, 240)));
    }
}

engine::GameObject& MascotBuilder::Build(engine::Scene& s, engine::GameObject& parent,
                                         engine::Vector2 anchor, engine::Vector2 position,
                                         float size) const {
    engine::GameObject& box = ui::Placed(s, "Mascot", parent, anchor, {size, size}, position);

    // The ring first: the canvas paints in hierarchy order, so it lies behind the character.
    engine::GameObject& ring =
        ui::Placed(s, "Ring", box, {0.5f, kRingAt}, {size * kRingSize, size * kRingSize}, {0, 0});
    auto& material = ring.AddComponent<engine::Material>();
    // The ring and testcircle must share this one material: testcircle feeds the time that
    // GlowRing reads from it. With separate ones the ring would stand still.
    const engine::Handle<engine::Material> m = s.HandleOf(material);
    ring.AddComponent<GlowRing>([&](GlowRing& g) {
        g.material = m;
        g.sprite = ui::UiSprite("mascot/ring", 256, 256);
        g.color = kRingTint;
    });
    ring.AddComponent<testcircle>([&](testcircle& t) { t.Material = m; });

    engine::GameObject& character = s.CreateGameObject("Character", &box.transform());
    character.AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
        r.Stretch({0, 0}, {1, 1});
    });
    auto& skeleton = character.AddComponent<engine::SkeletonAnimation>();
    skeleton.SetPosesPerSecond(kPosesPerSecond);
    // The component gets a bare pointer into the builder's data, which all its mascots share. It
    // is set before SetAnimation, which picks an animation by name.
    skeleton.SetSkeletonData(skeleton_.get());
    // The name is looked up first because the single-sprite fallback, or another skeleton file,
    // may have no "stand".
    if (skeleton_->FindAnimation("stand") != nullptr) skeleton.SetAnimation(0, "stand", true);
    character.AddComponent<engine::SkeletonGraphic>([](engine::SkeletonGraphic& g) {
        // Puts the skeleton's origin at the feet, midway across. At the default size one skeleton
        // unit is 300 / 3 = 100 canvas units.
        g.origin = {0.5f, kFeetAt};
        g.unitsWide = kUnitsWide;
    });
    auto& controller = character.AddComponent<SkeletonAnimatorController>();
    const engine::Handle<SkeletonAnimatorController> c = s.HandleOf(controller);
    auto& feeder = character.AddComponent<MascotFeeder>([&](MascotFeeder& f) { f.controller = c; });
    const engine::Handle<MascotFeeder> f = s.HandleOf(feeder);
    // The click holds a handle, not a reference, so a tap after the feeder is gone does nothing.
    character.AddComponent<engine::Button>().onClick.AddListener([f] {
        if (MascotFeeder* feed = f.get()) feed->Feed();
    });
    // There is one such handle, so the mascot built last is the one the game manager knows.
    if (GameManager* g = GameManager::Instance()) g->skeleton_Animator_Controller_Object = c;
    return box;
}

}  // namespace scene
