// TrueType fonts rasterised at the exact pixel size they are drawn at, into glyph atlases.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/platform/Platform.h"
#include "engine/render/DrawList.h"

namespace engine {

// One glyph at one size. The box is relative to the pen on the baseline, pixels, y down; the
// glyph's pixels lie at (atlasX, atlasY) in its face's atlas.
struct GlyphInfo {
    float advance = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int atlasX = 0, atlasY = 0;
    bool ink = false;  // false: nothing to draw (a space, or no room left in the atlas)
};

class Font;

// A font at one pixel size: its metrics and its atlas, which grows as new glyphs are asked for.
class FontFace {
public:
    FontFace(Font& font, int pixelSize);
    int pixelSize() const { return pixelSize_; }
    float ascent() const { return ascent_; }    // pixels above the baseline
    float descent() const { return descent_; }  // pixels below it (positive)
    float lineHeight() const { return ascent_ + descent_ + lineGap_; }

    // A character the font lacks gets the font's own missing-glyph shape (glyph 0).
    // The reference stays valid while the face lives.
    const GlyphInfo& Glyph(char32_t c);
    float Kerning(char32_t left, char32_t right) const;

    const std::string& atlasName() const { return atlasName_; }
    std::shared_ptr<const GeneratedImage> atlas() const { return atlas_; }
    int atlasWidth() const { return atlas_->width; }
    int atlasHeight() const { return atlas_->height; }

    static constexpr int kMaxAtlasEdge = 2048;

private:
    bool Reserve(int w, int h, int& x, int& y);
    void Grow();

    Font& font_;
    int pixelSize_;
    float scale_ = 0;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::string atlasName_;
    std::shared_ptr<GeneratedImage> atlas_;
    std::unordered_map<char32_t, GlyphInfo> glyphs_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    bool fullWarned_ = false;
};

class Font {
public:
    // nullptr, with the reason in `error`, when `bytes` is not a TrueType font.
    static std::unique_ptr<Font> Load(std::string name, std::string bytes, std::string& error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }
    // Pixel sizes are clamped to 1..512. The reference stays valid while the font lives.
    FontFace& Face(int pixelSize);
    bool HasGlyph(char32_t c) const;
    // How often an atlas of this font has grown: texture coordinates taken before a growth no
    // longer hold.
    int atlasGrowths() const { return growths_; }

private:
    friend class FontFace;
    struct Impl;
    Font() = default;

    std::string name_;
    std::string bytes_;
    std::unique_ptr<Impl> impl_;
    std::map<int, std::unique_ptr<FontFace>> faces_;
    int growths_ = 0;
};

// The fonts a canvas draws with, read on first use from the asset entry `<folder>/<name>.ttf`.
class FontLibrary {
public:
    // `assets` must outlive the library (or the next SetAssets); messages name its entries.
    void SetAssets(const AssetSource* assets, std::string folder);
    // nullptr when the file cannot be read or is not a font: warned about once, naming the file.
    // The pointer stays valid while the library lives.
    Font* Get(const std::string& name);
    void Add(std::unique_ptr<Font> font);
    // The sum of its fonts' atlasGrowths().
    int atlasGrowths() const;

private:
    std::string folder_;
    const AssetSource* assets_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Font>> fonts_;
    std::unordered_set<std::string> failed_;
};

// Decodes UTF-8; a malformed sequence gives U+FFFD and moves on by one byte.
char32_t NextCodepoint(std::string_view text, std::size_t& at);

}  // namespace engine
