// Sea-glass and sand: a calm palette with warm brass plugs and slate sockets.
#include "tools/assetgen/Palette.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace assetgen {

// Keeps the colours in one place and derives the others from them or from an index. Colors() fills
// its table on the first call and then returns the same read-only object to every caller.
// PieceColor computes a colour from a piece's position alone, so reordering the pieces recolours
// them. PaletteJson writes both kinds as hex text, for part of the table only.
const Palette& Colors() {
    static const Palette palette = [] {
        Palette p;
        p.backgroundTop = Hex("#a7d9d4");
        p.backgroundBottom = Hex("#f3e7d7");
        p.background = Hex("#cde0d6");
        p.pattern = Hex("#ffffff");
        p.board = Hex("#fbf7f0");
        p.boardEdge = Hex("#e4dacb");
        p.wall = Hex("#8f9bb0");
        p.socket = Hex("#45506e");
        p.socketHole = Hex("#252a3b");
        p.plug = Hex("#f0b955");
        p.plugLight = Hex("#ffe6a8");
        p.plugShade = Hex("#c48a30");
        p.cable = Hex("#4f5d7a");
        p.ink = Hex("#2e3550");
        p.glow = Hex("#fff1b8");
        p.blush = Hex("#ff8fa3");
        p.characters = {Hex("#ff9a7a"), Hex("#4fc1b6"), Hex("#f59ac0"), Hex("#8fd07a"),
                        Hex("#a98ee6")};
        p.cream = Hex("#fff8ec");
        p.fresh = Hex("#4cc9a4");
        p.muted = Hex("#b7bfcc");
        return p;
    }();
    return palette;
}

// The hue wraps at 360: index 3 gives 25 + 412.5 = 437.5, which becomes 77.5.
Color PieceColor(int index) {
    // 137.5 degrees apart, starting at a soft coral; two lightness steps add variety.
    const float hue = std::fmod(25.0f + 137.508f * static_cast<float>(index), 360.0f);
    // Yellows turn olive at this lightness, so they are lifted towards butter.
    const float yellow = std::exp(-std::pow((hue - 105.0f) / 28.0f, 2.0f));
    // The yellow weight is 1 at hue 105 and fades to both sides. Index 3, at 77.5, gets about
    // 0.38, so its lightness is 0.75 + 0.034 = 0.784.
    const float lightness = ((index % 2 == 0) ? 0.80f : 0.75f) + 0.09f * yellow;
    return FromOklch(lightness, 0.105f + 0.015f * yellow, hue);
}

std::string PaletteJson(const std::vector<std::string>& pieceNames) {
    const Palette& p = Colors();
    nlohmann::ordered_json doc;
    doc["background"] = ToHex(p.background);
    doc["backgroundTop"] = ToHex(p.backgroundTop);
    doc["backgroundBottom"] = ToHex(p.backgroundBottom);
    doc["board"] = ToHex(p.board);
    doc["boardEdge"] = ToHex(p.boardEdge);
    doc["wall"] = ToHex(p.wall);
    doc["socket"] = ToHex(p.socket);
    doc["plug"] = ToHex(p.plug);
    doc["cable"] = ToHex(p.cable);
    doc["ink"] = ToHex(p.ink);
    // Starting from an object makes an empty list of names come out as {} and not null.
    nlohmann::ordered_json pieces = nlohmann::ordered_json::object();
    for (size_t i = 0; i < pieceNames.size(); ++i) {
        // The name is the key, so of two pieces with the same name the later colour stays.
        pieces[pieceNames[i]] = ToHex(PieceColor(static_cast<int>(i)));
    }
    doc["pieces"] = pieces;
    nlohmann::ordered_json characters = nlohmann::ordered_json::array();
    for (const Color& c : p.characters)
        characters.push_back(ToHex(c));
    doc["characters"] = characters;
    doc["tints"] = {
        {"highlight", "#fff4c2"}, {"valid", "#b8f0c8"},  {"invalid", "#ff9c9c"},
        {"hint", "#ffe08a"},      {"dimmed", "#9aa3b5"}, {"shadow", "#2e3550"},
    };
    return doc.dump(2) + "\n";
}

}  // namespace assetgen
