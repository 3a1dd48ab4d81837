// Text with inline sprites: "<sprite=N>" draws sprite N of the label's sprite set.
#pragma once

#include <memory>

#include "engine/ui/Label.h"

namespace engine {

// Inline sprites stand on the baseline, as tall as the font's ascent, as wide as their shape
// makes them. A tag whose index is outside the set draws nothing (and takes no room).
class RichLabel : public Label {
public:
    std::shared_ptr<const SpriteSet> spriteSet;

protected:
    void Runs(std::vector<TextRun>& out) const override { out = ParseRichText(text); }
    const Sprite* RunSprite(int index) const override {
        return spriteSet ? spriteSet->At(index) : nullptr;
    }
};

}  // namespace engine
