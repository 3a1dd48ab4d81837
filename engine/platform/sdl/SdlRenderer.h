// Draws a frame's draw list with an SDL renderer, on a window or on a software surface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/platform/sdl/DrawnCopies.h"
#include "engine/platform/sdl/ImageLoader.h"
#include "engine/platform/sdl/KeptPicture.h"
#include "engine/render/DrawList.h"

struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

// What the last Draw did, for tests and benchmarks.
struct DrawStats {
    std::size_t commands = 0;   // in the list
    std::size_t fromCache = 0;  // taken from the kept picture instead of drawn
    std::size_t drawn = 0;      // drawn this frame (including into a rebuilt cache)
    int geometryCalls = 0;      // batches handed to SDL
    std::size_t copies = 0;     // drawn as copies made at their size, turn and tint
    bool cacheRebuilt = false;
};

// Images are the asset entries `sprites/<name>.png`, loaded once on first use and no larger than
// they are drawn (a larger draw later reloads them). A missing or unreadable image is warned
// about once, naming the file, and drawn as a magenta placeholder. Generated images (names
// starting with '@', such as a glyph atlas) come with the list instead: they are made into
// textures as they are, and made again whenever their version changes.
//
// On the software renderer, what stands still is kept as a picture (see KeptPicture): a frame
// draws over it only what changed since the last frame and what lies on that above, so a piece
// dragged over a board of dozens of sprites, its cable beneath them, costs the piece, its cable
// and the squares over the cable. A GPU draws every frame whole.
class SdlRenderer final : private KeptPicture::Painter {
public:
    // Does not own `renderer` or `assets`, which must outlive this object.
    SdlRenderer(SDL_Renderer* renderer, const AssetSource& assets);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears to the list's colour and draws every command over the renderer's whole output.
    // Images it needs for the first time are decoded first, several at once. Does not present.
    void Draw(const DrawList& list);

    // Adds to `batch` every image `list` draws, at the size it is drawn there (so the decoding
    // can start before any renderer exists, as the window opens).
    static void PlanImages(const DrawList& list, ImageBatch& batch);
    // Makes textures of the images in `batch` that are not loaded yet, waiting for each.
    void AdoptImages(ImageBatch& batch);
    // Takes the batch's images as they finish decoding, without waiting: each Draw (or
    // AdoptDecoded) makes textures of those done by then. Until an image is done, what draws
    // it is left out of the frame, so a large one (a backdrop) does not hold back the first;
    // one whose longer edge is at least kLateEdge waits for the second frame even when done.
    void AdoptAsDecoded(std::unique_ptr<ImageBatch> batch);
    // Makes textures of the images decoded since the last call; true when it made any (the
    // frame needs drawing again, though its list is unchanged).
    bool AdoptDecoded();
    static constexpr int kLateEdge = 1024;
    // Images planned by PlanImages that decode to at least this many pixels wait for the
    // renderer (AdoptAsDecoded) and are decoded straight into their textures: a backdrop would
    // otherwise be held as a surface and a texture at once.
    static constexpr std::size_t kHoldPixels = 256 * 1024;
    // An image of at least this many pixels is let go when a list that loads new images does
    // not draw it, or when no list has drawn it for kForgetDraws draws (an effect that has
    // played: the finish burst, 1.4 MB). Smaller ones are kept: loading one again would cost
    // more than it holds. (A level entry's images at 1080 x 1920, 200 x 200, held through a
    // level, are 0.5 MB.)
    static constexpr std::size_t kForgetPixels = 16 * 1024;
    static constexpr std::int64_t kForgetDraws = 30;
    // Whether images handed to AdoptAsDecoded are still being decoded.
    bool decoding() const { return decoding_ != nullptr; }

    // Where large decoded images are kept between runs (see DecodeImage); empty: nowhere.
    void SetImageCache(std::string folder) { imageCache_ = std::move(folder); }

    // Forgets the kept picture (the output was resized or its contents were lost).
    void DropCache();
    // The device lost every texture (SDL_RENDER_DEVICE_RESET): lets go of them all, the kept
    // picture and the copies too, and the next Draw makes them again, each image at the size it
    // had, so that frame looks as the last one did. `replacement` (not owned) is drawn with
    // from now on; nullptr: the same renderer.
    void ResetDevice(SDL_Renderer* replacement = nullptr);
    // Low memory: lets go of what the next Draw makes again as it was (the drawn copies, the
    // kept picture) and of the images the last Draw did not draw.
    void ReleaseMemory();
    void SetPrefixCacheEnabled(bool enabled);
    static constexpr std::size_t kPrefixCacheMinimum = KeptPicture::kMinimum;
    void SetPrefixCacheMinimum(std::size_t commands);
    // The surface the software renderer draws into (the window's, or an off-screen one), for
    // the few blits written straight into it; nullptr: none known, everything through SDL.
    void SetOutputSurface(SDL_Surface* surface) { output_ = surface; }
    // Keeps the picture in a texture of its own even where the output keeps it (the software
    // renderer's): for comparing the two.
    void SetPictureInOutput(bool inOutput);
    // The bytes the kept picture holds beside the output.
    std::size_t pictureBytes() const { return picture_ ? picture_->heldBytes() : 0; }

    // Where the last Draw changed the output, when it drew over the last frame's output in
    // places only (the software renderer over its kept picture): a window need show only these.
    // nullptr when it may have changed anywhere. Valid until the next Draw.
    const std::vector<SDL_Rect>* ChangedAreas() const {
        return picture_ ? picture_->ChangedAreas() : nullptr;
    }

    const DrawStats& lastStats() const { return stats_; }
    std::size_t loadedTextureCount() const { return textures_.size(); }
    // The copies made at drawn size, turn and tint; nullptr where they are not used.
    const DrawnCopies* copies() const { return copies_.get(); }
    // The size an image was loaded at (after shrinking); false if it has not been loaded.
    bool LoadedSize(const std::string& name, int& width, int& height) const;
    // The renderer's name as SDL reports it ("software", "opengl", ...).
    std::string name() const;

private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;              // as loaded
        int sourceWidth = 0, sourceHeight = 0;  // the image file's size
        bool opaque = false;                    // every pixel has full alpha
        bool placeholder = false;
        std::uint64_t version = 0;     // a generated image's, as uploaded
        std::uint64_t generation = 0;  // raised whenever the texture is made again
        // A generated image drawn only tinted so far: its copies are made from the list's
        // coverage, and its own texture only once it is drawn as it is.
        bool deferred = false;
        std::int64_t lastListed = 0;  // the last Draw whose list drew it
    };

    // Reads what the renderer can do and makes the copies where they are used.
    void Adopt(SDL_Renderer* renderer);
    Texture* TextureFor(const std::string& name);
    bool NeedsLoading(const std::string& name, float pixels) const;
    bool Pending(const std::string& name) const;
    void MakeTexture(const std::string& name, DecodedImage image, Texture& into);
    // Makes, locked, the texture an image is decoded straight into, letting go of the one it
    // replaces first; false where it cannot (not the software renderer, an unreadable header).
    bool PrepareTexture(const std::string& name, int edge, PixelTarget& target);
    // The same for each image of `batch` (see LoadMissing).
    void PrepareTextures(ImageBatch& batch);
    void DropPrepared(const std::string& name);
    void LoadMissing(const DrawList& list);
    // Lets go of the copies of images not drawn since draw `since` (this one: a screen no
    // longer shown, such as the splash), and of such images themselves when large: a later
    // frame that draws one loads it again.
    void ForgetUnlisted(std::int64_t since);
    void UploadGenerated(const DrawList& list);
    // Makes a deferred generated image's texture; false when it cannot be made.
    bool MakeGenerated(const DrawList& list, const std::string& name, Texture& t);
    // Draws the commands in [begin, end), or only those whose `mask` entry is `want`.
    void DrawRange(const DrawList& list, std::size_t begin, std::size_t end,
                   const std::vector<std::uint8_t>* mask = nullptr, std::uint8_t want = 0);
    bool DrawAsRectangles(const DrawList& list, const DrawCommand& c, Texture* tex);
    bool DrawAsCopy(const DrawList& list, const DrawCommand& c, const Texture& tex);
    bool DrawTurned(const DrawList& list, const DrawCommand& c, const Texture& tex);
    // Cuts what is drawn next to `c`'s clip and the area being drawn again, or lets it show
    // anywhere; false when nothing of it can show.
    bool UseClip(const DrawCommand& c);
    // Whether `c` is an opaque image that fills the whole output.
    bool CoversOutput(const DrawList& list, const DrawCommand& c);

    // What every draw goes through, so that an area can be drawn again exactly (see Fit): an
    // image blitted pixel for pixel, an image blitted from `src` onto `dst` (maybe scaled), a
    // fill, triangles.
    void Blit(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst);
    // Writes `from` of an opaque image scaled up `kx` x `ky` times straight into the output at
    // `to`, as SDL's nearest scaling shows it; false (nothing drawn) where that cannot be done.
    bool BlitWholeScale(SDL_Texture* texture, const SDL_Rect& from, const SDL_Rect& to, int kx,
                        int ky);
    void BlitScaled(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst,
                    const DrawCommand& c);
    void Fill(const SDL_FRect& rect);
    void Triangles(SDL_Texture* texture, const DrawVertex* v, int vertexCount);

    // KeptPicture::Painter
    void Clear(const DrawList& list, const std::vector<std::uint8_t>* picture,
               const SDL_Rect* area) override;
    void Paint(const DrawList& list, const std::vector<std::uint8_t>* mask, std::uint8_t want,
               const SDL_Rect* area) override;
    void Fit(const DrawList& list, SDL_Rect& area) override;

    SDL_Renderer* renderer_;
    const AssetSource* assets_;
    std::string imageCache_;
    bool software_ = false;
    bool targets_ = false;
    bool cacheEnabled_ = true;
    bool pictureInOutput_ = true;
    std::size_t cacheMinimum_ = kPrefixCacheMinimum;
    int outputWidth_ = 0, outputHeight_ = 0;  // of the frame being drawn
    std::uint8_t clear_[4] = {};              // the frame's clear colour
    bool clipOn_ = false;                     // a command's clip may be set
    // Drawing an area again (see Paint): cut to it; while fitting it, only grown.
    const SDL_Rect* area_ = nullptr;
    SDL_Surface* output_ = nullptr;  // the software renderer's output, when known
    bool fitting_ = false;
    PixelRect grown_;
    std::vector<std::uint8_t> areaMask_;
    std::int64_t draws_ = 0;
    std::unordered_map<std::string, Texture> textures_;
    std::unordered_set<std::string> warned_;
    std::unique_ptr<ImageBatch> decoding_;
    std::unordered_set<std::string> pending_;  // in decoding_, not made textures yet
    std::uint64_t generations_ = 0;
    std::unique_ptr<DrawnCopies> copies_;  // on the software renderer only
    struct Prepared {
        SDL_Texture* texture = nullptr;
        void* pixels = nullptr;  // locked
    };
    std::unordered_map<std::string, Prepared> prepared_;  // by PrepareTextures, not adopted yet
    // The longer edge each image had when the device was reset, for it to be made again so.
    std::unordered_map<std::string, int> reloadEdges_;

    std::unique_ptr<KeptPicture> picture_;

    std::vector<int> indices_;
    DrawStats stats_;
};

}  // namespace engine
