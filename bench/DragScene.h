// The shipped game at phone size, built off-screen and ticked with the fixed step, and that game
// on its first level of six pieces with a piece held; shared by the benchmarks that play it.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "engine/audio/HeadlessAudioSource.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/Block.h"
#include "game/puzzle/BoardManager.h"
#include "game/puzzle/Level.h"
#include "game/screens/BaseContext.h"
#include "game/screens/ContextManager.h"
#include "game/screens/UIType.h"
#include "scene/GameScene.h"

namespace benchscene {

constexpr int kWidth = 1080, kHeight = 1920;
constexpr std::int64_t kFrameMicros = 16'667;

// The index of the first shipped level with six pieces.
inline int SixPieceLevel(const scene::GameScene& data) {
    for (std::size_t i = 0; i < data.levels().size(); ++i) {
        if (data.levels()[i].answerPosition.size() == 6) return static_cast<int>(i);
    }
    throw std::runtime_error("no shipped level has six pieces");
}

// True once the level's opening sequence is over and no piece is still gliding in.
inline bool LevelSettled() {
    const BoardManager* board = BoardManager::Instance();
    if (board == nullptr || board->IsSequenceRunning()) return false;
    const Level* level = board->LevelInPlay();
    if (level == nullptr) return false;
    for (const auto& piece : level->answerBlocks) {
        if (!piece || piece->IsMoving()) return false;
    }
    return true;
}

// The shipped game on a headless 1080 x 1920 screen. Set the preferences up, then Build.
class PhoneGame {
public:
    PhoneGame() : data_(PLUGBOARD_ASSETS_DIR), platform_(PLUGBOARD_ASSETS_DIR) {
        platform_.SetScreenSize(kWidth, kHeight);
    }
    ~PhoneGame() { scene_.reset(); }
    PhoneGame(const PhoneGame&) = delete;
    PhoneGame& operator=(const PhoneGame&) = delete;

    // Builds every object; the game's start-up shows the splash.
    void Build() {
        scene_ = std::make_unique<engine::Scene>(&platform_);
        data_.Build(*scene_, &audio_);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene_->Tick(kFrameMicros);
    }
    // Runs frames while `screen` is on top (at most 1000).
    void FramesWhileOnTop(const UIType& screen) {
        for (int f = 0; f < 1000 && OnTop(screen); ++f)
            Frames(1);
    }
    static bool OnTop(const UIType& screen) {
        const BaseContext* top = Singleton<ContextManager>::Instance()->PeekOrNull();
        return top != nullptr && &top->ViewType() == &screen;
    }
    // Starts level index `level` on the game screen as a level entry does: the splash played
    // out first (else its end puts the guided first level in play), the level built again, the
    // game screen entered again for it.
    void StartLevelOnGameScreen(int level) {
        FramesWhileOnTop(UIType::LoadingWindow);
        GameManager& game = *GameManager::Instance();
        game.now_Level_Index = level;
        game.To_Retry_Level();
        Singleton<ContextManager>::Instance()->Push(std::make_unique<GameViewContext>());
    }
    void Build(engine::DrawList& list) {
        engine::BuildDrawList(*scene_, *engine::Camera::main(), kWidth, kHeight, list);
    }

    engine::Scene& scene() { return *scene_; }
    engine::HeadlessPlatform& platform() { return platform_; }
    const scene::GameScene& data() const { return data_; }

private:
    scene::GameScene data_;
    engine::HeadlessPlatform platform_;
    engine::HeadlessAudioDevice audio_;
    std::unique_ptr<engine::Scene> scene_;
};

// The game built, the six-piece level started on the game screen and settled, its first piece
// held.
class DragScene : public PhoneGame {
public:
    DragScene() {
        level_ = SixPieceLevel(data());
        PhoneGame::Build();
        StartLevelOnGameScreen(level_);
        Frames(120);  // the opening sequence brings the tray in
        if (!LevelSettled() || GameManager::Instance()->now_Level_Index != level_)
            throw std::runtime_error("the six-piece level is not settled in play");
        const Block& piece = *BoardManager::Instance()->NowLevel->answerBlocks.at(0);
        const engine::Vector3 s =
            engine::Camera::main()->WorldToScreenPoint(piece.transform().position());
        grab_ = {s.x, s.y};
        platform().Input().TouchDown(0, grab_);
        Frames(20);  // picked up, faded to see-through
    }

    // The held piece moves along a small circle over the board; one frame passes.
    void Step() {
        ++step_;
        const float a = static_cast<float>(step_) * 0.2f;
        platform().Input().TouchMove(
            0, {grab_.x + 40 * std::cos(a), grab_.y + 700 + 40 * std::sin(a)});
        Frames(1);
    }
    // Where the held piece is now, in world units.
    engine::Vector3 HeldPosition() const {
        return BoardManager::Instance()->NowLevel->answerBlocks.at(0)->transform().position();
    }
    int level() const { return level_; }

private:
    engine::Vector2 grab_;
    int level_ = -1;
    int step_ = 0;
};

}  // namespace benchscene
