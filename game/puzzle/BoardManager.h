// The board: the 7 x 7 grid of top cells, the level in play, the placed pieces and the rules.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "game/leveldata/LevelConfigInfo.h"
#include "game/puzzle/Block.h"
#include "game/puzzle/BlockTile.h"
#include "game/puzzle/GameConstManager.h"
#include "game/puzzle/Level.h"

class BoardManager : public engine::Component {
public:
    using Grid = std::array<std::array<engine::Handle<BlockTile>, GameConstManager::BoardSizeNum>,
                            GameConstManager::BoardSizeNum>;

    static BoardManager* Instance() { return instance.Get(); }

    engine::Vector3 boardTileObjectScale;
    engine::Vector3 scaledBlockTileObjectScale;
    engine::Handle<engine::GameObject> boardTransform;       // "Board", parent of the base cells
    engine::Handle<engine::GameObject> gameTransform;        // "Game", parent of the level copy
    engine::Handle<engine::GameObject> backgroundTransform;  // "Background"
    // Scene data. Templates live for the whole run (the scene data owns them).
    const engine::Template* boardBlockObjectPrefab = nullptr;
    std::vector<const engine::Template*> blockPrefabLists;
    std::vector<const engine::Template*> levelPrefabArray;
    std::vector<engine::Handle<engine::GameObject>> BoardAnimations;
    std::vector<const engine::Template*> BoardParticleEffect;  // 0: placement, 1: arrival
    std::vector<engine::Handle<engine::GameObject>> teachObjectList;
    engine::Handle<engine::GameObject> finishEff;
    const engine::Template* baseLine = nullptr;

    Grid boardBlockArray;  // [column][row]: the topmost cell of each square
    std::vector<engine::Handle<Block>> blockArray;
    int first_Game_Index = 0;
    std::string levelPath = "assets/levels";
    int test_Index = 0;
    engine::Handle<Level> NowLevel;
    std::vector<engine::Handle<Block>> inputBlocks;  // placed pieces, in placement order
    bool isInLevelConfig = false;
    int blockLayer = GameConstManager::PlacedPieceFirstOrder;

    // Start-up: finds "Game", "Board", "Background", sets the cell scales, hides the board and
    // builds the 49 base cells.
    void Initialized();
    void StartGame();
    void Board_BlockObject_Init(bool isLevelMode, int levelIndex);
    // The same for a level made on the device, from its template and table row.
    void Board_Made_Init(const engine::Template& prefab, const LevelConfigInfo& row);
    // Scene data: makes a level template from a level file's text, as the shipped ones are
    // made (throws, naming `name`, when the text cannot be used).
    std::function<std::unique_ptr<engine::Template>(const std::string& text,
                                                    const std::string& name)>
        levelTemplateMaker;
    std::unique_ptr<engine::Template> MakeLevelTemplate(const std::string& text,
                                                        const std::string& name) const;
    void Spawn_Level_Object(int levelIndex);
    BlockTile& Spawn_Board_Object(int x, int y);
    void Spawn_Board();
    void Reset_Board_Objects();
    void Spawn_First_Game_Block_Object(int index);
    // The opening sequence: pieces rise into the tray 200 ms apart while input waits.
    void Create_Block_Objects();

    // True when a level can be built: it has a template and a table row, and the level set
    // found it playable.
    bool IsBuildable(int levelIndex) const;
    // How many levels, counted from index 0, can be built without a gap.
    int BuildableLevelCount() const;

    // --- Rules ---
    // The whole piece lies over the board (o, e: world x, y of its first and last cell).
    bool Check_In_Range(engine::Vector2 o, engine::Vector2 e) const;
    // Some cell lies over a square whose top cell is not empty.
    bool IsUpBlockTile(const Block& block) const;
    // The piece may rest where it is. Only after Check_In_Range accepted its position.
    bool Check_Is_Match(const Block& block) const;
    // Stacks every cell of the piece onto the square it lies over now, then records it.
    void EnterBlock(Block& block);
    // Stacks one cell onto square (x, y).
    void EnterTile(BlockTile& tile, int x, int y);
    void Draged_Block_Objets(Block& blockObject);
    // Starts the completion check and returns at once.
    void Check_Board_Info(engine::Vector3 pos, Block& dragBlock);
    // Lifts the piece off the board, first lifting (and sending home) what rests on it.
    void RemoveBlock(Block& block);
    void PopBlock(Block& block);
    void Highlight_Block_Objects() {}
    bool Chek_Game_IS_Over() const { return true; }
    static std::optional<std::vector<float>> Get_Float_Array(const std::string& k, int s);
    // Solves the rest of the level: keeps the correct prefix, lifts the rest and flies the
    // remaining pieces to their places 200 ms apart, then wins. Refused (returns false) while
    // the opening sequence, the completion check or another hint runs, or once the level is
    // over.
    bool GetHint();
    // True when GetHint would start the hint now.
    bool CanGiveHint() const;
    // True while one of the board's timed sequences runs.
    bool IsSequenceRunning() const;
    // The level in play; nullptr once it is torn down, even before its object is freed.
    Level* LevelInPlay() const;
    static int Rand(int min, int max);

    // The square a world position lies over (may be outside 0..6).
    static engine::Vector2Int SquareOf(engine::Vector3 world);
    static bool InGrid(engine::Vector2Int sq);
    // The top cell of a square; throws std::out_of_range outside the grid or for a gone cell.
    BlockTile& TopAt(engine::Vector2Int sq) const;

    // Base-cell copies made by the current rebuild (they go with the next one).
    std::size_t baseCellCount() const;

private:
    // Every timed sequence acts on the level in play and starts here: it ends when that level
    // is torn down, whatever else happens to the board.
    engine::RoutineHandle StartLevelRoutine(engine::Routine routine);
    engine::Routine CheckBoardInfoRoutine(engine::Handle<Block> dragBlock);
    engine::Routine HintRoutine();
    engine::Routine CreateBlockObjectsRoutine();
    void SpawnLevel(const std::string& name, const engine::Template& prefab,
                    const LevelConfigInfo& info, int levelIndex);
    void OnPieceArrived(engine::Handle<Block> piece, engine::Handle<engine::GameObject> lineBase);
    void SetBoardDrawOrders();

    std::vector<engine::Handle<engine::GameObject>> baseCells_;
    engine::RoutineHandle openingCor_, completionCor_, hintCor_;
    static inline engine::InstanceSlot<BoardManager> instance;
};
