// The picture of what stands still between frames, and how a frame is drawn over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/DrawLayers.h"
#include "engine/render/DrawList.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

struct DrawStats;

// Each frame splits its list (see DrawLayers) into the picture, what stands still, and what is
// drawn over it: what changed since the last frame and what lies on that above. Where the picture
// is kept depends on the renderer:
//
// - In the output itself, where the output keeps its pixels between frames (SDL's software
//   renderer draws into the window's own surface, or an off-screen one). The output still shows
//   the last frame, so only where what is drawn over the picture changed (where a command of the
//   last frame's is gone and where one of this frame's is new) is anything drawn again: the
//   picture and what lies over it, cut to those areas. A decoration that keeps still while
//   another moves costs nothing. No second output-sized image is held.
// - In a target texture, where the renderer can draw into one and the picture is not kept in the
//   output (SetInOutput): copied whole, then what lies over it is drawn. The software renderer
//   alone is given targets for it: a GPU draws the whole list sooner, and switching targets can
//   wait for it (in a browser, for the GPU process).
//
// A picture of fewer commands than the minimum is not made: a backdrop and a few images cost
// about what the picture saves.
class KeptPicture {
public:
    // What the picture asks of the renderer that draws the commands.
    class Painter {
    public:
        // Clears `area` of the output (nullptr: all of it) to the frame's colour, unless the
        // first command marked in `picture` (nullptr: the list's first) is an opaque image that
        // covers the output.
        virtual void Clear(const DrawList& list, const std::vector<std::uint8_t>* picture,
                           const SDL_Rect* area) = 0;
        // Draws the commands whose `mask` entry is `want` (all of them when `mask` is null), in
        // order; with an `area`, only those reaching into it, cut to it.
        virtual void Paint(const DrawList& list, const std::vector<std::uint8_t>* mask,
                           std::uint8_t want, const SDL_Rect* area) = 0;
        // Grows `area` until the list's commands, drawn cut to it, show there exactly the pixels
        // they show drawn whole (a scaled image is cut only along its own pixels' edges).
        virtual void Fit(const DrawList& list, SDL_Rect& area) = 0;

    protected:
        ~Painter() = default;
    };

    static constexpr std::size_t kMinimum = 12;

    // Does not own `renderer`. `outputKept`: the renderer's output keeps its pixels between
    // frames (the software renderer); `targets`: it can draw into textures.
    KeptPicture(SDL_Renderer* renderer, bool outputKept, bool targets);
    ~KeptPicture();
    KeptPicture(const KeptPicture&) = delete;
    KeptPicture& operator=(const KeptPicture&) = delete;

    // Draws `list` onto the output, `width` x `height` pixels; `base` tells frames apart that
    // share nothing (another size, another clear colour).
    void Draw(const DrawList& list, std::uint64_t base, int width, int height, Painter& painter,
              DrawStats& stats);

    // Lets go of the picture (the output was resized or lost its contents, the device was
    // reset, memory is short): the next frame is drawn whole.
    void Drop();
    // The picture no longer matches its commands (an image was made again): the next frame is
    // drawn whole and shares nothing with this one.
    void Invalidate();
    void SetEnabled(bool enabled);
    void SetMinimum(std::size_t commands) { minimum_ = commands; }
    // Keeps the picture in a target texture even where the output would keep it (to compare the
    // two, and where the output is known not to keep its pixels).
    void SetInOutput(bool inOutput);
    bool inOutput() const { return inOutput_; }

    // Where the last Draw changed the output when it drew in places only; nullptr when it may
    // have changed anywhere. Valid until the next Draw.
    const std::vector<SDL_Rect>* ChangedAreas() const {
        return areasOnly_ ? &changedAreas_ : nullptr;
    }
    // The bytes the picture holds apart from the output (its target texture's pixels).
    std::size_t heldBytes() const;

private:
    bool EnsureTarget(int width, int height);
    void DropTarget();
    bool CoversMuchTwice(const DrawList& list, const std::vector<std::uint8_t>& in) const;
    // The pixels each command drawn over the picture may touch, and its hash.
    void OverAreas(const DrawList& list, std::vector<SDL_Rect>& areas,
                   std::vector<std::uint64_t>& hashes) const;
    // The areas to draw again, without those inside another: in a target, where the last frame
    // and this one draw over the picture; in the output, only where what they draw differs.
    // False when they add up to much of the output (drawing it whole is as quick).
    bool AreasToRestore(Painter& painter, const DrawList& list);
    // Leaves in changedAreas_ the areas of the over-picture commands that are new this frame and
    // of those the last frame drew that are gone, matched in order as DrawLayers matches frames.
    void ChangedOverAreas();

    SDL_Renderer* renderer_;
    bool outputKept_;  // the renderer keeps its output (see the constructor)
    bool targets_;
    bool inOutput_;  // the picture lives in the output, not in target_
    bool enabled_ = true;
    std::size_t minimum_ = kMinimum;
    int width_ = 0, height_ = 0;  // of the frame being drawn

    SDL_Texture* target_ = nullptr;
    int targetWidth_ = 0, targetHeight_ = 0;
    bool valid_ = false;
    std::uint64_t pictureBase_ = 0;        // the base the picture was drawn for
    DrawLayers layers_;                    // what the picture holds
    std::vector<std::uint8_t> inPicture_;  // per command of this frame: in the picture
    DrawLayers candidate_;                 // this frame's own split
    std::vector<std::uint8_t> candidateIn_;
    std::vector<std::uint8_t> changed_;     // since the last frame
    bool shown_ = false;                    // the output shows the picture and over_ drawn on it
    std::vector<SDL_Rect> over_, overNow_;  // the last frame's and this frame's OverAreas
    std::vector<std::uint64_t> overHashes_, overNowHashes_;
    std::vector<std::uint8_t> matched_;   // per entry of over_: still drawn this frame
    std::vector<SDL_Rect> changedAreas_;  // what was drawn again in place
    bool areasOnly_ = false;
    std::uint64_t lastBase_ = 0;
    std::vector<std::uint64_t> last_;
};

}  // namespace engine
