// The landing preview: the squares a held piece would rest on, lit and framed while it fits.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/Color.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"

// Tells "it fits here" by lightness, not hue alone: the fit tint is close to many pieces' own
// colours, and green against pink is one colour to many colour-blind players. Drawn over the
// held piece, it keeps to the grid while the piece follows the finger, so it also shows where
// the piece will snap.
class LandingPreview : public engine::Component {
public:
    static constexpr float kBand = 0.12f;  // world units of the frame, inside the squares' edge
    // The board's square, laid over each covered square: the held piece lightens there.
    static constexpr float kWashAlpha = 0.3f;
    static inline const engine::Color kColor = engine::Color::white();

    // Shows the `size` (columns, rows) squares centred at `centre`, a local position in the
    // parent's space (the level's, as the snap uses), drawn above sorting-group order `above`.
    void Show(engine::Vector3 centre, engine::Vector2 size, int above);
    void Hide();
    bool shown() const { return shown_; }
    // The squares' centre and size as last shown.
    engine::Vector3 centre() const { return transform().localPosition(); }
    engine::Vector2 size() const { return size_; }

protected:
    void Awake() override;

private:
    engine::SpriteRenderer& Square(std::size_t index);

    std::array<engine::Handle<engine::LineRenderer>, 4> edges_;
    std::vector<engine::Handle<engine::SpriteRenderer>> squares_;
    engine::Vector2 size_;
    bool shown_ = false;
};
