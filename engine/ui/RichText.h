// Splits rich text into plain text and inline sprites (the <sprite=N> tag).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Sprite.h"

namespace engine {

struct TextRun {
    enum class Kind { Text, Sprite };
    Kind kind = Kind::Text;
    std::string text;  // Text: the characters
    int sprite = -1;   // Sprite: the index in the label's sprite set

    bool operator==(const TextRun&) const = default;
};

// Exactly "<sprite=" then 1 to 9 decimal digits then ">" is a sprite; anything else that looks
// like a tag (another name, a sign, blanks, no digits, no closing ">") stays as the text it is.
// Neighbouring text is joined into one run.
std::vector<TextRun> ParseRichText(std::string_view text);

// Sprites that rich text draws inline by index (the digits of a level number).
struct SpriteSet {
    std::string name;
    std::vector<Sprite> sprites;

    // nullptr when `index` is outside the set.
    const Sprite* At(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < sprites.size()
                   ? &sprites[static_cast<std::size_t>(index)]
                   : nullptr;
    }
};

}  // namespace engine
