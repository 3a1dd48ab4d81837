// Fonts through stb_truetype: glyphs rasterised on first use into shelf-packed atlases.
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

// Keeps the stb_truetype type out of the header. `info` points into the font's bytes_, so those
// bytes must neither change nor move while the font lives.
struct Font::Impl {
    stbtt_fontinfo info{};
};

// `at` must be below s.size() on entry; it moves forward on each call, so a loop over the text
// ends. The bytes C3 A9 give one extra byte and c = 3, then (3 << 6) | 0x29 = 0xE9, with `at` two
// further on.
char32_t NextCodepoint(std::string_view s, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(at);
    int extra = 0;
    char32_t c = 0;
    if (b0 < 0x80) {
        ++at;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        c = b0 & 0x07;
    } else {
        // A continuation byte with no lead before it, or a lead of F8 and above.
        ++at;
        return 0xFFFD;
    }
    // The last byte of the sequence would be at `at` + extra, which has to lie inside the text;
    // this stops the loop below from reading past a cut-off end.
    if (at + static_cast<std::size_t>(extra) >= s.size()) {
        ++at;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(at + static_cast<std::size_t>(i));
        // Only the lead byte is used up, so the byte that broke the sequence is decoded next: E2
        // 41 gives U+FFFD and then 'A'.
        if ((b & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    at += static_cast<std::size_t>(extra) + 1;
    // Overlong forms, surrogates and values past Unicode are not characters.
    static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
    // By now `at` is past the whole sequence, so a rejected value uses up all its bytes: the
    // overlong C0 80 decodes to 0, below 0x80, and gives one U+FFFD for two bytes.
    if (c < kSmallest[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0xFFFD;
    return c;
}

// On failure the half-built font is dropped and `error` holds the reason; on success `error` is
// left as it was.
std::unique_ptr<Font> Font::Load(std::string name, std::string bytes, std::string& error) {
    std::unique_ptr<Font> f(new Font());
    f->name_ = std::move(name);
    f->bytes_ = std::move(bytes);
    f->impl_ = std::make_unique<Impl>();
    // Taken after the move into bytes_, as moving a short string can change where its characters
    // lie.
    const auto* data = reinterpret_cast<const unsigned char*>(f->bytes_.data());
    // stb_truetype reads the tables it is pointed at without bounds checks: insist on a sane
    // table directory inside the bytes before handing them over.
    const std::size_t n = f->bytes_.size();
    if (n < 12) {
        error = "too short to be a font";
        return nullptr;
    }
    // The table count is a big-endian 16-bit number. The directory is a 12-byte header plus 16
    // bytes a table, so 10 tables need at least 172 bytes.
    const std::size_t tables = (static_cast<std::size_t>(data[4]) << 8) | data[5];
    if (12 + 16 * tables > n) {
        error = "its table directory runs past the end of the file";
        return nullptr;
    }
    for (std::size_t i = 0; i < tables; ++i) {
        const unsigned char* t = data + 12 + 16 * i;
        const std::size_t off = (std::size_t{t[8]} << 24) | (std::size_t{t[9]} << 16) |
                                (std::size_t{t[10]} << 8) | t[11];
        const std::size_t len = (std::size_t{t[12]} << 24) | (std::size_t{t[13]} << 16) |
                                (std::size_t{t[14]} << 8) | t[15];
        // Compared by subtraction because off + len could wrap where size_t has 32 bits. With n =
        // 1000 and off = 900, a len of 200 exceeds the 100 bytes left and is refused.
        if (off > n || len > n - off) {
            error = "a table runs past the end of the file";
            return nullptr;
        }
    }
    if (stbtt_InitFont(&f->impl_->info, data, stbtt_GetFontOffsetForIndex(data, 0)) == 0) {
        error = "not a TrueType font";
        return nullptr;
    }
    return f;
}

Font::~Font() = default;

// The size is clamped before the lookup, so 600 and 512 share one face and one atlas.
FontFace& Font::Face(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto& slot = faces_[pixelSize];
    if (!slot) slot = std::make_unique<FontFace>(*this, pixelSize);
    return *slot;
}

// Index 0 is the font's missing-glyph shape, so it means the character is absent.
bool Font::HasGlyph(char32_t c) const {
    return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c)) != 0;
}

FontFace::FontFace(Font& font, int pixelSize)
    : font_(font), pixelSize_(pixelSize), atlas_(std::make_shared<GeneratedImage>()) {
    const stbtt_fontinfo& info = font_.impl_->info;
    // Scales so that the em square, not ascent plus descent, is pixelSize tall. At 40 px with 1000
    // units to the em the scale is 0.04, and an ascent of 800 units becomes 32 px.
    scale_ = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
    ascent_ = static_cast<float>(a) * scale_;
    // The font gives its descent as a negative number below the baseline; the sign is turned so
    // that lineHeight can add it.
    descent_ = -static_cast<float>(d) * scale_;
    lineGap_ = static_cast<float>(g) * scale_;
    atlasName_ = "@font/" + font_.name() + "/" + std::to_string(pixelSize);
    // Room for a handful of glyphs: a screen shows few characters at a large size, and the
    // atlas is held twice (here and as a texture). It grows (doubling) when a screen needs more.
    int edge = 64;
    // Doubles until the edge holds two sizes across: 24 px stays at 64, 40 px needs 80 and gets
    // 128.
    while (edge < pixelSize * 2 && edge < kMaxAtlasEdge)
        edge *= 2;
    atlas_->width = atlas_->height = edge;
    atlas_->alpha.assign(static_cast<std::size_t>(edge) * static_cast<std::size_t>(edge), 0);
    atlas_->version = 1;
}

// Doubles the shorter side, or the width when both are equal: 64 x 64, 128 x 64, 128 x 128. Rows
// are copied to the same x and y, so glyph positions in pixels hold, but coordinates divided by
// the atlas size don't. The growth count tells Canvas::AppendTo to paint again.
void FontFace::Grow() {
    GeneratedImage& a = *atlas_;
    const bool wider = a.width <= a.height;
    const int w = wider ? a.width * 2 : a.width;
    const int h = wider ? a.height : a.height * 2;
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int y = 0; y < a.height; ++y)
        std::copy_n(a.alpha.begin() + static_cast<std::ptrdiff_t>(y) * a.width, a.width,
                    alpha.begin() + static_cast<std::ptrdiff_t>(y) * w);
    a.alpha = std::move(alpha);
    a.width = w;
    a.height = h;
    ++a.version;
    ++font_.growths_;
}

// Fills shelves from left to right with a pixel between glyphs. In a 64 px wide atlas, glyphs 20
// px wide land at x = 1, 22 and 43; the fourth opens a new shelf below the tallest glyph so far.
// On false, x and y are untouched.
bool FontFace::Reserve(int w, int h, int& x, int& y) {
    for (;;) {
        if (shelfX_ + w + 1 > atlas_->width) {
            shelfY_ += shelfHeight_ + 1;
            shelfX_ = 1;
            shelfHeight_ = 0;
        }
        if (shelfX_ + w + 1 <= atlas_->width && shelfY_ + h + 1 <= atlas_->height) {
            x = shelfX_;
            y = shelfY_;
            shelfX_ += w + 1;
            shelfHeight_ = std::max(shelfHeight_, h);
            return true;
        }
        if (atlas_->width >= kMaxAtlasEdge && atlas_->height >= kMaxAtlasEdge) return false;
        // Too big even for an empty atlas of the largest size, so growing would not help.
        if (w + 2 > kMaxAtlasEdge || h + 2 > kMaxAtlasEdge) return false;
        Grow();
    }
}

// Rasterises a character on first use and then answers from the map. A glyph that found no room is
// cached too, without ink but with its advance, so the text around it keeps its spacing.
const GlyphInfo& FontFace::Glyph(char32_t c) {
    if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second;
    const stbtt_fontinfo& info = font_.impl_->info;
    const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
    GlyphInfo g;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale_;
    stbtt_GetGlyphBitmapBox(&info, index, scale_, scale_, &g.x0, &g.y0, &g.x1, &g.y1);
    const int w = g.x1 - g.x0, h = g.y1 - g.y0;
    if (w > 0 && h > 0) {
        // The place is reserved before the pixel pointer and row width are read, because Reserve
        // may grow the atlas and replace its buffer.
        if (Reserve(w, h, g.atlasX, g.atlasY)) {
            GeneratedImage& a = *atlas_;
            // Straight into its place in the atlas.
            stbtt_MakeGlyphBitmap(
                &info,
                a.alpha.data() +
                    static_cast<std::size_t>(g.atlasY) * static_cast<std::size_t>(a.width) +
                    static_cast<std::size_t>(g.atlasX),
                w, h, a.width, scale_, scale_, index);
            // Each change to the pixels raises the version, as Grow does.
            ++a.version;
            g.ink = true;
        } else if (!fullWarned_) {
            fullWarned_ = true;
            PlatformLog(LogSeverity::Warning, "font \"" + font_.name() + "\" at " +
                                                  std::to_string(pixelSize_) +
                                                  " px: the glyph atlas is full; new characters "
                                                  "are left out");
        }
    }
    return glyphs_.emplace(c, g).first->second;
}

float FontFace::Kerning(char32_t left, char32_t right) const {
    const stbtt_fontinfo& info = font_.impl_->info;
    // With neither a kern nor a GPOS table there is nothing to look up.
    if (info.kern == 0 && info.gpos == 0) return 0;
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&info, static_cast<int>(left),
                                                            static_cast<int>(right))) *
           scale_;
}

// Forgets earlier failures, so those names are tried again with the new source. Fonts already
// loaded stay.
void FontLibrary::SetAssets(const AssetSource* assets, std::string folder) {
    folder_ = std::move(folder);
    assets_ = assets;
    failed_.clear();
}

// Null is ignored. A font already held under the name is destroyed with its faces. Get looks in
// fonts_ before failed_, so adding a font also serves a name that failed to load.
void FontLibrary::Add(std::unique_ptr<Font> font) {
    if (font) {
        const std::string name = font->name();
        fonts_[name] = std::move(font);
    }
}

// The sum rises when an atlas of a held font grows, so comparing it before and after a pass shows
// whether one did.
int FontLibrary::atlasGrowths() const {
    int n = 0;
    for (const auto& [name, font] : fonts_)
        n += font->atlasGrowths();
    return n;
}

Font* FontLibrary::Get(const std::string& name) {
    if (name.empty()) return nullptr;  // no font asked for: nothing to warn about
    if (auto it = fonts_.find(name); it != fonts_.end()) return it->second.get();
    // A failed name is not read or warned about again until SetAssets clears the set; labels can
    // ask on each draw.
    if (failed_.contains(name)) return nullptr;
    const std::string entry = folder_ + "/" + name + ".ttf";
    const std::string path = assets_ != nullptr ? assets_->Describe(entry) : entry;
    std::string error;
    std::unique_ptr<Font> font;
    if (assets_ == nullptr) {
        error = "no font folder is set";
    } else if (AssetText file = assets_->Read(entry); !file.ok) {
        error = assets_->Reason(entry, file.error);  // the warning names the font
    } else {
        font = Font::Load(name, std::move(file.text), error);
    }
    if (!font) {
        failed_.insert(name);
        PlatformLog(LogSeverity::Warning,
                    "font \"" + path + "\" cannot be used (" + error + "); its labels stay empty");
        return nullptr;
    }
    // The raw pointer is taken before ownership moves into the map, which empties `font`.
    Font* f = font.get();
    fonts_[name] = std::move(font);
    return f;
}

}  // namespace engine
