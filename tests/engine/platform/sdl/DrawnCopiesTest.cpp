// Turned copies: each pixel shows the texel under its centre, drawing a copy through its pieces
// leaves the output as drawing all of it blended would, and one laid out band by band as it is
// drawn shows what it shows laid out whole.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/platform/sdl/DrawnCopies.h"

namespace {

constexpr int kOut = 160;

// A software renderer over its own surface, and a source image with a solid middle, soft edges
// and clear corners (as the characters' and the ring's are), every texel told apart by colour.
class TurnedCopyTest : public ::testing::Test {
protected:
    static constexpr int kSide = 48;

    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kOut, kOut, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
        image_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kSide, kSide);
        ASSERT_NE(image_, nullptr);
        texels_.resize(kSide * kSide);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                // A disc, and a solid bar along two edges so that the image shows to its
                // borders there.
                const double d = std::hypot(x - 23.5, y - 23.5);
                const auto a = static_cast<std::uint32_t>(x < 3 || y < 3 ? 255
                                                          : d < 14       ? 255
                                                          : d < 22       ? 600 - 25 * d
                                                                         : 0);
                texels_[y * kSide + x] = (a << 24) | (static_cast<std::uint32_t>(x * 5) << 16) |
                                         (static_cast<std::uint32_t>(y * 5) << 8) | 0x40u;
            }
        }
        SDL_UpdateTexture(image_, nullptr, texels_.data(), kSide * 4);
        copies_ = std::make_unique<engine::DrawnCopies>(renderer_);
    }
    void TearDown() override {
        copies_.reset();
        if (image_ != nullptr) SDL_DestroyTexture(image_);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (surface_ != nullptr) SDL_FreeSurface(surface_);
    }

    // The image's top-left corner at `corner`, turned by `degrees` and scaled by `scale`.
    struct Placing {
        engine::Vector2 corner, across, down;
        engine::PixelRect area;
    };
    static Placing Turned(double degrees, float scale) {
        const double a = degrees * 3.14159265358979 / 180;
        const auto c = static_cast<float>(std::cos(a) * kSide * scale);
        const auto s = static_cast<float>(std::sin(a) * kSide * scale);
        const engine::Vector2 across{c, s}, down{-s, c};
        const engine::Vector2 corner = engine::Vector2{80.3f, 79.6f} - (across + down) * 0.5f;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const engine::Vector2 p :
             {corner, corner + across, corner + down, corner + across + down}) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        return {corner,
                across,
                down,
                {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                 static_cast<int>(std::ceil(x1)), static_cast<int>(std::ceil(y1))}};
    }

    std::vector<std::uint32_t> Output() {
        SDL_RenderFlush(renderer_);
        std::vector<std::uint32_t> px(kOut * kOut);
        for (int y = 0; y < kOut; ++y)
            std::memcpy(&px[y * kOut],
                        static_cast<std::uint8_t*>(surface_->pixels) + y * surface_->pitch,
                        kOut * 4);
        return px;
    }
    // A patterned backdrop, so that a blend and a copy differ wherever alpha is partial.
    void Backdrop() {
        for (int y = 0; y < kOut; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(
                static_cast<std::uint8_t*>(surface_->pixels) + y * surface_->pitch);
            for (int x = 0; x < kOut; ++x)
                row[x] = 0xFF000000u | ((x * 7 + y * 3) & 0xFF) << 16 | ((x ^ y) & 0xFF);
        }
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* image_ = nullptr;
    std::vector<std::uint32_t> texels_;
    std::unique_ptr<engine::DrawnCopies> copies_;
};

TEST_F(TurnedCopyTest, EachPixelShowsTheTexelUnderItsCentreAndItsPiecesDrawAsTheWholeCopy) {
    struct Case {
        double degrees;
        float scale;
        std::uint32_t rgba;
    };
    // Angles of every quadrant and an upright one, larger and smaller than the image, tinted
    // and not; one after another through the same placement, which keeps its texture while the
    // copy fits in it and makes a larger one when not.
    const Case cases[] = {{0, 1.0f, 0xFFFFFFFFu},   {7.5, 1.3f, 0xFFFFFFFFu},
                          {33, 0.8f, 0xF0B95580u},  {95, 2.1f, 0xFFFFFFFFu},
                          {181, 1.0f, 0x80FF40FFu}, {268.2, 1.6f, 0xFFFFFFC0u},
                          {-12, 0.6f, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.degrees << " degrees, scale " << c.scale);
        const Placing p = Turned(c.degrees, c.scale);
        const engine::DrawnCopies::Laid* laid =
            copies_->Placed({"disc", 1, 0, 0, {}, c.rgba}, image_, kSide, kSide, p.corner, p.across,
                            p.down, p.area);
        ASSERT_NE(laid, nullptr);
        const int w = p.area.x1 - p.area.x0, h = p.area.y1 - p.area.y0;

        // Its pixels, read back by drawing the copy whole without blending onto a clear output.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetTextureBlendMode(laid->texture, SDL_BLENDMODE_NONE);
        const SDL_Rect all{0, 0, w, h}, at{p.area.x0, p.area.y0, w, h};
        SDL_RenderCopy(renderer_, laid->texture, &all, &at);
        SDL_SetTextureBlendMode(laid->texture, SDL_BLENDMODE_BLEND);
        const std::vector<std::uint32_t> copy = Output();
        const double det = p.across.x * p.down.y - p.across.y * p.down.x;
        int inside = 0, nearEdge = 0;
        for (int y = p.area.y0; y < p.area.y1; ++y) {
            for (int x = p.area.x0; x < p.area.x1; ++x) {
                // The pixel's centre in the image, in texels, worked out afresh in doubles.
                const double qx = x + 0.5 - p.corner.x, qy = y + 0.5 - p.corner.y;
                const double u = (qx * p.down.y - qy * p.down.x) / det * kSide;
                const double v = (qy * p.across.x - qx * p.across.y) / det * kSide;
                const std::uint32_t got = copy[y * kOut + x];
                // Within a hundredth of a texel's edge either texel is right.
                auto near = [](double t) { return std::fabs(t - std::round(t)) < 0.01; };
                if (near(u) || near(v)) {
                    ++nearEdge;
                    continue;
                }
                if (u < 0 || u >= kSide || v < 0 || v >= kSide) {
                    EXPECT_EQ(got >> 24, 0u) << "outside the image at " << x << "," << y;
                    continue;
                }
                ++inside;
                std::uint32_t want = texels_[static_cast<int>(v) * kSide + static_cast<int>(u)];
                if (c.rgba != 0xFFFFFFFFu) {
                    auto ch = [&](int shift, std::uint32_t t) {
                        return (((want >> shift) & 0xFF) * t / 255) << shift;
                    };
                    want = ch(24, c.rgba & 0xFF) | ch(16, c.rgba >> 24) |
                           ch(8, (c.rgba >> 16) & 0xFF) | ch(0, (c.rgba >> 8) & 0xFF);
                }
                // A clear pixel's colour never shows.
                if ((want >> 24) == 0) {
                    EXPECT_EQ(got >> 24, 0u) << x << "," << y;
                } else {
                    ASSERT_EQ(got, want) << "at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(inside, static_cast<int>(kSide * kSide * c.scale * c.scale * 0.9));
        EXPECT_LT(nearEdge, w * h / 10);

        // Through its pieces (clear ones skipped, solid ones copied) against the whole copy
        // blended, over a backdrop where the two would differ.
        Backdrop();
        SDL_RenderCopy(renderer_, laid->texture, &all, &at);
        const std::vector<std::uint32_t> whole = Output();
        Backdrop();
        copies_->Show(*laid, p.area.x0, p.area.y0);
        EXPECT_EQ(Output(), whole);
        copies_->EndFrame();
    }
}

// Laid out a band at a time through one small texture, a placement shows the same pixels as laid
// out whole, over all of the output or cut to a clip (the kept picture drawing an area again).
TEST_F(TurnedCopyTest, APlacementLaidOutBandByBandShowsAsLaidOutWhole) {
    engine::DrawnCopies banded(renderer_);
    banded.SetBandedFrom(0);
    struct Case {
        double degrees;
        float scale;
        std::uint32_t rgba;
    };
    const Case cases[] = {{7.5, 1.3f, 0xFFFFFFFFu},
                          {33, 2.2f, 0xF0B95580u},
                          {95, 2.1f, 0xFFFFFFFFu},
                          {268.2, 1.6f, 0xFFFFFFC0u}};
    const SDL_Rect clips[] = {{0, 0, kOut, kOut}, {30, 50, 70, 37}, {101, 0, 20, kOut}};
    for (const Case& c : cases) {
        const Placing p = Turned(c.degrees, c.scale);
        const engine::DrawnCopies::Key key{"disc", 1, 0, 0, {}, c.rgba};
        const engine::DrawnCopies::Laid* whole =
            copies_->Placed(key, image_, kSide, kSide, p.corner, p.across, p.down, p.area);
        const engine::DrawnCopies::Laid* bands =
            banded.Placed(key, image_, kSide, kSide, p.corner, p.across, p.down, p.area);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(bands, nullptr);
        ASSERT_NE(whole->texture, nullptr);
        EXPECT_EQ(bands->texture, nullptr);  // nothing held between draws
        for (const SDL_Rect& clip : clips) {
            SCOPED_TRACE(::testing::Message() << c.degrees << " degrees, scale " << c.scale
                                              << ", clip at " << clip.x << "," << clip.y);
            SDL_RenderSetClipRect(renderer_, &clip);
            Backdrop();
            copies_->Show(*whole, p.area.x0, p.area.y0);
            const std::vector<std::uint32_t> want = Output();
            Backdrop();
            const std::size_t before = banded.laidOut();
            banded.Show(*bands, p.area.x0, p.area.y0);
            EXPECT_EQ(Output(), want);
            // Only the bands the clip lets show are laid out.
            const int w = p.area.x1 - p.area.x0, h = p.area.y1 - p.area.y0;
            if (clip.h < h / 2) {
                EXPECT_LT(banded.laidOut() - before, static_cast<std::size_t>(w) * h);
            }
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
        copies_->EndFrame();
        banded.EndFrame();
    }
}

}  // namespace
