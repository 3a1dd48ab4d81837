// Builds the game's scene from assets/: the camera, "Game" with its "Board", "Background",
// the managers, every template and the sound records.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "scene/AssetFiles.h"

class BoardManager;

namespace scene {

// "Game" stands where every square's centre falls inside its own square under the board's
// world-to-square rule: square (c, r) is centred at world (c + 0.5, r + 2).
inline constexpr engine::Vector3 kGamePosition{3.5f, 5.0f, 0};
// The camera looks down +z from in front of everything. Its top edge stays at kViewTop on every
// screen (room for the game screen's controls above the board); taller screens see further down.
inline constexpr float kCameraZ = -10;
inline constexpr float kViewTop = 9.8f;

// Places the camera (half-height for the screen's shape, top edge at kViewTop) and scales the
// background to cover the view. Build calls it; call it again when the screen changes size.
void FitView(engine::Scene& scene, int width, int height);

// Whether the scene has the screens (the splash, the level select, the settings panel).
enum class Screens {
    None,       // the board alone: tests of the board and the tools
    IfPresent,  // the screens when the assets hold them (their art, sprites/ui/): the game
};

class ScreenTemplates;

// Owns the templates, so it must outlive every scene built from it.
class GameScene {
public:
    // Reads the asset files from `assetsDir`, a folder or an archive (see engine::OpenAssets);
    // throws AssetError naming the file and what is wrong. Decoration (skeletons) that is
    // missing or broken is warned about and drawn without animation instead.
    explicit GameScene(std::string assetsDir, Screens screens = Screens::IfPresent);
    ~GameScene();
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    // Builds every object. Creating the game controller runs the start-up sequence, so the
    // scene's platform must already answer for the screen, preferences and assets.
    void Build(engine::Scene& scene, engine::AudioDevice* audio = nullptr) const;

    const std::string& assetsDir() const { return assetsDir_; }
    // What the scene's files were read from; valid while this object lives.
    const engine::AssetSource& assets() const { return *assets_; }
    const std::vector<PieceTemplateData>& pieces() const { return pieces_; }
    const std::vector<LevelTemplateData>& levels() const { return levels_; }
    bool hasScreens() const { return screens_ != nullptr; }

private:
    // The scene objects the board is handed besides the templates.
    struct BoardObjects {
        engine::Handle<engine::GameObject> finish;
        std::vector<engine::Handle<engine::GameObject>> characters;
        std::vector<engine::Handle<engine::GameObject>> teach;
    };

    void MakeTemplates();
    void BuildManagers(engine::Scene& scene, engine::AudioDevice* audio,
                       const BoardObjects& board) const;
    void WireBoard(BoardManager& b, const BoardObjects& board) const;

    std::string assetsDir_;
    std::unique_ptr<engine::AssetSource> assets_;
    std::vector<PieceTemplateData> pieces_;
    std::vector<LevelTemplateData> levels_;
    std::vector<SoundRecordData> sounds_;
    PaletteData palette_;
    std::unique_ptr<engine::Template> baseCell_;
    std::unique_ptr<engine::Template> baseLine_;
    std::vector<std::unique_ptr<engine::Template>> sparks_;
    std::vector<std::unique_ptr<engine::Template>> pieceTemplates_;
    std::vector<std::unique_ptr<engine::Template>> levelTemplates_;
    std::vector<std::unique_ptr<engine::SkeletonData>> characterSkeletons_;
    std::unique_ptr<ScreenTemplates> screens_;
};

}  // namespace scene
