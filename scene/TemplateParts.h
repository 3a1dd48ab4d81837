// What every screen template is made of: the screens' palette, and small builders for a placed
// rectangle, an image and a label.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace scene::ui {

inline constexpr engine::Color kInk{0.204f, 0.267f, 0.353f};            // titles, numbers (#34445A)
inline constexpr engine::Color kSoftInk{0.204f, 0.267f, 0.353f, 0.7f};  // secondary text
inline constexpr engine::Color kAqua{0.357f, 0.753f, 0.706f};           // main buttons (#5BC0B4)
inline constexpr engine::Color kBandTop{0.749f, 0.886f, 0.863f};     // background's top (#BFE2DC)
inline constexpr engine::Color kBandBottom{0.953f, 0.906f, 0.843f};  // and bottom (#F3E7D7)

// The font of every label that names none: assets/fonts/<kFont>.ttf.
inline constexpr const char* kFont = "Quicksand-Bold";

// A sprite of the UI atlas by name, at the pixel size it was drawn for.
engine::Sprite UiSprite(const std::string& name, int w, int h);

// A child of `parent` laid out at `anchor` of the parent's rectangle, `size` canvas units, its
// centre `position` from the anchor.
engine::GameObject& Placed(engine::Scene& s, const std::string& name, engine::GameObject& parent,
                           engine::Vector2 anchor, engine::Vector2 size,
                           engine::Vector2 position = {0, 0});

// `border` > 0 slices the sprite nine ways with that border on every side.
engine::Image& AddImage(engine::GameObject& o, engine::Sprite sprite,
                        engine::Color color = engine::Color::white(), float border = 0);

engine::Label& AddLabel(engine::GameObject& o, const std::string& text, float size,
                        engine::Color color);

}  // namespace scene::ui
