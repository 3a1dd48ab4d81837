// The scene's objects and templates.
#include "scene/GameScene.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/ads/AdsManager.h"
#include "game/audio/AudioController.h"
#include "game/audio/AudioManager.h"
#include "game/effects/BlockFadeAnimation.h"
#include "game/effects/BlockMovingAnimation.h"
#include "game/effects/BlockScaleAnimation.h"
#include "game/effects/FinishEff.h"
#include "game/effects/ParticleEff.h"
#include "game/flow/GameManager.h"
#include "game/input/InputManager.h"
#include "game/leveldata/TableManager.h"
#include "game/puzzle/BoardManager.h"
#include "game/puzzle/GameConstManager.h"
#include "game/puzzle/GameScaler.h"
#include "game/save/GameDataManager.h"
#include "game/screens/toast/ToastManager.h"
#include "scene/AdCard.h"
#include "scene/FinishBurst.h"
#include "scene/ScreenTemplates.h"
#include "scene/TeachPointer.h"
#include "scene/ToastOverlay.h"

namespace scene {
namespace {

using engine::GameObject;
using engine::Scene;
using engine::Transform;
using engine::Vector3;

constexpr int kCellPixels = 100;
constexpr int kBoardCharacters = 5;
// Cable bases lie under every piece; the cables themselves lie under the bases, the board's
// squares and every piece, so a cable never hides a socket, plug or wall: over the board it
// shows only through the gaps between squares.
constexpr int kCableBaseOrder = -10;
constexpr int kCableOrder = -12;
// The rest, back to front: the background, the board characters, the plug sparks (above any
// placed piece), the finish effect and its particles, the teaching hand on top.
constexpr int kBackgroundOrder = -100;
constexpr int kCharacterOrder = 100;
constexpr int kCharacterPosesPerSecond = 15;
constexpr int kSparkOrder = 200;
constexpr int kFinishOrder = 300;
constexpr int kFinishParticleOrder = 301;
constexpr int kPointerOrder = 400;
// The finish animation's length; its end hides the effect (FinishEff::OnFinish).
constexpr float kFinishSeconds = 1.2f;

// Fills in only a name and a size and opens no picture, so the caller must state the pixel size
// whenever it isn't one cell.
engine::Sprite MakeSprite(std::string name, int w = kCellPixels, int h = kCellPixels) {
    engine::Sprite s;
    s.name = std::move(name);
    s.pixelWidth = w;
    s.pixelHeight = h;
    return s;
}

// Everything but 1 and 2 gives "cross", 0 as well as 3. Build's loop over kinds 1 to 3 relies on 3
// ending up in the default.
const char* KindName(int kind) {
    switch (kind) {
        case 1:
            return "double";
        case 2:
            return "triple";
        default:
            return "cross";
    }
}

engine::SpriteRenderer& AddSprite(GameObject& o, engine::Sprite sprite, int order) {
    return o.AddComponent<engine::SpriteRenderer>([&](engine::SpriteRenderer& r) {
        r.sprite = std::move(sprite);
        r.sortingOrder = order;
    });
}

template <class T>
T& AddDisabled(GameObject& o) {
    // The component is there from the start but stays switched off until something enables it.
    return o.AddComponent<T>([](T& c) { c.SetEnabled(false); });
}

// A cell object: BlockTile + sprite (+ fade on pieces).
BlockTile& MakeCell(Scene& s, Transform* parent, const std::string& name, bool fades) {
    // The cell draws at order 1, above a piece's background at order 0. It starts with the empty
    // picture; board tiles and fixed cells have it replaced by their caller, piece cells keep it.
    GameObject& cell = s.CreateGameObject(name, parent);
    auto& sr = AddSprite(cell, MakeSprite("cell/empty"), 1);
    if (fades) AddDisabled<BlockFadeAnimation>(cell);
    auto& tile = cell.AddComponent<BlockTile>();
    tile.spriteRenderer = s.HandleOf(sr);
    return tile;
}

// A fixed cell's picture includes its board square.
engine::Sprite FixedCellSprite(int blockType, int kind) {
    // The kind matters only to slots and plugs: a slot of kind 2 gives board/slot/triple. A type
    // that is neither slot, plug nor wall falls through to the plain board square.
    if (blockType == static_cast<int>(BlockType::Slot))
        return MakeSprite(std::string("board/slot/") + KindName(kind));
    if (blockType == static_cast<int>(BlockType::Plug))
        return MakeSprite(std::string("board/plug/") + KindName(kind));
    if (blockType == static_cast<int>(BlockType::Wall)) return MakeSprite("board/wall");
    return MakeSprite("cell/board");
}

engine::Template SparkTemplate(std::string name, float duration) {
    // The name and duration are captured by value because the template runs long after this
    // function has returned.
    return engine::Template(name, [name, duration](Scene& s, Transform* parent) -> GameObject& {
        GameObject& o = s.CreateGameObject(name, parent);
        o.AddComponent<engine::SortingGroup>();
        o.AddComponent<engine::ParticleSystem>([&](engine::ParticleSystem& p) {
            // One number sets both the burst's duration and the life of its particles, so a change
            // of length keeps the two in step.
            p.duration = duration;
            p.startLifetime = duration;
            // Large enough to read over a plug the size of a cell.
            p.burstCount = 12;
            p.startSize = 0.42f;
            p.startSpeed = 2.2f;
            p.sprite = MakeSprite("fx/spark", 32, 32);
            p.sortingOrder = kSparkOrder;
        });
        o.AddComponent<ParticleEff>();
        return o;
    });
}

// The board characters' skeletons. One that is missing (no art, as the test fixtures) or broken
// is drawn as its plain sprite, unanimated, with one warning naming the file (one for all the
// missing ones): the board plays the same without them.
std::vector<std::unique_ptr<engine::SkeletonData>> LoadCharacterSkeletons(
    const engine::AssetSource& assets) {
    std::vector<std::unique_ptr<engine::SkeletonData>> out;
    std::string missing;
    for (int i = 0; i < kBoardCharacters; ++i) {
        const std::string name = "character_" + std::to_string(i);
        const std::string entry = "skeletons/" + name + ".json";
        bool absent = false;
        std::string problem;
        auto skeleton = ReadDecorationSkeleton(assets, entry, absent, problem);
        if (!skeleton) {
            if (absent) {
                missing += (missing.empty() ? "" : ", ") + assets.Describe(entry);
            } else {
                engine::PlatformLog(engine::LogSeverity::Warning,
                                    problem + "; that character is drawn without animation");
            }
            skeleton = std::make_unique<engine::SkeletonData>(engine::SkeletonData::SingleSprite(
                name, MakeSprite("character/" + std::to_string(i), 200, 200)));
        }
        out.push_back(std::move(skeleton));
    }
    if (!missing.empty()) {
        engine::PlatformLog(
            engine::LogSeverity::Warning,
            "missing " + missing + "; those characters are drawn without animation");
    }
    return out;
}

engine::Template BaseCellTemplate() {
    return engine::Template("BoardTile", [](Scene& s, Transform* parent) -> GameObject& {
        GameObject& root = s.CreateGameObject("BoardTile", parent);
        BlockTile& tile = MakeCell(s, &root.transform(), "Tile", false);
        tile.spriteRenderer->sprite = MakeSprite("cell/board");
        return root;
    });
}

engine::Template LineBaseTemplate() {
    return engine::Template("LineBase", [](Scene& s, Transform* parent) -> GameObject& {
        // The copy stands 2 units below the cable's anchor; its socket sits on the anchor,
        // where the cable starts.
        GameObject& o = s.CreateGameObject("LineBase", parent);
        GameObject& socket = s.CreateGameObject("socket", &o.transform());
        socket.transform().SetLocalPosition({0, 2, 0});
        AddSprite(socket, MakeSprite("cable/base", 60, 60), kCableBaseOrder);
        return o;
    });
}

// One cell a square of the piece's grid, row by row from the bottom, centred on the root.
void AddPieceCells(Scene& s, GameObject& root, Block& block, const PieceTemplateData& d) {
    const float cx = static_cast<float>(d.columns - 1) / 2;
    const float cy = static_cast<float>(d.rows - 1) / 2;
    for (int r = 0; r < d.rows; ++r) {
        for (int c = 0; c < d.columns; ++c) {
            BlockTile& tile =
                MakeCell(s, &root.transform(), "cell_" + std::to_string(c + r * d.columns), true);
            tile.transform().SetLocalPosition(
                {static_cast<float>(c) - cx, static_cast<float>(r) - cy, 0});
            block.blockTiles.push_back(s.HandleOf(tile));
            block.structure.push_back({c, r, 0});
        }
    }
}

// The cable and its head have a group of their own beneath the board, so a held or placed
// piece's cable passes under the squares, not over them.
void AddPieceCable(Scene& s, GameObject& root, Block& block, const PieceTemplateData& d,
                   engine::Color color) {
    auto beneath = [](GameObject& o) {
        o.AddComponent<engine::SortingGroup>(
            [](engine::SortingGroup& g) { g.sortingOrder = kCableOrder; });
    };
    GameObject& plug = s.CreateGameObject("plug", &root.transform());
    plug.transform().SetLocalPosition({d.plug.x, d.plug.y, 0});
    beneath(plug);
    AddSprite(plug, MakeSprite("cable/head", 48, 48), 1);
    GameObject& cable = s.CreateGameObject("line", &root.transform());
    beneath(cable);
    auto& lr = cable.AddComponent<engine::LineRenderer>([&](engine::LineRenderer& l) {
        l.SetWidth(0.14f);
        l.color = color;
    });
    auto& bl = cable.AddComponent<BlockLine>();
    bl.plug = plug.handle();
    bl.lineRenderer = s.HandleOf(lr);
    block.line = s.HandleOf(bl);
}

// A tray piece: its root (tag, collider, animations, Block), background image, cells and cable.
GameObject& BuildPiece(Scene& s, Transform* parent, const PieceTemplateData& d, int index,
                       const PaletteData& palette) {
    GameObject& root = s.CreateGameObject("Block_" + d.name, parent);
    root.SetTag("Block");
    // The root's sorting group orders the whole piece (it is the piece's groupShow).
    root.AddComponent<engine::SortingGroup>();
    root.AddComponent<engine::BoxCollider>([&](engine::BoxCollider& c) {
        c.size = Vector3(static_cast<float>(d.columns), static_cast<float>(d.rows), 0.2f);
    });
    AddDisabled<BlockMovingAnimation>(root);
    AddDisabled<BlockScaleAnimation>(root);
    Block& block = root.AddComponent<Block>();
    block.size = {static_cast<float>(d.columns), static_cast<float>(d.rows)};
    block.prefabIndex = index;
    block.groupShow = root.handle();

    GameObject& bg = s.CreateGameObject("bg", &root.transform());
    auto& bgSprite =
        AddSprite(bg, MakeSprite(d.sprite, d.columns * kCellPixels, d.rows * kCellPixels), 0);
    AddDisabled<BlockFadeAnimation>(bg);
    block.bg = s.HandleOf(bgSprite);

    AddPieceCells(s, root, block, d);
    AddPieceCable(s, root, block, d, palette.cable);
    return root;
}

// Copies hold their own copy of the template's data.
engine::Template PieceTemplate(const PieceTemplateData& d, int index, const PaletteData& palette) {
    return engine::Template("Block_" + d.name,
                            [d, index, palette](Scene& s, Transform* parent) -> GameObject& {
                                return BuildPiece(s, parent, d, index, palette);
                            });
}

// A fixed cell: a one-cell piece on its square, drawn as the board square with what is on it.
Block& BuildFixedCell(Scene& s, Transform& level, const FixedCellData& f, std::size_t i) {
    GameObject& o = s.CreateGameObject("Fixed_" + std::to_string(i), &level);
    o.transform().SetLocalPosition(
        {static_cast<float>(f.square.x - 3), static_cast<float>(f.square.y - 3), -1});
    Block& b = o.AddComponent<Block>();
    b.size = {1, 1};
    BlockTile& tile = MakeCell(s, &o.transform(), "Tile", false);
    tile.blockType = static_cast<BlockType>(f.blockType);
    tile.plugType = static_cast<PlugType>(f.plugType);
    tile.curDir = static_cast<Dir>(f.dir);
    tile.transform().SetLocalEulerZ(-90.0f * static_cast<float>(f.dir));
    // Scaled like the base cells, so fixed squares keep the 3-pixel gaps.
    tile.transform().SetLocalScale(GameScaler::GetBoardTileScale());
    tile.spriteRenderer->sprite = FixedCellSprite(f.blockType, f.plugType);
    tile.belongBlock = s.HandleOf(b);
    b.blockTiles.push_back(s.HandleOf(tile));
    return b;
}

// A level's copy: the board's collider, the Level with its solution and tray numbers, and its
// fixed cells.
GameObject& BuildLevel(Scene& s, Transform* parent, const LevelTemplateData& d) {
    GameObject& root = s.CreateGameObject("Level_" + std::to_string(d.id), parent);
    root.AddComponent<engine::BoxCollider>(
        [](engine::BoxCollider& c) { c.size = Vector3(7, 7, 0.2f); });
    Level& lv = root.AddComponent<Level>();
    lv.answerPosition = d.answerPosition;
    lv.answerDirection = d.answerDirection;
    if (d.hasTray) {
        lv.blockStartPos = d.blockStartPos;
        lv.w_gap = d.w_gap;
        lv.h_gap = d.h_gap;
        lv.blockLen = d.blockLen;
        lv.blockHeight = d.blockHeight;
    }
    for (std::size_t i = 0; i < d.fixed.size(); ++i)
        lv.blocks.push_back(s.HandleOf(BuildFixedCell(s, root.transform(), d.fixed[i], i)));
    return root;
}

engine::Template LevelTemplate(const LevelTemplateData& d) {
    return engine::Template(
        "Level_" + std::to_string(d.id),
        [d](Scene& s, Transform* parent) -> GameObject& { return BuildLevel(s, parent, d); });
}

void BuildCamera(Scene& scene, engine::Color background) {
    GameObject& camera = scene.CreateGameObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.transform().SetLocalPosition({kGamePosition.x, 0, kCameraZ});
    camera.AddComponent<engine::Camera>([&](engine::Camera& c) { c.backgroundColor = background; });
}

void BuildBackground(Scene& scene) {
    GameObject& background = scene.CreateGameObject("Background");
    background.transform().SetLocalPosition({kGamePosition.x, 0, 5});
    AddSprite(background, MakeSprite("background", 1080, 1920), kBackgroundOrder);
}

void BuildGame(Scene& scene) {
    GameObject& game = scene.CreateGameObject("Game");
    game.transform().SetLocalPosition(kGamePosition);
    scene.CreateGameObject("Board", &game.transform());
}

struct Burst {
    const char* name;
    const char* sprite;
    int width, height;
    engine::Color color;
    int count;
    float speed, gravity, size;
    std::uint32_t seed;
};

void AddBurst(Scene& scene, GameObject& finish, const Burst& b) {
    GameObject& o = scene.CreateGameObject(b.name, &finish.transform());
    o.AddComponent<engine::ParticleSystem>([&](engine::ParticleSystem& p) {
        p.playOnAwake = true;
        p.duration = kFinishSeconds;
        p.startLifetime = kFinishSeconds;
        p.burstCount = b.count;
        p.startSpeed = b.speed;
        p.gravity = b.gravity;
        p.startSize = b.size;
        p.startColor = b.color;
        p.randomSeed = b.seed;
        p.sprite = MakeSprite(b.sprite, b.width, b.height);
        p.sortingOrder = kFinishParticleOrder;
    });
}

// The win's finish effect over the board, hidden until the board shows it.
engine::Handle<GameObject> BuildFinishEffect(Scene& scene) {
    GameObject& finish = scene.CreateGameObject("FinishEff");
    finish.transform().SetLocalPosition({kGamePosition.x, kGamePosition.y, -3});
    AddSprite(finish, MakeSprite("fx/finish", 600, 600), kFinishOrder);
    finish.AddComponent<engine::Animator>([](engine::Animator& a) {
        a.SetEnabled(false);
        a.defaultState = "finish";
        a.clipLengths["finish"] = kFinishSeconds;
    });
    finish.AddComponent<FinishEff>();
    finish.AddComponent<FinishBurst>([](FinishBurst& b) { b.length = kFinishSeconds; });
    // Stars fly out and confetti falls while the burst grows; each plays when the effect shows.
    AddBurst(scene, finish,
             {"Stars", "fx/spark", 32, 32, engine::Color::white(), 18, 5.5f, 0, 0.6f, 7});
    AddBurst(scene, finish,
             {"ConfettiWarm", "fx/confetti", 16, 32, engine::Color(0.96f, 0.55f, 0.45f), 16, 6.5f,
              6, 0.4f, 11});
    AddBurst(scene, finish,
             {"ConfettiCool", "fx/confetti", 16, 32, engine::Color(0.38f, 0.68f, 0.86f), 16, 6, 6,
              0.4f, 13});
    finish.SetActive(false);
    return finish.handle();
}

// One character a group of levels above the board, hidden until its level shows it.
std::vector<engine::Handle<GameObject>> BuildBoardCharacters(
    Scene& scene, const std::vector<std::unique_ptr<engine::SkeletonData>>& skeletons) {
    std::vector<engine::Handle<GameObject>> characters;
    for (int i = 0; i < kBoardCharacters; ++i) {
        GameObject& ch = scene.CreateGameObject("BoardCharacter_" + std::to_string(i));
        // Small enough to stand in the strip between the board's top edge and the screen's.
        ch.transform().SetLocalPosition({kGamePosition.x, kGamePosition.y + 4.12f, -1});
        ch.transform().SetLocalScale({0.7f, 0.7f, 1});
        auto& skeleton = ch.AddComponent<engine::SkeletonAnimation>(
            [](engine::SkeletonAnimation& a) { a.sortingOrder = kCharacterOrder; });
        // A slow sway: at 15 poses a second its edge steps at most about 5 pixels a pose at
        // 1080 x 1920 (2 at 60), and the frames between sleep.
        skeleton.SetPosesPerSecond(kCharacterPosesPerSecond);
        skeleton.SetSkeletonData(skeletons.at(static_cast<std::size_t>(i)).get());
        ch.SetActive(false);
        characters.push_back(ch.handle());
    }
    return characters;
}

// A teaching hand for every level, hidden until a guided level shows its own.
std::vector<engine::Handle<GameObject>> BuildTeachPointers(
    Scene& scene, const std::vector<LevelTemplateData>& levels) {
    std::vector<engine::Handle<GameObject>> teach;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        GameObject& t = scene.CreateGameObject("Teach_" + std::to_string(i));
        GameObject& hand = scene.CreateGameObject("hand", &t.transform());
        AddSprite(hand, MakeSprite("ui/pointer", 120, 120), kPointerOrder);
        // It shows the taps the level's first piece needs, then the drag.
        const std::vector<float>& angles = levels[i].answerDirection;
        const int turns = angles.empty() ? 0 : (360 - static_cast<int>(angles[0]) % 360) % 360 / 90;
        t.AddComponent<TeachPointer>([turns](TeachPointer& p) { p.taps = turns; });
        t.SetActive(false);
        teach.push_back(t.handle());
    }
    return teach;
}

void FillConstants(GameConstManager& c, const std::vector<PieceTemplateData>& pieces) {
    for (const PieceTemplateData& p : pieces)
        c.BlockSprites.push_back(
            MakeSprite(p.sprite, p.columns * kCellPixels, p.rows * kCellPixels));
    for (int k = 1; k <= 3; ++k) {
        c.SlotSprites[static_cast<size_t>(k - 1)] = MakeSprite(std::string("slot/") + KindName(k));
        c.PlugSprites[static_cast<size_t>(k - 1)] = MakeSprite(std::string("plug/") + KindName(k));
    }
    c.BlockColor = engine::Color::white();
    c.privacyPolicyUrl = GameConstManager::ConfiguredPrivacyUrl;
}

void FillTable(TableManager& t, const std::vector<LevelTemplateData>& levels,
               const std::vector<PieceTemplateData>& pieces) {
    for (const LevelTemplateData& l : levels)
        t.levelFiles.push_back({l.file, l.missing, l.problem, l.answerPosition, l.answerDirection});
    t.pieceShapes = PieceShapes(pieces);
}

void FillSounds(AudioManager& a, engine::AudioDevice* audio,
                const std::vector<SoundRecordData>& sounds) {
    a.device = audio;
    for (const SoundRecordData& r : sounds) {
        AudioManager::SoundObject so;
        so.audioUse = r.use;
        so.clip = engine::AudioClip{r.clip, static_cast<float>(r.length)};
        so.volume = r.volume;
        so.PlayOnAwake = r.playOnAwake;
        so.loop = r.loop;
        a.soundObjectList.push_back(so);
    }
}

// Whether the assets hold the screens: their art (the test fixtures have none, and play the board
// alone). The splash's skeleton is only decoration: without it the screens still come.
bool HoldsScreens(const engine::AssetSource& assets) {
    return !assets.List("sprites/ui/").empty();
}

}  // namespace

GameScene::GameScene(std::string assetsDir, Screens screens)
    : assetsDir_(std::move(assetsDir)), assets_(engine::OpenAssets(assetsDir_)) {
    pieces_ = LoadPieceTemplates(*assets_);
    // A bad level file is left out at start-up (the level set says why), not fatal here.
    levels_ = ReadLevelTemplates(*assets_, LevelSet::kMaxLevels);
    sounds_ = LoadSoundRecords(*assets_);
    palette_ = LoadPalette(*assets_);
    characterSkeletons_ = LoadCharacterSkeletons(*assets_);
    MakeTemplates();
    if (screens == Screens::IfPresent && HoldsScreens(*assets_))
        screens_ = std::make_unique<ScreenTemplates>(*assets_);
}

// Defined here, where ScreenTemplates is a complete type, as its owning pointer needs that type to
// delete it.
GameScene::~GameScene() = default;

void GameScene::MakeTemplates() {
    baseCell_ = std::make_unique<engine::Template>(BaseCellTemplate());
    baseLine_ = std::make_unique<engine::Template>(LineBaseTemplate());
    sparks_.push_back(std::make_unique<engine::Template>(SparkTemplate("PlaceSpark", 0.4f)));
    sparks_.push_back(std::make_unique<engine::Template>(SparkTemplate("ArriveSpark", 0.3f)));
    for (std::size_t t = 0; t < pieces_.size(); ++t) {
        pieceTemplates_.push_back(std::make_unique<engine::Template>(
            PieceTemplate(pieces_[t], static_cast<int>(t), palette_)));
    }
    for (const LevelTemplateData& level : levels_) {
        // A level that cannot be used keeps its place, so every later level stays at its index.
        levelTemplates_.push_back(level.problem.empty()
                                      ? std::make_unique<engine::Template>(LevelTemplate(level))
                                      : nullptr);
    }
}

void FitView(Scene& scene, int width, int height) {
    if (width <= 0 || height <= 0) return;
    auto root = [&](const std::string& name) -> GameObject* {
        for (auto& r : scene.roots()) {
            if (r->name() == name && !r->pendingDestroy()) return r.get();
        }
        return nullptr;
    };
    GameObject* camera = root("Main Camera");
    GameObject* background = root("Background");
    if (camera == nullptr || background == nullptr) return;
    // The layout is made for the safe area; the view still fills the screen, bars and all.
    const engine::SafeInsets insets =
        scene.hasPlatform() ? scene.platform().SafeAreaInsets() : engine::SafeInsets{};
    const float ortho = GameScaler::OrthographicSizeFor(width, height, insets);
    const engine::Vector2 shift = GameScaler::SafeAreaShiftFor(width, height, insets);
    const float cameraY = kViewTop - ortho + shift.y;
    if (auto* c = camera->GetComponent<engine::Camera>()) c->orthographicSize = ortho;
    engine::Vector3 p = camera->transform().position();
    camera->transform().SetPosition({kGamePosition.x + shift.x, cameraY, p.z});

    // The background covers the whole view of a phone or tablet; a wider screen shows the game
    // as a portrait column between bars of the camera's colour.
    engine::Vector3 b = background->transform().position();
    background->transform().SetPosition({kGamePosition.x + shift.x, cameraY, b.z});
    if (auto* sr = background->GetComponent<engine::SpriteRenderer>()) {
        const float viewHeight = 2 * ortho;
        const float viewWidth =
            std::min(viewHeight * static_cast<float>(width) / static_cast<float>(height),
                     viewHeight / GameScaler::WIDEST_PORTRAIT_ASPECT_RATIO);
        const float cover =
            std::max(viewWidth / sr->sprite.worldSize().x, viewHeight / sr->sprite.worldSize().y);
        background->transform().SetLocalScale({cover, cover, 1});
    }
}

void GameScene::Build(Scene& scene, engine::AudioDevice* audio) const {
    Scene::BuildBatch batch(scene);
    const engine::Platform& platform = scene.platform();
    BuildCamera(scene, palette_.background);
    BuildBackground(scene);
    FitView(scene, platform.ScreenWidth(), platform.ScreenHeight());
    BuildGame(scene);
    BoardObjects board;
    board.finish = BuildFinishEffect(scene);
    board.characters = BuildBoardCharacters(scene, characterSkeletons_);
    board.teach = BuildTeachPointers(scene, levels_);
    // The stand-in advertisement's card, above every screen while the stand-in SDK shows one.
    // Before the canvas: it shows a new card at the start of a frame, ahead of that frame's
    // touches.
    scene.CreateGameObject("AdCard").AddComponent<AdCard>();
    // The screens' canvas and templates stand ready before the controller's start-up shows the
    // splash.
    if (screens_) {
        screens_->Build(scene);
        BuildToastOverlay(scene);
    }
    BuildManagers(scene, audio, board);
}

void GameScene::BuildManagers(Scene& scene, engine::AudioDevice* audio,
                              const BoardObjects& board) const {
    GameObject& managers = scene.CreateGameObject("GameManager");
    managers.AddComponent<GameConstManager>(
        [&](GameConstManager& c) { FillConstants(c, pieces_); });
    managers.AddComponent<GameDataManager>();
    managers.AddComponent<TableManager>([&](TableManager& t) { FillTable(t, levels_, pieces_); });
    managers.AddComponent<AudioManager>([&](AudioManager& a) { FillSounds(a, audio, sounds_); });
    managers.AddComponent<InputManager>();
    managers.AddComponent<BoardManager>([&](BoardManager& b) { WireBoard(b, board); });
    managers.AddComponent<ToastManager>();
    managers.AddComponent<AdsManager>();
    managers.AddComponent<AudioController>();
    // Last: its creation runs the start-up sequence over the managers above.
    managers.AddComponent<GameManager>([](GameManager& g) { g.Game_Target_Frame_Rate = 60; });
}

void GameScene::WireBoard(BoardManager& b, const BoardObjects& board) const {
    b.boardBlockObjectPrefab = baseCell_.get();
    for (auto& t : pieceTemplates_)
        b.blockPrefabLists.push_back(t.get());
    for (auto& t : levelTemplates_)
        b.levelPrefabArray.push_back(t.get());
    for (auto& t : sparks_)
        b.BoardParticleEffect.push_back(t.get());
    b.baseLine = baseLine_.get();
    b.BoardAnimations = board.characters;
    b.teachObjectList = board.teach;
    b.finishEff = board.finish;
    // Levels made on the device come as a level file's text and are built as the shipped ones.
    b.levelTemplateMaker = [](const std::string& text, const std::string& name) {
        return std::make_unique<engine::Template>(LevelTemplate(ParseLevelTemplate(text, name)));
    };
}

}  // namespace scene
