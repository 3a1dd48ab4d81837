// Image decoding with libpng: shrunk while read where that pays, on worker threads. (libspng
// and stb_image were measured on the first screen's images: neither decodes them faster.)
#include "engine/platform/sdl/ImageLoader.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/platform/sdl/AssetRWops.h"

namespace engine {
namespace {

// The renderer's texture format (ARGB8888: bytes B, G, R, A on a little-endian machine), so a
// texture takes the pixels as they are and the software renderer blits them onto the window's
// own format with its fast paths. Alpha is the fourth byte in either format, which the
// averaging and the opacity scan below rely on.
constexpr bool kLittleEndian = SDL_BYTEORDER == SDL_LIL_ENDIAN;
constexpr Uint32 kDecodedFormat = kLittleEndian ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;

// The target's pixels as a surface where it is of that size, else a surface of its own. Only one
// decode writes to a target, so the thread that writes it is the only one touching it.
thread_local const PixelTarget* decodeTarget = nullptr;

SDL_Surface* NewSurface(int width, int height) {
    if (decodeTarget != nullptr && decodeTarget->pixels != nullptr &&
        decodeTarget->width == width && decodeTarget->height == height)
        return SDL_CreateRGBSurfaceWithFormatFrom(decodeTarget->pixels, width, height, 32,
                                                  decodeTarget->pitch, kDecodedFormat);
    return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kDecodedFormat);
}

[[gnu::noinline]] SDL_Surface* Stretch(SDL_Surface* s, int width, int height) {
    if (s->w == width && s->h == height) return s;
    SDL_Surface* out = NewSurface(width, height);
    if (out == nullptr || SDL_SoftStretchLinear(s, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        return s;
    }
    SDL_FreeSurface(s);
    return out;
}

// Halves while still twice too large (each halving a 2 x 2 average), then one linear step.
SDL_Surface* Shrink(SDL_Surface* s, int width, int height) {
    while (s->w / 2 >= width && s->h / 2 >= height && s->w >= 2 && s->h >= 2)
        s = Stretch(s, s->w / 2, s->h / 2);
    return Stretch(s, width, height);
}

struct Fit {
    int width, height;
};

Fit FitWithin(int w, int h, int longest) {
    if (longest <= 0 || std::max(w, h) <= longest) return {w, h};
    const double k = static_cast<double>(longest) / std::max(w, h);
    return {std::max(1, static_cast<int>(std::lround(w * k))),
            std::max(1, static_cast<int>(std::lround(h * k)))};
}

struct PngFailure {
    std::jmp_buf jump;
    bool failed = false;
    char message[200] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* f = static_cast<PngFailure*>(png_get_error_ptr(png));
    f->failed = true;
    std::snprintf(f->message, sizeof f->message, "%s", message);
    std::longjmp(f->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Through SDL's files, which on Android also read the package's assets.
void ReadFromRw(png_structp png, png_bytep data, png_size_t length) {
    auto* rw = static_cast<SDL_RWops*>(png_get_io_ptr(png));
    if (SDL_RWread(rw, data, 1, length) != length) png_error(png, "the file ends early");
}

// Where output pixel `i` of `n` falls between the `size` source pixels: the lower one and the
// weight of the one after it.
struct Tap {
    int low, high;
    float weight;
};
Tap TapFor(int i, int n, int size) {
    const float at = std::clamp(
        (static_cast<float>(i) + 0.5f) * static_cast<float>(size) / static_cast<float>(n) - 0.5f,
        0.0f, static_cast<float>(size - 1));
    const int low = static_cast<int>(at);
    return {low, std::min(low + 1, size - 1), at - static_cast<float>(low)};
}

// Reads the rows of `png` (w x h, four bytes a pixel, alpha last) into `rows` (two rows' room) and
// writes `target`, each pixel blended from the four nearest source pixels, weighted by alpha as the
// block average is.
[[gnu::noinline]] void BlendRows(png_structp png, png_uint_32 w, png_uint_32 h, png_bytep rows,
                                 SDL_Surface* target) {
    const int tw = target->w, th = target->h;
    std::vector<Tap> columns(static_cast<std::size_t>(tw));
    for (int x = 0; x < tw; ++x)
        columns[static_cast<std::size_t>(x)] = TapFor(x, tw, static_cast<int>(w));
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    int next = 0;  // the next output row
    for (png_uint_32 y = 0; y < h && next < th; ++y) {
        png_read_row(png, rows + (y % 2) * stride, nullptr);
        while (next < th) {
            const Tap v = TapFor(next, th, static_cast<int>(h));
            if (static_cast<png_uint_32>(v.high) > y) break;
            const png_bytep top = rows + (static_cast<png_uint_32>(v.low) % 2) * stride;
            const png_bytep bottom = rows + (static_cast<png_uint_32>(v.high) % 2) * stride;
            auto* dst = static_cast<Uint8*>(target->pixels) +
                        static_cast<std::size_t>(next) * static_cast<std::size_t>(target->pitch);
            for (int x = 0; x < tw; ++x) {
                const Tap c = columns[static_cast<std::size_t>(x)];
                const png_bytep px[4] = {top + c.low * 4, top + c.high * 4, bottom + c.low * 4,
                                         bottom + c.high * 4};
                const float k[4] = {(1 - c.weight) * (1 - v.weight), c.weight * (1 - v.weight),
                                    (1 - c.weight) * v.weight, c.weight * v.weight};
                float r = 0, g = 0, b = 0, a = 0;
                for (int i = 0; i < 4; ++i) {
                    const float ka = k[i] * px[i][3];
                    r += ka * px[i][0];
                    g += ka * px[i][1];
                    b += ka * px[i][2];
                    a += ka;
                }
                Uint8* d = dst + x * 4;
                d[0] = static_cast<Uint8>(a > 0 ? std::lround(r / a) : 0);
                d[1] = static_cast<Uint8>(a > 0 ? std::lround(g / a) : 0);
                d[2] = static_cast<Uint8>(a > 0 ? std::lround(b / a) : 0);
                d[3] = static_cast<Uint8>(std::lround(a));
            }
            ++next;
        }
    }
    // Rows libpng still holds are left unread: the reader is destroyed next.
}

// Reads a non-interlaced PNG row by row, averaging `factor` x `factor` blocks (weighted by
// alpha, so clear pixels do not darken edges) into a surface a factor smaller. Only plain C
// storage lives in this frame: libpng reports errors with longjmp. Nor may anything with a
// destructor be inlined here (the helpers above are kept out of line): the page's build, with
// WebAssembly exceptions, cannot mix them with setjmp in one function.
bool ReadPngShrunkCore(SDL_RWops* file, int longest, DecodedImage& out, PngFailure& failure) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    png_bytep volatile row = nullptr;
    std::uint32_t* volatile sums = nullptr;
    SDL_Surface* volatile surface = nullptr;
    if (setjmp(failure.jump) != 0) {
        std::free(row);
        std::free(sums);
        SDL_FreeSurface(surface);
        png_destroy_read_struct(&png, &info, nullptr);
        out.surface = nullptr;
        return true;  // it was a PNG, and a broken one: no second reader would do better
    }
    png_set_read_fn(png, file, ReadFromRw);
    // The game's own art: checksums only slow the read (a damaged file still fails to inflate).
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const int type = png_get_color_type(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool tRNS = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (tRNS) png_set_tRNS_to_alpha(png);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !tRNS) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    if (kLittleEndian) png_set_bgr(png);
    png_read_update_info(png, info);

    out.sourceWidth = static_cast<int>(w);
    out.sourceHeight = static_cast<int>(h);
    const Fit fit = FitWithin(static_cast<int>(w), static_cast<int>(h), longest);
    // Blocks may land a little under the size drawn; the last linear step makes up the rest.
    constexpr double kSlack = 0.15;
    const double ratio =
        std::min(static_cast<double>(w) / fit.width, static_cast<double>(h) / fit.height);
    const int factor = std::max(1, static_cast<int>(ratio + kSlack));
    if (factor == 1 && (fit.width < static_cast<int>(w) || fit.height < static_cast<int>(h))) {
        // Less than twice too large, so no whole block to average: each pixel blends the four
        // nearest of the file's as its rows are read, so the full-size image is never held.
        row = static_cast<png_bytep>(std::malloc(static_cast<std::size_t>(w) * 8));
        surface = NewSurface(fit.width, fit.height);
        if (row == nullptr || surface == nullptr) png_error(png, "out of memory");
        BlendRows(png, w, h, row, surface);
        std::free(row);
        png_destroy_read_struct(&png, &info, nullptr);
        out.surface = surface;
        return true;
    }
    const int dw = (static_cast<int>(w) + factor - 1) / factor;
    const int dh = (static_cast<int>(h) + factor - 1) / factor;
    row = static_cast<png_bytep>(std::malloc(static_cast<std::size_t>(w) * 4));
    sums = static_cast<std::uint32_t*>(std::calloc(static_cast<std::size_t>(dw) * 5, 4));
    surface = NewSurface(dw, dh);
    if (row == nullptr || sums == nullptr || surface == nullptr) png_error(png, "out of memory");
    // Plain copies for the loop; the volatile ones are for the error path.
    png_bytep const rowBuf = row;
    std::uint32_t* const sumBuf = sums;
    SDL_Surface* const target = surface;

    for (png_uint_32 y = 0; y < h; ++y) {
        png_read_row(png, rowBuf, nullptr);
        const png_bytep rowEnd = rowBuf + static_cast<std::size_t>(w) * 4;
        std::uint32_t* s = sumBuf;
        for (png_bytep p = rowBuf; p < rowEnd; s += 5) {
            const png_bytep blockEnd = std::min(p + factor * 4, rowEnd);
            std::uint32_t r = 0, g = 0, b = 0, a = 0;
            const std::uint32_t n = static_cast<std::uint32_t>(blockEnd - p) / 4;
            for (; p < blockEnd; p += 4) {
                const std::uint32_t pa = p[3];
                r += p[0] * pa;
                g += p[1] * pa;
                b += p[2] * pa;
                a += pa;
            }
            s[0] += r;
            s[1] += g;
            s[2] += b;
            s[3] += a;
            s[4] += n;
        }
        if ((y + 1) % static_cast<png_uint_32>(factor) == 0 || y + 1 == h) {
            auto* dst = static_cast<Uint8*>(target->pixels) +
                        static_cast<std::size_t>(y / static_cast<png_uint_32>(factor)) *
                            static_cast<std::size_t>(target->pitch);
            for (int x = 0; x < dw; ++x) {
                std::uint32_t* s = sumBuf + x * 5;
                Uint8* d = dst + x * 4;
                const std::uint32_t a = s[3];
                d[0] = static_cast<Uint8>(a ? s[0] / a : 0);
                d[1] = static_cast<Uint8>(a ? s[1] / a : 0);
                d[2] = static_cast<Uint8>(a ? s[2] / a : 0);
                d[3] = static_cast<Uint8>(s[4] ? (a + s[4] / 2) / s[4] : 0);
            }
            std::memset(sumBuf, 0, static_cast<std::size_t>(dw) * 5 * 4);
        }
    }
    std::free(rowBuf);
    std::free(sumBuf);
    png_destroy_read_struct(&png, &info, nullptr);
    out.surface = Stretch(target, fit.width, fit.height);
    return true;
}

bool ReadPngShrunk(SDL_RWops* file, int longest, DecodedImage& out) {
    PngFailure failure;
    const bool handled = ReadPngShrunkCore(file, longest, out, failure);
    if (failure.failed) out.error = failure.message[0] != 0 ? failure.message : "unreadable PNG";
    return handled;
}

bool IsPng(SDL_RWops* f) {
    unsigned char sig[8];
    const bool png = SDL_RWread(f, sig, 1, 8) == 8 && png_sig_cmp(sig, 0, 8) == 0;
    SDL_RWseek(f, 0, RW_SEEK_SET);
    return png;
}

// Decoded images worth keeping: those whose decoding takes long (over half a million pixels).
constexpr long kCachePixels = 512 * 1024;

struct CacheHeader {
    char magic[8] = {'P', 'B', 'I', 'M', 'G', '0', '2', 0};  // 02: pixels in kDecodedFormat
    std::uint32_t width = 0, height = 0, sourceWidth = 0, sourceHeight = 0;
    std::uint64_t fileSize = 0;
    std::int64_t modified = 0;  // nanoseconds
    std::int32_t longest = 0;
    std::uint32_t reserved = 0;
};

// The cache's file for an image at a size: named after the archive or folder and the entry.
std::filesystem::path CacheFile(const std::string& cacheDir, const AssetSource& assets,
                                const std::string& entry, int longest) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    auto mix = [&](const std::string& text) {
        for (unsigned char c : text) {
            h ^= c;
            h *= 1099511628211ull;
        }
    };
    mix(std::filesystem::absolute(assets.location()).string());
    mix("#");  // one call each: GCC 12 at -O3 misreads "#" + string as an overlapping copy
    mix(entry);
    mix("#");
    mix(std::to_string(longest));
    char name[40];
    std::snprintf(name, sizeof name, "%016llx.px", static_cast<unsigned long long>(h));
    return std::filesystem::path(cacheDir) / name;
}

bool ReadCached(const std::filesystem::path& file, const AssetStamp& stamp, int longest,
                DecodedImage& out) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) return false;
    CacheHeader h, want;
    bool ok = std::fread(&h, sizeof h, 1, f) == 1 &&
              std::memcmp(h.magic, want.magic, sizeof h.magic) == 0 && h.fileSize == stamp.size &&
              h.modified == stamp.modified && h.longest == longest && h.width > 0 && h.height > 0 &&
              h.width <= 16384 && h.height <= 16384;
    SDL_Surface* s = nullptr;
    if (ok) {
        s = NewSurface(static_cast<int>(h.width), static_cast<int>(h.height));
        ok = s != nullptr;
        for (int y = 0; ok && y < s->h; ++y) {
            ok =
                std::fread(static_cast<Uint8*>(s->pixels) + y * s->pitch, 4, h.width, f) == h.width;
        }
    }
    std::fclose(f);
    if (!ok) {
        SDL_FreeSurface(s);
        return false;
    }
    out.surface = s;
    out.sourceWidth = static_cast<int>(h.sourceWidth);
    out.sourceHeight = static_cast<int>(h.sourceHeight);
    return true;
}

// Best effort: a cache that cannot be written only costs the next start its time.
void WriteCached(const std::filesystem::path& file, const AssetStamp& stamp, int longest,
                 const DecodedImage& image) {
    SDL_Surface* s = image.surface;
    if (s->format->format != kDecodedFormat) return;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path tmp = file.string() + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) return;
    CacheHeader h;
    h.width = static_cast<std::uint32_t>(s->w);
    h.height = static_cast<std::uint32_t>(s->h);
    h.sourceWidth = static_cast<std::uint32_t>(image.sourceWidth);
    h.sourceHeight = static_cast<std::uint32_t>(image.sourceHeight);
    h.fileSize = stamp.size;
    h.modified = stamp.modified;
    h.longest = longest;
    bool ok = std::fwrite(&h, sizeof h, 1, f) == 1;
    for (int y = 0; ok && y < s->h; ++y)
        ok = std::fwrite(static_cast<const Uint8*>(s->pixels) + y * s->pitch, 4,
                         static_cast<std::size_t>(s->w), f) == static_cast<std::size_t>(s->w);
    ok = std::fclose(f) == 0 && ok;
    if (ok) {
        std::filesystem::rename(tmp, file, ec);
    } else {
        std::filesystem::remove(tmp, ec);
    }
}

DecodedImage DecodeEntry(const AssetSource& assets, const std::string& entry, int longestEdge);

// Every decoded surface is kDecodedFormat, alpha the fourth byte. Read by bytes, not through
// the surface's format: SDL shares one format record between surfaces, made by whichever
// worker came first, without an ordering the others can see.
bool AllOpaque(SDL_Surface* s) {
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            if (row[4 * x + 3] != 0xFF) {
                opaque = false;
                break;
            }
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

DecodedImage DecodeUnscanned(const AssetSource& assets, const std::string& entry, int longestEdge,
                             const std::string& cacheDir) {
    if (cacheDir.empty()) return DecodeEntry(assets, entry, longestEdge);
    const std::optional<AssetStamp> stamp = assets.Stamp(entry);
    if (!stamp) return DecodeEntry(assets, entry, longestEdge);
    const std::filesystem::path file = CacheFile(cacheDir, assets, entry, longestEdge);
    DecodedImage out;
    if (ReadCached(file, *stamp, longestEdge, out)) return out;
    out = DecodeEntry(assets, entry, longestEdge);
    if (out.surface != nullptr &&
        static_cast<long>(out.sourceWidth) * out.sourceHeight >= kCachePixels)
        WriteCached(file, *stamp, longestEdge, out);
    return out;
}

}  // namespace

bool DecodedSize(const AssetSource& assets, const std::string& entry, int longestEdge, int& width,
                 int& height) {
    std::string error;
    SDL_RWops* f = OpenAssetRWops(assets, entry, error);
    if (f == nullptr) return false;
    // The signature, then the header chunk: its length and name, the width and the height.
    unsigned char head[24];
    const bool read = SDL_RWread(f, head, 1, sizeof head) == sizeof head;
    SDL_RWclose(f);
    if (!read || png_sig_cmp(head, 0, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    auto word = [&](int at) {
        return (static_cast<std::uint32_t>(head[at]) << 24) |
               (static_cast<std::uint32_t>(head[at + 1]) << 16) |
               (static_cast<std::uint32_t>(head[at + 2]) << 8) | head[at + 3];
    };
    const std::uint32_t w = word(16), h = word(20);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
    const Fit fit = FitWithin(static_cast<int>(w), static_cast<int>(h), longestEdge);
    width = fit.width;
    height = fit.height;
    return true;
}

DecodedImage DecodeImage(const AssetSource& assets, const std::string& entry, int longestEdge,
                         const std::string& cacheDir, const PixelTarget* into) {
    decodeTarget = into;
    DecodedImage out = DecodeUnscanned(assets, entry, longestEdge, cacheDir);
    decodeTarget = nullptr;
    SDL_Surface* s = out.surface;
    if (s != nullptr && into != nullptr && into->pixels != nullptr && s->pixels != into->pixels &&
        s->w == into->width && s->h == into->height) {
        // A path that made a surface of its own (an interlaced file): moved over.
        for (int y = 0; y < s->h; ++y)
            std::memcpy(
                static_cast<Uint8*>(into->pixels) + static_cast<std::ptrdiff_t>(y) * into->pitch,
                static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                static_cast<std::size_t>(s->w) * 4);
        SDL_FreeSurface(s);
        out.surface = SDL_CreateRGBSurfaceWithFormatFrom(into->pixels, into->width, into->height,
                                                         32, into->pitch, kDecodedFormat);
    }
    if (out.surface != nullptr) out.opaque = AllOpaque(out.surface);
    return out;
}

namespace {

DecodedImage DecodeEntry(const AssetSource& assets, const std::string& entry, int longestEdge) {
    DecodedImage out;
    SDL_RWops* f = OpenAssetRWops(assets, entry, out.error);
    if (f == nullptr) {
        out.error = assets.Reason(entry, out.error);  // the renderer names the image
        return out;
    }
    if (!IsPng(f)) {
        SDL_RWclose(f);
        out.error = "not a PNG file";
        return out;
    }
    const bool handled = ReadPngShrunk(f, longestEdge, out);
    if (handled) {
        SDL_RWclose(f);
        return out;
    }
    // What the row reader leaves (an interlaced PNG): libpng's whole-image reader, then shrink.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(std::max<Sint64>(SDL_RWsize(f), 0)));
    SDL_RWseek(f, 0, RW_SEEK_SET);
    const bool whole = SDL_RWread(f, bytes.data(), 1, bytes.size()) == bytes.size();
    SDL_RWclose(f);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!whole || png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        out.error = whole ? image.message : "cannot read the file";
        return out;
    }
    image.format = kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(image.width), static_cast<int>(image.height), 32, kDecodedFormat);
    if (s == nullptr || png_image_finish_read(&image, nullptr, s->pixels, s->pitch, nullptr) == 0) {
        out.error = s == nullptr ? SDL_GetError() : image.message;
        png_image_free(&image);
        SDL_FreeSurface(s);
        return out;
    }
    out.sourceWidth = s->w;
    out.sourceHeight = s->h;
    const Fit fit = FitWithin(s->w, s->h, longestEdge);
    out.surface = Shrink(s, fit.width, fit.height);
    return out;
}

}  // namespace

ImageBatch::~ImageBatch() {
    for (SDL_Thread* t : workers_)
        SDL_WaitThread(t, nullptr);
    for (auto& [name, job] : jobs_)
        if (!job.taken) SDL_FreeSurface(job.result.surface);
}

void ImageBatch::Add(const std::string& name, const std::string& entry, int longestEdge) {
    if (!workers_.empty()) throw std::logic_error("ImageBatch::Add after Start");
    auto [it, fresh] = jobs_.try_emplace(name);
    if (fresh) {
        it->second.entry = entry;
        order_.push_back(name);
    }
    it->second.longestEdge = std::max(it->second.longestEdge, longestEdge);
}

void ImageBatch::SetTarget(const std::string& name, const PixelTarget& target) {
    if (!workers_.empty()) throw std::logic_error("ImageBatch::SetTarget after Start");
    jobs_.at(name).target = target;
}

int ImageBatch::LongestEdge(const std::string& name) const {
    auto it = jobs_.find(name);
    return it == jobs_.end() ? 0 : it->second.longestEdge;
}

void ImageBatch::Start(int workers) {
    if (order_.empty() || !workers_.empty()) return;
    const int n = std::clamp(static_cast<int>(order_.size()), 1, std::max(1, workers));
    for (int i = 0; i < n; ++i) {
        // Not SDL_CreateThread: it reads a hint, and the window's start-up sets hints on the
        // main thread meanwhile; SDL's hints are not safe to touch from two threads at once.
        if (SDL_Thread* t =
                SDL_CreateThreadWithStackSize(&ImageBatch::WorkerMain, "image decoder", 0, this))
            workers_.push_back(t);
    }
}

int ImageBatch::WorkerMain(void* self) {
    static_cast<ImageBatch*>(self)->Work();
    return 0;
}

void ImageBatch::Work() {
    while (true) {
        Job* job = nullptr;
        bool mayHold = false;
        {
            std::lock_guard lock(mutex_);
            if (!releasedQueue_.empty()) {
                job = &jobs_.at(releasedQueue_.back());
                releasedQueue_.pop_back();
            } else if (next_ < order_.size()) {
                job = &jobs_.at(order_[next_++]);
                if (job->released) continue;  // its own worker has it
                mayHold = holdPixels_ > 0;
            } else {
                return;
            }
        }
        if (mayHold) {
            int w = 0, h = 0;
            if (DecodedSize(*assets_, job->entry, job->longestEdge, w, h) &&
                static_cast<std::size_t>(w) * static_cast<std::size_t>(h) >= holdPixels_) {
                {
                    std::lock_guard lock(mutex_);
                    job->held = true;
                }
                doneSignal_.notify_all();  // a Take waiting for it decodes it itself
                continue;
            }
        }
        DecodedImage result = DecodeImage(*assets_, job->entry, job->longestEdge, cacheDir_,
                                          job->target.pixels != nullptr ? &job->target : nullptr);
        {
            std::lock_guard lock(mutex_);
            job->result = result;
            job->done = true;
        }
        doneSignal_.notify_all();
    }
}

bool ImageBatch::Held(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(name);
    return it != jobs_.end() && it->second.held && !it->second.released;
}

bool ImageBatch::Release(const std::string& name, const PixelTarget* target) {
    {
        std::lock_guard lock(mutex_);
        Job& job = jobs_.at(name);
        if (!job.held || job.released || job.done || job.taken) return false;
        if (target != nullptr) job.target = *target;
        job.released = true;
        job.held = false;
        releasedQueue_.push_back(name);
    }
    if (SDL_Thread* t =
            SDL_CreateThreadWithStackSize(&ImageBatch::WorkerMain, "image decoder", 0, this)) {
        workers_.push_back(t);
        return true;
    }
    // No thread: decoded here.
    Work();
    return true;
}

bool ImageBatch::Ready(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(name);
    return it != jobs_.end() && it->second.done && !it->second.taken;
}

DecodedImage ImageBatch::Take(const std::string& name) {
    std::unique_lock lock(mutex_);
    Job& job = jobs_.at(name);
    if (job.taken) throw std::logic_error("ImageBatch::Take: \"" + name + "\" already taken");
    // Not started, or set aside and never released: decoded here.
    auto here = [&] { return workers_.empty() || (job.held && !job.released); };
    doneSignal_.wait(lock, [&] { return job.done || here(); });
    if (!job.done) {
        job.held = false;
        job.released = true;
        lock.unlock();
        DecodedImage result = DecodeImage(*assets_, job.entry, job.longestEdge, cacheDir_,
                                          job.target.pixels != nullptr ? &job.target : nullptr);
        lock.lock();
        job.result = result;
        job.done = true;
    }
    job.taken = true;
    DecodedImage out = job.result;
    job.result.surface = nullptr;
    return out;
}

}  // namespace engine
