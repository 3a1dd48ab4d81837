// BoardManager: finding the board, rebuilding it for each level, tear-down, the opening sequence.
#include "game/puzzle/BoardManager.h"

#include <stdexcept>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Scene.h"
#include "engine/render/BoxCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/flow/GameManager.h"
#include "game/leveldata/TableManager.h"
#include "game/puzzle/GameScaler.h"
#include "game/save/GameDataManager.h"

namespace {

// Builds the 7 x 7 board, puts one level's copy on top of it and clears that level away again.
// Both level entry points run the same steps: fresh base cells, then the level copy, whose fixed
// cells take over grid slots, then the timed opening. The grid holds the top cell of each square,
// while a separate list remembers the base copies, covered or not. Initialized has to run before
// any build, because the copies are parented to the objects it finds and scaled by the sizes it
// computes. The opening is bound to the level's object, so it ends with the level.
engine::GameObject& FindRequired(engine::Scene& scene, const std::string& name) {
    engine::GameObject* o = scene.Find(name);
    if (o == nullptr) throw std::runtime_error("the scene has no \"" + name + "\" object");
    return *o;
}

// Goes exactly one step up from the cell, not to the root, and falls back to the cell's own object
// when it has no parent. Both destruction of an old top cell and its draw order act on this
// object.
engine::GameObject& ParentObjectOf(BlockTile& tile) {
    engine::Transform* p = tile.transform().parent();
    return p != nullptr ? p->gameObject() : tile.gameObject();
}

}  // namespace

void BoardManager::Initialized() {
    engine::GameObject& game = FindRequired(scene(), "Game");
    engine::Transform* board = game.transform().Find("Board");
    if (board == nullptr) throw std::runtime_error("\"Game\" has no \"Board\" child");
    engine::GameObject& background = FindRequired(scene(), "Background");
    gameTransform = game.handle();
    boardTransform = board->gameObject().handle();
    backgroundTransform = background.handle();

    // The gap is cut out of a cell of size 1: if 3 pixels are 0.03 world units, the scale is 0.97.
    // Both scales are computed here once and then kept.
    float s = 1 - GameScaler::ScreenToWorld(static_cast<float>(GameScaler::BOARD_TILE_DISTANCE));
    boardTileObjectScale = {s, s, s};
    float r =
        1 - GameScaler::ScreenToWorld(static_cast<float>(GameScaler::SCALED_BLOCK_TILE_DISTANCE)) /
                GameScaler::SCALED_BLOCK_SCALE;
    scaledBlockTileObjectScale = {r, r, r};

    background.SetActive(false);
    game.SetActive(false);
    // Comes last because the base cells need the "Board" handle and the cell scale set above.
    Spawn_Board();
}

void BoardManager::StartGame() {
    gameTransform->SetActive(true);
    backgroundTransform->SetActive(true);
}

// Fills one square with a fresh, empty base cell and makes it the square's top cell. An x or y
// outside 0 to 6 throws from at() before anything is destroyed, since a negative value becomes a
// huge index.
BlockTile& BoardManager::Spawn_Board_Object(int x, int y) {
    engine::Handle<BlockTile>& slot =
        boardBlockArray.at(static_cast<size_t>(x)).at(static_cast<size_t>(y));
    // The slot may hold a fixed cell or a piece's cell from the last level, so whatever is on top
    // goes together with its parent object.
    if (BlockTile* old = slot.get()) scene().Destroy(ParentObjectOf(*old));
    if (boardBlockObjectPrefab == nullptr) throw std::runtime_error("no base cell template");
    engine::GameObject& copy =
        boardBlockObjectPrefab->Instantiate(scene(), &boardTransform->transform());
    // Recorded before the BlockTile check, so that a copy which fails it is still removed by the
    // next rebuild.
    baseCells_.push_back(copy.handle());
    BlockTile* tile = copy.GetComponentInChildren<BlockTile>(true);
    if (tile == nullptr) throw std::runtime_error("the base cell template has no BlockTile");
    slot = scene().HandleOf(*tile);
    // Squares are centred on the board's origin: (0, 0) lands at (-3, -3) and (6, 6) at (3, 3).
    // SpawnLevel adds the same 3 to get back from a position to a square.
    tile->transform().SetLocalPosition(
        {static_cast<float>(x - 3), static_cast<float>(y - 3), -1.0f});
    tile->transform().SetLocalScale(boardTileObjectScale);
    tile->blockType = BlockType::None;
    return *tile;
}

void BoardManager::Spawn_Board() {
    // Base cells covered by fixed cells or pieces are no longer in the grid: they go too.
    for (auto& h : baseCells_) {
        if (engine::GameObject* o = h.get()) scene().Destroy(*o);
    }
    baseCells_.clear();
    for (int y = 0; y < GameConstManager::BoardSizeNum; ++y) {
        for (int x = 0; x < GameConstManager::BoardSizeNum; ++x)
            Spawn_Board_Object(x, y);
    }
}

// Destroyed objects can stay alive for a while with their destruction pending, so those are left
// out; otherwise the old and new cells would both count just after a rebuild.
std::size_t BoardManager::baseCellCount() const {
    std::size_t n = 0;
    for (auto& h : baseCells_) {
        if (h.alive() && !h->pendingDestroy()) ++n;
    }
    return n;
}

// Level indices start at 0 but table rows at 1, so index 4 needs template 4 and row 5. The range
// test comes first because it guards the array access after it.
bool BoardManager::IsBuildable(int levelIndex) const {
    if (levelIndex < 0 || static_cast<std::size_t>(levelIndex) >= levelPrefabArray.size() ||
        levelPrefabArray[static_cast<std::size_t>(levelIndex)] == nullptr) {
        return false;
    }
    TableManager* tables = TableManager::Instance();
    return tables != nullptr && tables->LevelConfigTable &&
           tables->LevelConfigTable->GetLevelInfo(levelIndex + 1) != nullptr &&
           tables->IsPlayable(levelIndex);
}

// Stops at the first gap: with levels 0, 1 and 3 buildable the result is 2. The loop ends at the
// latest at the size of levelPrefabArray, where IsBuildable turns false.
int BoardManager::BuildableLevelCount() const {
    int n = 0;
    while (IsBuildable(n))
        ++n;
    return n;
}

// The order matters: Spawn_Board refills all slots, so it must precede the level, whose fixed
// cells overwrite some of them, and the opening needs the NowLevel that the level step sets.
void BoardManager::Board_BlockObject_Init(bool /*isLevelMode*/, int levelIndex) {
    if (engine::GameObject* fx = finishEff.get()) {
        if (auto* animator = fx->GetComponent<engine::Animator>()) animator->SetEnabled(false);
        fx->SetActive(false);
    }
    inputBlocks.clear();
    Spawn_Board();
    Spawn_Level_Object(levelIndex);
    Create_Block_Objects();
}

void BoardManager::Board_Made_Init(const engine::Template& prefab, const LevelConfigInfo& row) {
    if (engine::GameObject* fx = finishEff.get()) {
        if (auto* animator = fx->GetComponent<engine::Animator>()) animator->SetEnabled(false);
        fx->SetActive(false);
    }
    inputBlocks.clear();
    Spawn_Board();
    // The template's own name serves in error messages, and -1 marks a level without a place in
    // the level list.
    SpawnLevel(prefab.name(), prefab, row, -1);
    Create_Block_Objects();
}

std::unique_ptr<engine::Template> BoardManager::MakeLevelTemplate(const std::string& text,
                                                                  const std::string& name) const {
    // Checked here so the error names the level; calling an empty std::function would throw
    // std::bad_function_call instead.
    if (!levelTemplateMaker)
        throw std::runtime_error(name + ": the scene makes no level templates");
    return levelTemplateMaker(text, name);
}

void BoardManager::Spawn_Level_Object(int levelIndex) {
    const std::string name = "level " + std::to_string(levelIndex + 1);
    TableManager* tables = TableManager::Instance();
    const LevelConfigInfo* info = tables != nullptr && tables->LevelConfigTable
                                      ? tables->LevelConfigTable->GetLevelInfo(levelIndex + 1)
                                      : nullptr;
    if (info == nullptr) throw std::runtime_error(name + ": no row in the level table");
    if (levelIndex < 0 || static_cast<std::size_t>(levelIndex) >= levelPrefabArray.size() ||
        levelPrefabArray[static_cast<std::size_t>(levelIndex)] == nullptr) {
        throw std::runtime_error(name + ": no level template");
    }
    SpawnLevel(name, *levelPrefabArray[static_cast<size_t>(levelIndex)], *info, levelIndex);
}

// Copies the template under "Game", checks it against the table row, then enters its fixed cells
// into the grid. NowLevel changes only at the end, so a level that fails on the way never becomes
// the one in play.
void BoardManager::SpawnLevel(const std::string& name, const engine::Template& prefab,
                              const LevelConfigInfo& row, int levelIndex) {
    blockLayer = GameConstManager::PlacedPieceFirstOrder;
    const LevelConfigInfo* info = &row;
    // The copy is made before the checks because the solution lists and fixed cells are read from
    // its Level component.
    engine::GameObject& copy = prefab.Instantiate(scene(), &gameTransform->transform());
    Level* level = copy.GetComponent<Level>();
    const std::size_t pieces = info->blockTypes.size();
    std::string disagreement;
    if (level == nullptr) {
        // The tests run from general to specific: each later one dereferences the level that the
        // first found present.
        disagreement = "its template has no Level";
    } else if (level->answerPosition.size() != pieces || level->answerDirection.size() != pieces) {
        disagreement = "the table lists " + std::to_string(pieces) + " pieces but the template's " +
                       "solution has " + std::to_string(level->answerPosition.size()) +
                       " positions and " + std::to_string(level->answerDirection.size()) +
                       " angles";
    } else if (level->blocks.empty() || !level->blocks[0].alive()) {
        disagreement = "its template has no fixed cell on square (0, 0)";
    }
    if (!disagreement.empty()) {
        // Removed at once rather than queued, so the rejected copy is gone before the exception
        // leaves.
        scene().DestroyImmediate(copy);
        throw std::runtime_error(name + ": " + disagreement);
    }
    level->levelIndex = levelIndex;
    level->Init(*info);
    copy.transform().SetLocalScale(engine::Vector3::one());
    copy.transform().SetLocalPosition(engine::Vector3::zero());

    for (auto& entry : level->blocks) {
        Block* fixed = entry.get();
        // Gone entries and cells without a BlockTile are skipped, leaving the base cell on top of
        // that square.
        if (fixed == nullptr) continue;
        BlockTile* tile = fixed->gameObject().GetComponentInChildren<BlockTile>(true);
        if (tile == nullptr) continue;
        engine::Vector3 p = fixed->transform().localPosition();
        // A fixed cell at (-3, 2) gives square (0, 5): column first, then row.
        engine::Vector2Int sq{static_cast<int>(p.x + 3), static_cast<int>(p.y + 3)};
        if (!InGrid(sq)) {
            throw std::runtime_error(name + ": a fixed cell at (" + std::to_string(p.x) + ", " +
                                     std::to_string(p.y) + ") lies outside the board");
        }
        // Only the slot changes hands. The covered base cell stays in the scene and in baseCells_,
        // which is how the next Spawn_Board still finds it.
        boardBlockArray[static_cast<size_t>(sq.x)][static_cast<size_t>(sq.y)] =
            scene().HandleOf(*tile);
    }
    // Has to follow the loop above, since it orders whichever cell is on top of each square.
    SetBoardDrawOrders();
    if (auto* collider = copy.GetComponent<engine::BoxCollider>()) collider->SetEnabled(false);
    NowLevel = scene().HandleOf(*level);
}

// Gives each square its own order: column 6, row 6 gets 6, column 0, row 6 gets 12, and column 0,
// row 0 gets 6 + 42 + 6 = 54. All stay below 66, where placed pieces begin.
void BoardManager::SetBoardDrawOrders() {
    for (int row = 6; row >= 0; --row) {
        for (int column = 6; column >= 0; --column) {
            BlockTile& tile = TopAt({column, row});
            engine::GameObject& parent = ParentObjectOf(tile);
            auto* group = parent.GetComponent<engine::SortingGroup>();
            if (group == nullptr) group = &parent.AddComponent<engine::SortingGroup>();
            group->sortingOrder =
                GameConstManager::BoardSquareFirstOrder + 7 * (6 - row) + (6 - column);
        }
    }
}

// Keeps "Board" with its base cells and destroys the other children of "Game". The grid is left as
// it is; the next Spawn_Board refills it.
void BoardManager::Reset_Board_Objects() {
    engine::GameObject& game = *gameTransform;
    // Destroying the level's copy also ends every sequence bound to it.
    for (engine::Transform* child : game.transform().children()) {
        engine::GameObject& o = child->gameObject();
        if (o.name() != "Board" && !o.pendingDestroy()) scene().Destroy(o);
    }
    game.SetActive(false);
    backgroundTransform->SetActive(true);
}

// Hides all teaching objects, then shows the one for this index at the first answer piece. An
// index past the list throws.
void BoardManager::Spawn_First_Game_Block_Object(int index) {
    for (auto& h : teachObjectList) {
        if (engine::GameObject* o = h.get()) o->SetActive(false);
    }
    engine::GameObject& teach = *teachObjectList.at(static_cast<size_t>(index));
    teach.SetActive(true);
    teach.transform().SetPosition(NowLevel->answerBlocks.at(0)->transform().position());
}

// A level queued for destruction still has a live handle, so the pending test is what makes it
// count as gone.
Level* BoardManager::LevelInPlay() const {
    Level* level = NowLevel.get();
    return level != nullptr && !level->pendingDestroy() ? level : nullptr;
}

// Binding the routine to the level's object is what ends it at tear-down. Without a level the
// result is an empty handle and nothing starts.
engine::RoutineHandle BoardManager::StartLevelRoutine(engine::Routine routine) {
    Level* level = LevelInPlay();
    if (level == nullptr) return {};
    return StartCoroutine(std::move(routine), level->gameObject());
}

void BoardManager::Create_Block_Objects() {
    openingCor_ = StartLevelRoutine(CreateBlockObjectsRoutine());
}

// Works in two passes: the first hides all pieces and prepares their cables, the second raises
// them one by one. With three pieces the rises start at about 0, 200 and 400 ms, and the pause
// lifts at about 600 ms, when the last 0.2 s rise is due to end.
engine::Routine BoardManager::CreateBlockObjectsRoutine() {
    engine::Handle<Level> level = NowLevel;
    std::vector<engine::Handle<engine::GameObject>> lines;
    for (auto& h : level->answerBlocks) {
        Block& piece = *h;
        blockArray.push_back(h);
        piece.InitBlock(false);
        piece.Fade(0, engine::Color(1, 1, 1, 0));
        engine::Handle<engine::GameObject> base;
        if (BlockLine* cable = piece.line.get()) {
            cable->gameObject().SetActive(false);
            if (baseLine != nullptr) {
                engine::GameObject& copy = scene().pool().Get(*baseLine, &level->transform());
                copy.transform().SetPosition(cable->startPoint + engine::Vector3(0, -2, 0));
                copy.SetActive(false);
                base = copy.handle();
            }
        }
        // Pushed for pieces without a cable too, as an empty handle, so that lines[k] belongs to
        // answerBlocks[k].
        lines.push_back(base);
    }
    if (GameManager* gm = GameManager::Instance()) gm->Is_Game_Paused = true;
    for (std::size_t k = 0; k < level->answerBlocks.size(); ++k) {
        engine::Handle<Block> h = level->answerBlocks[k];
        Block& piece = *h;
        engine::Vector3 p = piece.transform().localPosition();
        // Starts one unit below its place so the move to basePosition reads as a rise, while the
        // fade brings it from transparent to white.
        piece.transform().SetLocalPosition(p - engine::Vector3(0, 1, 0));
        piece.Fade(GameConstManager::RiseSeconds, engine::Color::white());
        engine::Handle<engine::GameObject> base = lines[k];
        // The callback holds handles, not references, because the piece or line base may be gone
        // by the time it runs.
        piece.Move(GameConstManager::RiseSeconds, piece.basePosition,
                   [this, h, base] { OnPieceArrived(h, base); });
        co_await engine::Delay(GameConstManager::SequenceStepMillis);
    }
    if (GameManager* gm = GameManager::Instance()) gm->Is_Game_Paused = false;
    GameDataManager* data = GameDataManager::Instance();
    // A made level (index -1) has no guided game.
    if (data != nullptr && data->first_Game_b && level->levelIndex >= 0)
        Spawn_First_Game_Block_Object(level->levelIndex);
}

// Ends one piece's rise: plays the arrival effect at each of its plug cells, then reveals the line
// base and cable hidden by the opening. A piece that is gone by now is ignored.
void BoardManager::OnPieceArrived(engine::Handle<Block> piece,
                                  engine::Handle<engine::GameObject> lineBase) {
    Block* block = piece.get();
    if (block == nullptr) return;
    if (BoardParticleEffect.size() > 1 && BoardParticleEffect[1] != nullptr) {
        for (auto& t : block->blockTiles) {
            BlockTile* tile = t.get();
            if (tile == nullptr || tile->blockType != BlockType::Plug) continue;
            engine::GameObject& fx = scene().pool().Get(*BoardParticleEffect[1]);
            fx.transform().SetPosition(tile->transform().position());
            if (auto* ps = fx.GetComponent<engine::ParticleSystem>()) ps->Play();
        }
    }
    if (engine::GameObject* base = lineBase.get()) base->SetActive(true);
    if (BlockLine* cable = block->line.get()) cable->gameObject().SetActive(true);
}
