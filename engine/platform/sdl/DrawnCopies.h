// Copies of images made the way a frame draws them: at their on-screen size, quarter turn and
// tint, for SDL's software renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// The software renderer blits an image pixel for pixel, untinted, several times faster than it
// scales it, tints it or turns it through its triangle rasteriser: a sprite drawn 210 pixels wide
// from a 200-pixel image, a see-through piece, a socket turned a quarter. So an image drawn the
// same way frame after frame is copied once as it shows, and the copy is blitted.
//
// Copies are known by the image (its name and the generation of its texture), the size, the
// turn and the tint; one not drawn for a while, or the oldest when they hold more pixels than
// the budget, is let go.
class DrawnCopies {
public:
    // How the image lies on the screen: the image's corners (0 or 1 in u and v) at the screen
    // rectangle's top-left, top-right and bottom-left corners.
    struct Turn {
        std::uint8_t topLeft = 0, topRight = 1, bottomLeft = 2;  // corner: u + 2 v
        bool operator==(const Turn&) const = default;
    };
    struct Key {
        std::string image;
        std::uint64_t generation = 0;  // of the image's texture
        int width = 0, height = 0;     // on the screen, pixels
        Turn turn;
        std::uint32_t rgba = 0xFFFFFFFFu;  // the tint, r in the high byte
        bool operator==(const Key&) const = default;
    };

    // Does not own `renderer`, which must outlive this object.
    explicit DrawnCopies(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~DrawnCopies();
    DrawnCopies(const DrawnCopies&) = delete;
    DrawnCopies& operator=(const DrawnCopies&) = delete;

    struct Copy {
        SDL_Texture* texture = nullptr;
        bool opaque = false;  // full alpha everywhere: drawn without blending
        // A rectangle of full alpha within it (empty when there is no large one): blending
        // passes such pixels through unchanged, so it is copied instead, several times faster.
        int innerX = 0, innerY = 0, innerWidth = 0, innerHeight = 0;
        std::size_t pixels = 0;
        std::int64_t lastUsed = 0;
    };
    // The copy for `key` of `source` (an image texture of `sourceWidth` x `sourceHeight`),
    // made now when missing; nullptr when it cannot be made.
    const Copy* Get(const Key& key, SDL_Texture* source, int sourceWidth, int sourceHeight);
    // An image laid out for one placement at any angle, and how to draw it: the pieces of it
    // that show, some copied without blending (see Show).
    struct Laid {
        // The whole placement laid out, from (0, 0); nullptr when it is laid out band by band
        // as it is shown (see SetBandedFrom).
        SDL_Texture* texture = nullptr;
        struct Piece {
            int x = 0, y = 0, w = 0, h = 0;  // in the texture, which holds the image from (0, 0)
            bool solid = false;              // full alpha throughout
        };
        std::vector<Piece> pieces;
        // What a placement laid out band by band is laid from.
        struct From {
            SDL_Texture* source = nullptr;
            int width = 0, height = 0;
            std::uint32_t rgba = 0xFFFFFFFFu;
            Vector2 corner, across, down;
            PixelRect area;
        } from;
    };
    // An image laid on a parallelogram at any angle (a character's sway, a turning ring): its
    // top-left corner at `corner`, its top edge along `across` and its left edge along `down`,
    // pixels. Filled over the whole pixels of `area` (within the output) whose centres it
    // covers, tinted, and kept for as long as it is drawn just so; its top-left goes at
    // (area.x0, area.y0). nullptr when it cannot be made. Valid until the next EndFrame.
    const Laid* Placed(const Key& image, SDL_Texture* source, int sourceWidth, int sourceHeight,
                       Vector2 corner, Vector2 across, Vector2 down, const PixelRect& area);
    // Draws `laid` with its top-left at (x, y): the pieces that show, blended, and those of full
    // alpha copied, as blending them would leave them. One laid out band by band is laid out
    // here, only the bands within the renderer's clip.
    void Show(const Laid& laid, int x, int y);
    // Placements of more than `pixels` are not kept laid out whole: each Show lays them out again
    // a band of rows at a time through one small texture. A large turned image (the finish
    // effect's burst, as it grows and turns) is laid out anew each frame anyway, and whole it
    // would hold a texture of up to a quarter of the screen.
    void SetBandedFrom(std::size_t pixels) { bandedFrom_ = pixels; }
    // A glyph atlas (white at its coverage) tinted as a whole, for labels of that colour.
    SDL_Texture* Tinted(const Key& key, const GeneratedImage& atlas);

    // Ends a frame: copies not drawn for a while are let go.
    void EndFrame();
    void Clear();
    // Lets go of every copy of `image` (its texture is gone).
    void Forget(const std::string& image);

    std::size_t size() const { return copies_.size(); }
    std::size_t pixels() const { return pixels_; }
    // Copies made so far (for tests: a tint or size that changes makes another).
    std::size_t made() const { return made_; }
    // Pixels laid out for turned placements so far (what a pose of turned images costs).
    std::size_t laidOut() const { return laidOut_; }
    // Lets the oldest go until they hold at most `pixels`.
    void SetPixelBudget(std::size_t pixels) {
        budget_ = pixels;
        MakeRoom(0);
    }

private:
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Placement {
        Laid laid;
        int width = 0, height = 0;  // of its texture
        Key image;
        Vector2 corner, across, down;
        PixelRect area;
        std::int64_t lastUsed = 0;
    };
    // An image's pixels while a copy is made of them: the texture's own, locked, where it is a
    // streaming one (as the renderer's images are), else read back into `own`.
    struct SourceView {
        const std::uint32_t* pixels = nullptr;
        int pitch = 0;  // in pixels
        SDL_Texture* locked = nullptr;
        std::vector<std::uint32_t> own;
        std::uint32_t At(int x, int y) const {
            return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) +
                          static_cast<std::size_t>(x)];
        }
    };
    struct Span {
        int begin = 0, end = 0;
    };
    // The rows a piece of a turned copy spans at most; bands are laid out and cut on this grid.
    static constexpr int kBandRows = 24;
    static void Cut(const std::vector<Span>& shows, const std::vector<Span>& solid,
                    std::vector<Laid::Piece>& pieces);
    // Lays rows [y0, y1) of the placement `at` out from `from` into `out` (row y0 first), and
    // notes each row's span that shows and its run of full alpha.
    void LayRows(const SourceView& from, const Laid::From& at, int y0, int y1, std::uint8_t* out,
                 int pitch, std::vector<Span>& shows, std::vector<Span>& solid);
    void ShowBanded(const Laid& laid, int x, int y);
    void DrawPieces(SDL_Texture* texture, const std::vector<Laid::Piece>& pieces, int x, int y);
    struct TintTable {
        std::uint32_t alpha[256], red[256], green[256], blue[256];
    };
    // The table of `rgba` (not 0xFFFFFFFF), from the few last used on this thread.
    static const TintTable& TintTableFor(std::uint32_t rgba);
    template <bool kTinted>
    static void LayRow(const SourceView& from, int sw, int sh, float u, float v, float dudx,
                       float dvdx, const TintTable* tint, std::uint32_t* row, int w, int& first,
                       int& last);
    bool Open(SDL_Texture* source, int sw, int sh, SourceView& view);
    static void Close(SourceView& view);
    bool ReadBack(SDL_Texture* source, int sw, int sh, std::vector<std::uint32_t>& into);
    // A streaming texture of `w` x `h`, locked for its pixels to be written; nullptr when it
    // cannot be made.
    SDL_Texture* Begin(int w, int h, std::uint32_t*& pixels, int& pitch);
    // Unlocks `t`, filled, and keeps it as the copy for `key`.
    Copy* Keep(const Key& key, SDL_Texture* t, const std::uint32_t* pixels, int pitch, bool opaque);
    void MakeRoom(std::size_t pixels);

    SDL_Renderer* renderer_;
    std::unordered_map<Key, Copy, KeyHash> copies_;
    // By image, then by the order it is drawn in within a frame.
    std::unordered_map<std::string, std::vector<Placement>> placed_;
    std::unordered_map<std::string, std::size_t> placedThisFrame_;
    std::size_t pixels_ = 0;
    std::size_t budget_ = 1u << 20;
    std::size_t bandedFrom_ = std::size_t(-1);
    // Where a banded placement's rows are laid out, one band at a time.
    SDL_Texture* band_ = nullptr;
    int bandWidth_ = 0;
    std::vector<Laid::Piece> bandPieces_;
    std::size_t made_ = 0;
    std::size_t laidOut_ = 0;
    std::int64_t frame_ = 0;
};

}  // namespace engine
