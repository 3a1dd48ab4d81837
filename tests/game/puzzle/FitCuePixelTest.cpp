// The fit cue by lightness: a held piece of every piece colour, drawn off-screen over a place
// where it fits and one where it does not, must differ clearly in lightness, in colour and with
// the picture reduced to grey, so that the cue never rests on hue alone.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/DrawList.h"
#include "game/input/InputManager.h"
#include "game/puzzle/LandingPreview.h"
#include "tests/support/SpriteFolder.h"
#include "tests/support/TouchDriver.h"
#include "tools/assetgen/Png.h"

namespace {

using engine::Rgba8;

constexpr int kWidth = 1080, kHeight = 1920;
// Lightness steps a player tells apart at a glance, well above what antialiasing or the squares
// under a see-through piece move.
constexpr double kLightnessMargin = 8;  // CIE L*, 0..100
constexpr double kLumaMargin = 20;      // grey levels, 0..255

double Linear(std::uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// CIE L* of an sRGB pixel (D65).
double Lightness(Rgba8 p) {
    const double y = 0.2126 * Linear(p.r) + 0.7152 * Linear(p.g) + 0.0722 * Linear(p.b);
    return y > 216.0 / 24389 ? 116 * std::cbrt(y) - 16 : y * 24389.0 / 27;
}

// The grey a picture reduced to luma shows (Rec. 601, as a grey-scale print or screen makes it).
std::uint8_t Luma(Rgba8 p) {
    return static_cast<std::uint8_t>(std::lround(0.299 * p.r + 0.587 * p.g + 0.114 * p.b));
}

struct PixelBox {
    int x0, y0, x1, y1;  // [x0, x1) x [y0, y1), top-left origin
};

struct Reading {
    double lightness = 0;  // mean L*
    double luma = 0;       // mean grey level
};

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

class FitCuePixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.Start();
        h.game().now_Level_Index = 0;  // level 1: a 2 x 2 and a 2 x 1, neither to be turned
        h.game().Now_Game_Start(true);
        h.Millis(2500);
        // The shipped sprites, and beside them a plain body of each colour the art lists for
        // pieces: every colour on a held piece of one size, with no other shape's cut-outs.
        const std::filesystem::path art = std::filesystem::path(PLUGBOARD_ASSETS_DIR) / "sprites";
        for (const auto& e : std::filesystem::directory_iterator(art))
            std::filesystem::create_symlink(e.path(),
                                            sprites.file("x").parent_path() / e.path().filename());
        std::filesystem::create_symlink(std::filesystem::path(PLUGBOARD_ASSETS_DIR) / "fonts",
                                        std::filesystem::path(sprites.path()) / "fonts");
        std::ifstream in((art / "palette.json").string());
        const nlohmann::json palette = nlohmann::json::parse(in);
        for (const auto& [name, html] : palette.at("pieces").items()) {
            const engine::Color c = *engine::Color::TryParseHtmlString(html.get<std::string>());
            sprites.Solid("colour/" + name,
                          {static_cast<std::uint8_t>(std::lround(c.r * 255)),
                           static_cast<std::uint8_t>(std::lround(c.g * 255)),
                           static_cast<std::uint8_t>(std::lround(c.b * 255)), 255});
            colours.push_back("colour/" + name);
        }
        out = std::make_unique<engine::OffscreenRenderer>(kWidth, kHeight, sprites.path());
    }
    Level& level() { return *h.board().NowLevel; }
    Block& piece(std::size_t k) { return *level().answerBlocks.at(k); }

    void Draw() {
        engine::DrawList list;
        engine::BuildDrawList(*h.scene, *engine::Camera::main(), kWidth, kHeight, list);
        out->Draw(list);
    }
    // The pixels of the squares `size` centred at level point `centre`, a few pixels in from
    // the gaps between squares.
    PixelBox SquaresBox(engine::Vector2 centre, engine::Vector2 size) {
        const engine::Vector2 a =
            touch.ScreenOf(touch.WorldOfLevelPoint({centre.x - size.x / 2, centre.y - size.y / 2}));
        const engine::Vector2 b =
            touch.ScreenOf(touch.WorldOfLevelPoint({centre.x + size.x / 2, centre.y + size.y / 2}));
        constexpr int kIn = 4;
        return {static_cast<int>(std::lround(a.x)) + kIn,
                kHeight - static_cast<int>(std::lround(b.y)) + kIn,
                static_cast<int>(std::lround(b.x)) - kIn,
                kHeight - static_cast<int>(std::lround(a.y)) - kIn};
    }
    Reading Read(const PixelBox& box) {
        Reading r;
        long n = 0;
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                const Rgba8 p = out->PixelAt(x, y);
                r.lightness += Lightness(p);
                r.luma += Luma(p);
                ++n;
            }
        }
        r.lightness /= static_cast<double>(n);
        r.luma /= static_cast<double>(n);
        return r;
    }
    // Picks the piece up and holds its centre over level point `centre`, faded to its held
    // look (the fade takes a moment; moving on re-applies the tint and the preview).
    void HoldAt(Block& b, engine::Vector2 centre) {
        const engine::Vector3 to = touch.WorldOfLevelPoint(centre);
        touch.Drag(b, to + engine::Vector3(0.05f, 0, 0), false);
        h.Millis(300);
        touch.MoveTo(touch.ScreenOf(to));
    }
    void LetGo(Block& b) {
        touch.Up(touch.ScreenOf(b.transform().position()));
        h.Millis(400);
    }
    // A place on the board, centred on squares, where the piece lies over something and does
    // not fit: the tint says Wrong and no preview shows.
    engine::Vector2 NoFitPlace(Block& b) {
        const engine::Vector2 fit = level().answerPosition.at(IndexOf(b));
        for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                const engine::Vector2 at{fit.x + static_cast<float>(dx),
                                         fit.y + static_cast<float>(dy)};
                if (std::fabs(at.x) + b.size.x / 2 > 3.5f || std::fabs(at.y) + b.size.y / 2 > 3.5f)
                    continue;
                HoldAt(b, at);
                const bool wrong = h.board().IsUpBlockTile(b) && !h.board().Check_Is_Match(b);
                LetGo(b);
                if (wrong) return at;
            }
        }
        ADD_FAILURE() << "no place on the board where the piece does not fit";
        return fit;
    }
    std::size_t IndexOf(const Block& b) {
        for (std::size_t k = 0; k < level().answerBlocks.size(); ++k) {
            if (level().answerBlocks[k].get() == &b) return k;
        }
        return 0;
    }
    // Writes the board's part of the frame as PNG, in colour or in grey, when shots are asked for.
    void Shoot(const std::string& name, bool grey) {
        const char* dir = std::getenv("PLUGBOARD_SHOTS_DIR");
        if (dir == nullptr) return;
        const PixelBox box = SquaresBox({0, -1.5f}, {8.5f, 11});
        std::vector<std::uint8_t> rgba;
        for (int y = std::max(box.y0, 0); y < std::min(box.y1, kHeight); ++y) {
            for (int x = std::max(box.x0, 0); x < std::min(box.x1, kWidth); ++x) {
                const Rgba8 p = out->PixelAt(x, y);
                const std::uint8_t g = Luma(p);
                rgba.insert(rgba.end(), {grey ? g : p.r, grey ? g : p.g, grey ? g : p.b, 255});
            }
        }
        const int w = std::min(box.x1, kWidth) - std::max(box.x0, 0);
        const int hgt = std::min(box.y1, kHeight) - std::max(box.y0, 0);
        std::vector<std::uint8_t> png;
        ASSERT_TRUE(stbi_write_png_to_func(AppendBytes, &png, w, hgt, 4, rgba.data(), w * 4));
        assetgen::WriteFileBytes(std::string(dir) + "/" + name + (grey ? "-grey" : "") + ".png",
                                 png);
    }

    testsupport::SpriteFolder sprites;
    std::vector<std::string> colours;  // the stand-in sprites, one per piece colour
    testsupport::GameHarness h{PLUGBOARD_ASSETS_DIR, kWidth, kHeight};
    testsupport::TouchDriver touch{h};
    std::unique_ptr<engine::OffscreenRenderer> out;
};

TEST_F(FitCuePixelTest, AHeldPieceOfEveryColourIsClearlyLighterWhereItFitsThanWhereItDoesNot) {
    ASSERT_GE(colours.size(), 13u);
    for (std::size_t k = 0; k < level().answerBlocks.size(); ++k) {
        Block& b = piece(k);
        const engine::Vector2 fit = level().answerPosition[k];
        const engine::Vector2 noFit = NoFitPlace(b);
        const engine::Sprite own = b.bg->sprite;
        // The piece's own art first, then every colour on a plain body of its size.
        std::vector<std::string> looks{own.name};
        looks.insert(looks.end(), colours.begin(), colours.end());
        // Per colour, the reading with the piece where it fits, then where it does not.
        std::vector<Reading> fitting, notFitting, fittingWithoutPreview;
        for (const engine::Vector2 at : {fit, noFit}) {
            HoldAt(b, at);
            LandingPreview* preview = InputManager::Instance()->landingPreview();
            ASSERT_EQ(preview != nullptr && preview->shown(), at == fit) << "at " << at;
            const PixelBox box = SquaresBox(at, b.size);
            for (const std::string& s : looks) {
                b.bg->sprite.name = s;
                Draw();
                (at == fit ? fitting : notFitting).push_back(Read(box));
                if (at == fit) {
                    preview->gameObject().SetActive(false);
                    Draw();
                    fittingWithoutPreview.push_back(Read(box));
                    preview->gameObject().SetActive(true);
                    Draw();
                }
                // Shots for the eye: both pieces in their own art, and a third colour.
                if (s == own.name || s == "colour/1x1") {
                    const std::string name = "held-" + std::string(s == own.name ? "" : "plain-") +
                                             s.substr(s.find('/') + 1) + "-" +
                                             (at == fit ? "fits" : "does-not-fit");
                    Shoot(name, false);
                    Shoot(name, true);
                }
            }
            b.bg->sprite = own;
            LetGo(b);
        }
        for (std::size_t i = 0; i < looks.size(); ++i) {
            SCOPED_TRACE("piece " + std::to_string(k) + " drawn as " + looks[i]);
            const double dl = fitting[i].lightness - notFitting[i].lightness;
            const double dy = fitting[i].luma - notFitting[i].luma;
            const double byPreview = fitting[i].luma - fittingWithoutPreview[i].luma;
            std::printf(
                "piece %zu as %-16s L* %5.1f vs %5.1f (%+5.1f)  grey %5.1f vs %5.1f "
                "(%+5.1f), of which the preview %+5.1f\n",
                k, looks[i].c_str(), fitting[i].lightness, notFitting[i].lightness, dl,
                fitting[i].luma, notFitting[i].luma, dy, byPreview);
            EXPECT_GE(dl, kLightnessMargin);
            EXPECT_GE(dy, kLumaMargin);
            // The margin is the preview's, not the tints' own difference in lightness.
            EXPECT_GE(byPreview, kLumaMargin);
        }
    }
}

}  // namespace
