// The landing preview: a light frame on the squares a held piece would rest on if let go there.
#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/Color.h"
#include "engine/render/LineRenderer.h"

// Tells "it fits here" by lightness, not hue alone: the fit tint is close to many pieces' own
// colours, and green against pink is one colour to many colour-blind players. The frame lies
// just inside the covered squares, so it snaps to the grid while the piece follows the finger.
class LandingPreview : public engine::Component {
public:
    static constexpr float kBand = 0.13f;  // world units of the frame, inside the squares' edge
    static inline const engine::Color kColor = engine::Color::white();

    // Frames the `size` (columns, rows) squares centred at `centre`, a local position in the
    // parent's space (the level's, as the snap uses), drawn above sorting-group order `above`.
    void Show(engine::Vector3 centre, engine::Vector2 size, int above);
    void Hide();
    bool shown() const { return shown_; }
    // The frame's centre and size as last shown.
    engine::Vector3 centre() const { return transform().localPosition(); }
    engine::Vector2 size() const { return size_; }

protected:
    void Awake() override;

private:
    std::array<engine::Handle<engine::LineRenderer>, 4> edges_;
    engine::Vector2 size_;
    bool shown_ = false;
};
