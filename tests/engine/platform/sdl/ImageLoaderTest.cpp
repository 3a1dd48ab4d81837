// Image decoding: shrinking to the drawn size with alpha-weighted averages, the decoded-image
// cache and when it is stale, unreadable files, and decoding several at once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/platform/sdl/ImageLoader.h"
#include "tests/support/SpriteFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::DecodedImage;
using engine::DecodeImage;
using engine::Rgba8;

Rgba8 Pixel(const SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Rgba8 c;
    SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// A w x h picture: the left half `left`, the right half clear (with `across`, one of the top
// and bottom halves coloured instead).
void HalfAndHalf(testsupport::SpriteFolder& folder, const std::string& name, int w, int h,
                 Rgba8 left, bool across = false) {
    engine::DrawList list;
    list.width = w;
    list.height = h;
    list.clearColor = engine::Color::clear();
    const float half = across ? static_cast<float>(w) : static_cast<float>(w) / 2;
    const float fh = across ? static_cast<float>(h) / 2 : static_cast<float>(h);
    for (auto [x, y] : {std::pair{0.f, 0.f}, {half, 0.f}, {half, fh}, {0.f, fh}}) {
        engine::DrawVertex v;
        v.position = {x, y};
        v.r = left.r;
        v.g = left.g;
        v.b = left.b;
        v.a = left.a;
        list.vertices.push_back(v);
    }
    list.indices = {0, 1, 2, 0, 2, 3};
    engine::DrawCommand c;
    c.vertexCount = 4;
    c.indexCount = 6;
    c.maxX = half;
    c.maxY = fh;
    list.commands.push_back(c);
    folder.Save(name, list);
}

TEST(ImageLoaderTest, ShrinksToTheDrawnSizeAveragingByAlpha) {
    testsupport::SpriteFolder folder;
    HalfAndHalf(folder, "half", 400, 200, {200, 40, 10, 255});
    DecodedImage d = DecodeImage(folder.assets(), folder.entry("half"), 100);
    ASSERT_NE(d.surface, nullptr) << d.error;
    EXPECT_EQ(d.surface->w, 100);
    EXPECT_EQ(d.surface->h, 50);
    EXPECT_EQ(d.sourceWidth, 400);
    EXPECT_EQ(d.sourceHeight, 200);
    // Each 4 x 4 block of the file becomes one pixel: the edge stays where it was.
    EXPECT_EQ(Pixel(d.surface, 10, 25), (Rgba8{200, 40, 10, 255}));
    EXPECT_EQ(Pixel(d.surface, 49, 25), (Rgba8{200, 40, 10, 255}));
    EXPECT_EQ(Pixel(d.surface, 50, 25).a, 0);
    SDL_FreeSurface(d.surface);

    // Small enough already: its own size.
    DecodedImage whole = DecodeImage(folder.assets(), folder.entry("half"), 0);
    ASSERT_NE(whole.surface, nullptr);
    EXPECT_EQ(whole.surface->w, 400);
    SDL_FreeSurface(whole.surface);
}

// Under twice too large there is no whole block to average: each pixel blends its four nearest
// as the rows are read, weighted by alpha, across the columns and across the rows.
TEST(ImageLoaderTest, ShrinksLessThanTwiceByBlendingTheNearestPixels) {
    testsupport::SpriteFolder folder;
    const Rgba8 colour{200, 40, 10, 255};
    HalfAndHalf(folder, "left", 400, 200, colour);
    HalfAndHalf(folder, "across", 400, 200, colour, true);
    for (const bool across : {false, true}) {
        SCOPED_TRACE(across ? "top and bottom" : "left and right");
        DecodedImage d =
            DecodeImage(folder.assets(), folder.entry(across ? "across" : "left"), 333);
        ASSERT_NE(d.surface, nullptr) << d.error;
        ASSERT_EQ(d.surface->w, 333);
        ASSERT_EQ(d.surface->h, 167);
        EXPECT_EQ(d.sourceWidth, 400);
        // Pixel 166 (row 83) lies half on the file's last coloured pixel, half on its first
        // clear one: half covered, its colour not darkened by the clear one.
        const Rgba8 edge = across ? Pixel(d.surface, 100, 83) : Pixel(d.surface, 166, 80);
        EXPECT_EQ(edge.r, colour.r);
        EXPECT_EQ(edge.g, colour.g);
        EXPECT_EQ(edge.b, colour.b);
        EXPECT_NEAR(edge.a, 128, 1);
        const Rgba8 one = across ? Pixel(d.surface, 100, 5) : Pixel(d.surface, 5, 80);
        const Rgba8 other = across ? Pixel(d.surface, 100, 160) : Pixel(d.surface, 320, 80);
        EXPECT_EQ(std::min(one.a, other.a), 0);
        EXPECT_EQ(one.a == 0 ? other : one, colour);
        SDL_FreeSurface(d.surface);
    }
}

TEST(ImageLoaderTest, AlphaWeightingKeepsTheColourOfAPartlyClearBlock) {
    testsupport::SpriteFolder folder;
    HalfAndHalf(folder, "edge", 2, 2, {250, 100, 0, 255});  // one column coloured, one clear
    DecodedImage d = DecodeImage(folder.assets(), folder.entry("edge"), 1);
    ASSERT_NE(d.surface, nullptr) << d.error;
    ASSERT_EQ(d.surface->w, 1);
    const Rgba8 p = Pixel(d.surface, 0, 0);
    EXPECT_EQ(p.r, 250);
    EXPECT_EQ(p.g, 100);
    EXPECT_NEAR(p.a, 128, 1);
    SDL_FreeSurface(d.surface);
}

TEST(ImageLoaderTest, TheCacheGivesBackTheSameImageUntilTheFileChanges) {
    testsupport::SpriteFolder folder;
    const std::string cache = folder.path() + "/cache";
    folder.Solid("big", {10, 20, 30, 255}, 1000, 600);  // large enough to be kept
    const std::string file = folder.file("big").string();
    DecodedImage first = DecodeImage(folder.assets(), folder.entry("big"), 250, cache);
    ASSERT_NE(first.surface, nullptr) << first.error;
    ASSERT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator{}), 1);
    DecodedImage again = DecodeImage(folder.assets(), folder.entry("big"), 250, cache);
    ASSERT_NE(again.surface, nullptr);
    EXPECT_EQ(again.surface->w, first.surface->w);
    EXPECT_EQ(again.sourceWidth, 1000);
    EXPECT_EQ(Pixel(again.surface, 5, 5), (Rgba8{10, 20, 30, 255}));
    SDL_FreeSurface(first.surface);
    SDL_FreeSurface(again.surface);

    // A new picture under the same name (and a new time): decoded afresh.
    folder.Solid("big", {200, 10, 10, 255}, 1000, 600);
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
    DecodedImage changed = DecodeImage(folder.assets(), folder.entry("big"), 250, cache);
    ASSERT_NE(changed.surface, nullptr);
    EXPECT_EQ(Pixel(changed.surface, 5, 5), (Rgba8{200, 10, 10, 255}));
    SDL_FreeSurface(changed.surface);

    // The new picture took the old one's place; small images are not worth keeping.
    folder.Solid("small", {1, 2, 3, 255}, 64, 64);
    DecodedImage small = DecodeImage(folder.assets(), folder.entry("small"), 32, cache);
    SDL_FreeSurface(small.surface);
    EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator{}), 1);
}

// Every way an image is read gives pixels in the renderer's texture format, so making the
// texture converts nothing; the colours come through unswapped.
TEST(ImageLoaderTest, EveryPathDecodesToTheTextureFormat) {
    testsupport::SpriteFolder folder;
    const std::string cache = folder.path() + "/cache";
    const Rgba8 colour{200, 40, 10, 255};
    folder.Solid("big", colour, 1000, 600);
    struct Case {
        const char* what;
        int longest;
        std::string cacheDir;
    };
    const Case cases[] = {
        {"its own size", 0, ""},
        {"shrunk by blocks", 250, ""},
        {"shrunk by blending", 800, ""},
        {"written to the cache", 500, cache},
        {"read from the cache", 500, cache},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedImage d = DecodeImage(folder.assets(), folder.entry("big"), c.longest, c.cacheDir);
        ASSERT_NE(d.surface, nullptr) << d.error;
        EXPECT_EQ(SDL_GetPixelFormatName(d.surface->format->format),
                  std::string(SDL_GetPixelFormatName(SDL_BYTEORDER == SDL_LIL_ENDIAN
                                                         ? SDL_PIXELFORMAT_ARGB8888
                                                         : SDL_PIXELFORMAT_RGBA32)));
        EXPECT_EQ(Pixel(d.surface, 3, 3), colour);
        EXPECT_TRUE(d.opaque);
        SDL_FreeSurface(d.surface);
    }
}

TEST(ImageLoaderTest, UnreadableFilesSayWhy) {
    testsupport::SpriteFolder folder;
    DecodedImage missing = DecodeImage(folder.assets(), "nothing.png", 10);
    EXPECT_EQ(missing.surface, nullptr);
    EXPECT_FALSE(missing.error.empty());
    std::ofstream(folder.path() + "/text.png") << "not an image";
    DecodedImage text = DecodeImage(folder.assets(), "text.png", 10);
    EXPECT_EQ(text.surface, nullptr);
    EXPECT_EQ(text.error, "not a PNG file");
    // A PNG cut short.
    folder.Solid("cut", {1, 2, 3, 255}, 300, 300);
    fs::resize_file(folder.file("cut"), fs::file_size(folder.file("cut")) / 2);
    DecodedImage cut = DecodeImage(folder.assets(), folder.entry("cut"), 10);
    EXPECT_EQ(cut.surface, nullptr);
    EXPECT_FALSE(cut.error.empty());
}

TEST(ImageBatchTest, DecodesEachAtItsLargestSizeAndHandsEachOverOnce) {
    testsupport::SpriteFolder folder;
    folder.Solid("a", {255, 0, 0, 255}, 200, 200);
    folder.Solid("b", {0, 255, 0, 255}, 100, 50);
    engine::ImageBatch batch(folder.assets());
    batch.Add("a", folder.entry("a"), 20);
    batch.Add("a", folder.entry("a"), 40);  // drawn larger elsewhere: that size
    batch.Add("b", folder.entry("b"), 10);
    batch.Add("none", folder.entry("none"), 10);
    batch.Start();
    EXPECT_EQ(batch.names(), (std::vector<std::string>{"a", "b", "none"}));
    DecodedImage b = batch.Take("b");
    DecodedImage a = batch.Take("a");
    ASSERT_NE(a.surface, nullptr);
    ASSERT_NE(b.surface, nullptr);
    EXPECT_EQ(a.surface->w, 40);
    EXPECT_EQ(b.surface->w, 10);
    EXPECT_EQ(Pixel(b.surface, 1, 1), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(batch.Take("none").surface, nullptr);
    EXPECT_THROW(batch.Take("a"), std::logic_error);
    EXPECT_THROW(batch.Add("c", "x", 1), std::logic_error);
    SDL_FreeSurface(a.surface);
    SDL_FreeSurface(b.surface);
}

// Held back until there is somewhere to put it, a large image decodes straight into that memory
// (a locked texture's), by each of the decoder's paths: blended, block-averaged, and taken from
// the decoded-image cache; a small one goes on as before, and one never released is decoded
// where it is taken.
TEST(ImageBatchTest, AHeldImageDecodesStraightIntoItsTargetOnceReleased) {
    testsupport::SpriteFolder folder;
    const fs::path cache = fs::path(folder.path()) / "cache";
    folder.Solid("big", {200, 40, 10, 255}, 900, 900);
    folder.Solid("small", {0, 255, 0, 255}, 20, 20);
    struct Case {
        const char* what;
        int edge;  // 600: blended rows; 400: 2 x 2 blocks, then a stretch
        std::string cacheDir;
    };
    const Case cases[] = {{"blended", 600, {}},
                          {"blocks", 400, {}},
                          {"cached (written)", 700, cache.string()},
                          {"cached (read back)", 700, cache.string()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::ImageBatch batch(folder.assets(), c.cacheDir);
        batch.Add("big", folder.entry("big"), c.edge);
        batch.Add("small", folder.entry("small"), 20);
        batch.HoldLarge(100 * 100);
        batch.Start();
        DecodedImage small = batch.Take("small");
        ASSERT_NE(small.surface, nullptr);
        for (int i = 0; i < 400 && !batch.Held("big"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(batch.Held("big"));
        EXPECT_FALSE(batch.Ready("big"));
        int w = 0, h = 0;
        ASSERT_TRUE(engine::DecodedSize(folder.assets(), folder.entry("big"), c.edge, w, h));
        EXPECT_EQ(w, c.edge);
        std::vector<Uint32> memory(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        const engine::PixelTarget target{memory.data(), w * 4, w, h};
        ASSERT_TRUE(batch.Release("big", &target));
        EXPECT_FALSE(batch.Release("big", &target)) << "released once";
        DecodedImage big = batch.Take("big");
        ASSERT_NE(big.surface, nullptr) << big.error;
        EXPECT_EQ(big.surface->pixels, memory.data());
        EXPECT_TRUE(big.opaque);
        EXPECT_EQ(Pixel(big.surface, w / 2, h / 2), (Rgba8{200, 40, 10, 255}));
        EXPECT_EQ(Pixel(big.surface, w - 1, h - 1), (Rgba8{200, 40, 10, 255}));
        SDL_FreeSurface(big.surface);  // points at `memory`, which it leaves alone
        SDL_FreeSurface(small.surface);
    }
    engine::ImageBatch never(folder.assets());
    never.Add("big", folder.entry("big"), 300);
    never.HoldLarge(100 * 100);
    never.Start();
    DecodedImage big = never.Take("big");
    ASSERT_NE(big.surface, nullptr);
    EXPECT_EQ(big.surface->w, 300);
    SDL_FreeSurface(big.surface);
}

}  // namespace
