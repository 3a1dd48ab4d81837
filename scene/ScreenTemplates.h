// The screens' templates (splash, level select and game screen, each with the settings panel),
// and the privacy panel's, registered under their resource paths, and the canvas they live on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"

class SettingView;

namespace scene {

class MascotBuilder;

// Builds the settings panel as a child of a screen, hidden until the screen shows it.
SettingView& SettingsPanel(engine::Scene& s, engine::GameObject& screen);

class ScreenTemplates {
public:
    // Reads the splash's and the mascot's skeletons from `assets`; either missing or broken is
    // warned about (naming the file) and stood in for.
    explicit ScreenTemplates(const engine::AssetSource& assets);
    ~ScreenTemplates();

    // Makes the "Canvas" root and a "Resources" object holding every screen template by path.
    // The templates stay owned here: this object must outlive the scene.
    void Build(engine::Scene& scene) const;

    const engine::Template& splash() const { return *splash_; }
    const engine::Template& levelSelect() const { return *levelSelect_; }
    const engine::Template& gameView() const { return *gameView_; }
    const engine::Template& privacy() const { return *privacy_; }

private:
    std::unique_ptr<engine::SkeletonData> splashSkeleton_;
    std::unique_ptr<engine::Template> splash_;
    std::unique_ptr<engine::Template> levelSelect_;
    std::unique_ptr<engine::Template> levelRow_;
    std::unique_ptr<MascotBuilder> mascot_;
    std::unique_ptr<engine::Template> gameView_;
    std::unique_ptr<engine::Template> policyLine_;
    std::unique_ptr<engine::Template> privacy_;
};

}  // namespace scene
