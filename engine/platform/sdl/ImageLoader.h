// Decodes sprite images to surfaces no larger than they are drawn, several at once on workers.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/AssetSource.h"

struct SDL_Surface;
struct SDL_Thread;

namespace engine {

struct DecodedImage {
    // ARGB8888 (on a little-endian machine), the renderer's texture format, so a texture takes
    // the pixels unconverted; nullptr when the file cannot be read.
    SDL_Surface* surface = nullptr;
    int sourceWidth = 0, sourceHeight = 0;  // the file's own size
    bool opaque = false;                    // every pixel has full alpha
    std::string error;
};

// Memory of an image's final size for the decoder to write into (a locked texture's pixels), so
// that the decoded image is not held a second time in a surface of its own.
struct PixelTarget {
    void* pixels = nullptr;
    int pitch = 0;  // bytes
    int width = 0, height = 0;
};

// The size DecodeImage gives `entry` at `longestEdge`, from the file's header alone; false when
// it cannot be read.
bool DecodedSize(const AssetSource& assets, const std::string& entry, int longestEdge, int& width,
                 int& height);

// Reads the PNG entry `entry` of `assets` and sizes it so its longer edge is `longestEdge` pixels
// (0, or larger than the image: its own size), keeping its shape. A PNG far larger than needed is
// shrunk row by row as it is read, so its full size is never held in memory. With a `cacheDir`, a
// large image's result is kept there and read back while the entry is unchanged (same size and
// stamp), which spares the next start the decoding. Whether it is opaque is found here too, so the
// thread that makes the texture need not scan it. Safe on any thread; the caller owns the surface.
// With a `target` of the final size the pixels go there, and the surface only points at them.
DecodedImage DecodeImage(const AssetSource& assets, const std::string& entry, int longestEdge,
                         const std::string& cacheDir = {}, const PixelTarget* target = nullptr);

// Decodes a set of images on worker threads, from the moment Start is called.
class ImageBatch {
public:
    // Images are entries of `assets`, which must outlive the batch; `cacheDir` as for
    // DecodeImage.
    explicit ImageBatch(const AssetSource& assets, std::string cacheDir = {})
        : assets_(&assets), cacheDir_(std::move(cacheDir)) {}
    // Waits for the workers; frees what was not taken.
    ~ImageBatch();
    ImageBatch(const ImageBatch&) = delete;
    ImageBatch& operator=(const ImageBatch&) = delete;

    // Before Start only. A name added twice keeps the larger size.
    void Add(const std::string& name, const std::string& entry, int longestEdge);
    // Before Start only: that image's pixels go to `target` (see DecodeImage).
    void SetTarget(const std::string& name, const PixelTarget& target);
    void Start(int workers = 4);
    // Before Start: an image that decodes to at least `pixels` is set aside until Release, so
    // that it can be decoded straight into a texture made once there is a renderer.
    void HoldLarge(std::size_t pixels) { holdPixels_ = pixels; }
    // Whether that image was set aside and waits for Release.
    bool Held(const std::string& name);
    // Decodes a held image on a worker of its own, into `target` when given (see DecodeImage);
    // false (nothing done) when it is not held.
    bool Release(const std::string& name, const PixelTarget* target);
    bool Has(const std::string& name) const { return jobs_.contains(name); }
    // In the order they were added.
    const std::vector<std::string>& names() const { return order_; }
    int LongestEdge(const std::string& name) const;
    // Waits until that image is decoded and hands it over (once). Unknown name: an error.
    DecodedImage Take(const std::string& name);
    // Whether Take would hand that image over at once (decoded, not taken yet).
    bool Ready(const std::string& name);

private:
    struct Job {
        std::string entry;
        int longestEdge = 0;
        PixelTarget target;
        bool done = false, taken = false;
        bool held = false, released = false;
        DecodedImage result;
    };
    void Work();
    static int WorkerMain(void* self);

    const AssetSource* assets_;
    std::string cacheDir_;
    std::map<std::string, Job> jobs_;
    std::vector<std::string> order_;
    std::size_t next_ = 0;
    std::size_t holdPixels_ = 0;
    std::vector<std::string> releasedQueue_;
    std::mutex mutex_;
    std::condition_variable doneSignal_;
    // SDL's threads, not std::thread: SDL frees a thread's error text when its own threads end.
    std::vector<SDL_Thread*> workers_;
};

}  // namespace engine
