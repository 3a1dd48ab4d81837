// Text with inline sprites: "<sprite=N>" draws sprite N of the label's sprite set.
#pragma once

#include <memory>

#include "engine/ui/Label.h"

namespace engine {

// The set is `spriteSet` when given, else the canvas's set named `spriteSetName`.
// Inline sprites stand on the baseline, as tall as the font's ascent, as wide as their shape
// makes them. A tag whose index is outside the set draws nothing (and takes no room).
class RichLabel : public Label {
public:
    std::shared_ptr<const SpriteSet> spriteSet;
    std::string spriteSetName;

protected:
    void Runs(std::vector<TextRun>& out) const override { out = ParseRichText(text); }
    const Sprite* RunSprite(const UiPainter& painter, int index) const override {
        if (spriteSet) return spriteSet->At(index);
        const SpriteSet* named = painter.FindSpriteSet(spriteSetName);
        return named != nullptr ? named->At(index) : nullptr;
    }
};

}  // namespace engine
