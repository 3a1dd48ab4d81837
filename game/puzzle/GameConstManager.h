// The game's vocabulary: enumerations, board constants, event names and the piece sprite sets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"

// The side a socket or plug faces; one clockwise quarter turn adds 1 modulo 4.
enum class Dir : std::int32_t { dirDown = 0, dirLeft = 1, dirUp = 2, dirRight = 3 };

// What a cell is.
enum class BlockType : std::int32_t { None = 0, Wall = 1, Slot = 2, Plug = 3 };

// The kind of a socket or plug; kinds are compared by number.
enum class PlugType : std::int32_t { None = 0, DoubleType = 1, TripleType = 2, CrossType = 3 };

// The tint of a held piece.
enum class BlockColorType : std::int32_t { None = 0, Wrong = 1, Current = 2 };

class GameConstManager : public engine::Component {
public:
    static constexpr int BoardSizeNum = 7;
    static constexpr int Board_Prefabs_Amount = 5;
    static constexpr float TileScale = 1.0f;
    static constexpr float tileSize = 1.0f;
    static constexpr int LevelCount = 13;
    static constexpr int SinglePageLevelItem = 4;
    static constexpr float LowProbabilityShowAds = 0.2f;
    static constexpr float HighProbabilityShowAds = 0.8f;

    static inline const std::string gameOver = "GAMEOVER";
    static inline const std::string destroyLine = "DESTROYLINE";
    static inline const std::string teachEnd = "TEACHEND";
    static inline const std::string gameWin = "GAMEWIN";
    static inline const std::string OnRewardedAdSuccessEvent = "ONREWARDEDADSUCCESSEVENT";
    static inline const std::string OnRewardedAdFailedEvent = "ONREWARDEDADFAILEDEVENT";

    // Timings of the board's sequences and the piece animations.
    static constexpr int SequenceStepMillis = 200;    // opening, completion check, hint
    static constexpr float RiseSeconds = 0.2f;        // a tray piece rising into its place
    static constexpr float PulseHalfSeconds = 0.1f;   // each way of a placed piece's pulse
    static constexpr float GlideBackSeconds = 0.25f;  // a piece gliding back to the tray
    static constexpr float SnapSeconds = 0.08f;       // a released piece snapping to the grid
    static constexpr float HoldFadeSeconds = 0.25f;   // a piece fading as it is taken or let go

    // Draw orders: the board's squares take 6 to 54 (the top-left square drawn last), placed
    // pieces stack from 66 upward, each above the one placed before.
    static constexpr int BoardSquareFirstOrder = 6;
    static constexpr int PlacedPieceFirstOrder = 66;

    static constexpr engine::Vector2 boardStartPos{-3, -3};
    static constexpr engine::Vector3 tileOff{0, 1.5f, 0};
    // Same axis: equal x and z. Same facing: all three equal.
    static constexpr engine::Vector3 dirLeft{1, -1, -1};
    static constexpr engine::Vector3 dirRight{1, 1, -1};
    static constexpr engine::Vector3 dirUp{-1, 1, 1};
    static constexpr engine::Vector3 dirDown{-1, -1, 1};

    // The live component: the stored one, or the first found in the scene.
    static GameConstManager* Instance() { return instance.Get(); }

    // From the build configuration: the policy's address (empty when the game shows its own
    // copy) and the contact that copy names.
    static const std::string ConfiguredPrivacyUrl;
    static const std::string PrivacyContact;

    // Scene data.
    std::string privacyPolicyUrl;
    engine::Color BlockColor = engine::Color::white();
    std::vector<engine::Sprite> BlockSprites;   // by piece template index
    std::array<engine::Sprite, 3> SlotSprites;  // DoubleType, TripleType, CrossType
    std::array<engine::Sprite, 3> PlugSprites;
    float boardDragColor_A = 0.5f;
    float GameOverCountDown = 5;
    engine::Sprite LevelUnLock, LevelSelected, LevelLock;

    int LowProbabilityCount = 0;
    int HighProbabilityCount = 0;
    // Comparison vectors in Dir order: dirList[d] is the vector of facing d.
    std::vector<engine::Vector3> dirList{dirDown, dirLeft, dirUp, dirRight};

    void Initialized();
    // The game's ad gate: always true; whether an ad shows is the ad controller's business.
    bool CheckProbability(bool isHigh) const;

private:
    static inline engine::InstanceSlot<GameConstManager> instance;
};
