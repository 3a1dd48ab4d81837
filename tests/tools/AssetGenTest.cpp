// Checks the generated sprites and sounds where a fault would show in the game.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/anim/SkeletonData.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/Png.h"
#include "tools/assetgen/Skeletons.h"
#include "tools/assetgen/Sounds.h"
#include "tools/assetgen/Sprites.h"
#include "tools/assetgen/Synth.h"

namespace {

namespace fs = std::filesystem;
using namespace assetgen;

// Owns an empty folder under the system temp directory for the lifetime of one test. The process
// id in the path keeps test processes running at the same time apart; within one process each name
// must differ, as "sprites-a" and "sprites-b" do below.
class TempDir {
public:
    explicit TempDir(const std::string& name)
        : path_(fs::temp_directory_path() /
                ("plugboard-assetgen-" + name + "-" + std::to_string(::getpid()))) {
        // An earlier process with the same id may have left files here, so the folder is emptied
        // before it is made.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Reads in binary, so comparisons are byte for byte. A file that cannot be opened gives an empty
// string, which then fails any comparison with real content.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the parent folder first, which "sounds/sounds.json" needs in an empty temp folder. The
// stream is a temporary, so the file is flushed and closed when the statement ends and can be read
// straight after.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct PieceCase {
    const char* label;
    int columns;
    int rows;
    // Cell indices, column + row * columns, with row 0 at the bottom. In the 2 x 2 "L", index 3 is
    // column 1 of row 1: the top right cell.
    std::vector<int> hidden;
};

class PieceSpriteTest : public ::testing::TestWithParam<PieceCase> {};

// Hidden cells count rows from the bottom; the image counts rows from the top.
TEST_P(PieceSpriteTest, HiddenCellsAreClearAndVisibleCellsAreOneSolidTile) {
    const PieceCase& c = GetParam();
    const scene::PieceTemplateData piece{c.label, c.columns, c.rows, "piece/x", {}, c.hidden};
    const Image img = RenderPiece(piece, Hex("#88ccee"));
    ASSERT_EQ(img.Width(), c.columns * kCellPixels);
    ASSERT_EQ(img.Height(), c.rows * kCellPixels);
    auto hidden = [&](int col, int row) {
        return std::find(c.hidden.begin(), c.hidden.end(), col + row * c.columns) != c.hidden.end();
    };
    for (int row = 0; row < c.rows; ++row) {
        for (int col = 0; col < c.columns; ++col) {
            const int cx = col * kCellPixels + kCellPixels / 2;
            // Turns the bottom-up row into a top-down pixel row. With two rows, row 0 gives (2 - 1
            // - 0) * kCellPixels plus half a cell, the middle of the image's lower half.
            const int cy = (c.rows - 1 - row) * kCellPixels + kCellPixels / 2;
            if (hidden(col, row)) {
                // Probes a grid of 11 x 11 points up to 40 pixels either side of the cell's
                // centre, so a stray mark beside the centre is found as well.
                for (int dy = -40; dy <= 40; dy += 8) {
                    for (int dx = -40; dx <= 40; dx += 8) {
                        EXPECT_EQ(img.At(cx + dx, cy + dy).a, 0.0f)
                            << "cell " << col << "," << row << " offset " << dx << "," << dy;
                    }
                }
            } else {
                EXPECT_GE(img.At(cx, cy).a, 0.999f) << "cell " << col << "," << row;
                // Neighbours merge: the seam to the right is covered, not a gap.
                if (col + 1 < c.columns && !hidden(col + 1, row)) {
                    // Half a cell right of the centre is the border with the next column, where
                    // two tiles drawn apart would leave a see-through line.
                    EXPECT_GE(img.At(cx + kCellPixels / 2, cy).a, 0.999f)
                        << "seam right of " << col << "," << row;
                }
            }
        }
    }
}

// The hidden lists carve each shape from its box: "S" drops 2 (bottom right) and 3 (top left),
// "plus" drops the four corners, and "bar" hides nothing. The labels become test name suffixes, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, PieceSpriteTest,
                         ::testing::Values(PieceCase{"L", 2, 2, {3}}, PieceCase{"S", 3, 2, {2, 3}},
                                           PieceCase{"Z", 3, 2, {0, 5}},
                                           PieceCase{"plus", 3, 3, {0, 2, 6, 8}},
                                           PieceCase{"bar", 4, 1, {}}),
                         [](const auto& info) { return std::string(info.param.label); });

// Alpha-weighted centre and spread of a connector sprite.
struct Moments {
    // The centre is in pixels and the spreads are variances in square pixels. The mirror value is
    // the cover that differs from the left-right reflection, over the total cover: 0 for a
    // symmetric sprite, 2 for one that lies wholly in one half.
    double cx = 0, cy = 0, xx = 0, yy = 0, mirror = 0;
    double taper = 0;  // width near the bottom over width near the top
};

// Works in two passes, because the spread is taken about a centre that is known only after the
// first. The image must have some visible pixels, since the total cover is a divisor.
Moments Measure(const Image& img) {
    Moments m;
    double total = 0;
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            const double a = img.At(x, y).a;
            total += a;
            m.cx += a * x;
            m.cy += a * y;
            m.mirror += std::abs(a - img.At(img.Width() - 1 - x, y).a);
        }
    }
    m.cx /= total;
    m.cy /= total;
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            const double a = img.At(x, y).a;
            m.xx += a * (x - m.cx) * (x - m.cx) / total;
            m.yy += a * (y - m.cy) * (y - m.cy) / total;
        }
    }
    m.mirror /= total;
    // Opaque widths a fifth of the way in from the top and from the bottom.
    int top = img.Height(), bottom = -1;
    // Counts the pixels of a row that are more than half covered, so soft edges do not widen the
    // outline.
    auto width = [&](int y) {
        int w = 0;
        for (int x = 0; x < img.Width(); ++x)
            w += img.At(x, y).a > 0.5f;
        return w;
    };
    // Finds the first and last rows with an opaque pixel, so the taper is measured on the shape
    // itself and not on the clear margin around it.
    for (int y = 0; y < img.Height(); ++y) {
        if (width(y) > 0) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // With opaque rows 10 to 110 the inset is 20, so row 90 is compared with row 30. Staying off
    // the very ends avoids rows where rounding leaves only a few pixels.
    const int inset = (bottom - top) / 5;
    // Below 1 the shape narrows downwards, and near 1 both ends are equally wide. The cast keeps
    // the division from dropping the fraction.
    m.taper = static_cast<double>(width(bottom - inset)) / width(top + inset);
    return m;
}

// Unturned connectors face down: the outline alone must tell the kind and the
// facing.
TEST(ConnectorSprites, OutlineShowsAxisAndFacing) {
    for (bool plug : {false, true}) {
        SCOPED_TRACE(plug ? "plug" : "slot");
        auto render = [plug](Connector k) { return plug ? RenderPlug(k) : RenderSlot(k); };
        const Moments dbl = Measure(render(Connector::Double));
        const Moments tri = Measure(render(Connector::Triple));
        const Moments crs = Measure(render(Connector::Cross));
        for (const Moments& m : {dbl, tri, crs}) {
            // The column indices 0 to 127 average 63.5, the middle of a sprite 128 pixels wide.
            EXPECT_NEAR(m.cx, 63.5, 0.5);
            EXPECT_LT(m.mirror, 0.02) << "left and right halves differ";
        }
        // These are variances, so a factor of 1.5 means a spread about 1.22 times as large down as
        // across.
        EXPECT_GT(dbl.yy, 1.5 * dbl.xx) << "a double runs along the vertical axis";
        EXPECT_NEAR(crs.yy / crs.xx, 1.0, 0.12) << "a cross is as tall as it is wide";
        EXPECT_NEAR(crs.taper, 1.0, 0.1);
        EXPECT_NEAR(dbl.taper, 1.0, 0.1);
        // Only the triple must differ between its two ends; the cross and the double above must
        // come out near 1, so the taper tells the triple apart.
        EXPECT_LT(tri.taper, 0.85) << "a triple narrows to a point on its down side";
    }
}

TEST(AssetGeneration, SpritesAreCompleteAndIdenticalRunToRun) {
    TempDir a("sprites-a");
    TempDir b("sprites-b");
    // The T hides cells 3 and 5, the two ends of its upper row, which leaves a full lower row with
    // a stem above its middle.
    const std::string pieces = R"({"pieces": [
        {"name": "2x1", "size": [2, 1], "sprite": "piece/2x1", "plug": [0, 0]},
        {"name": "3x2_T", "size": [3, 2], "sprite": "piece/3x2_T", "plug": [0, 0], "hidden": [3, 5]}]})";
    std::ostringstream log;
    // Both folders get the same list and a full run of their own, so whatever varies between runs,
    // such as unseeded randomness, shows up as differing bytes.
    for (const TempDir* dir : {&a, &b}) {
        WriteText(dir->Path() / "pieces.json", pieces);
        GenerateSprites(dir->Path().string(), log);
    }
    const fs::path spritesA = a.Path() / "sprites";
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(spritesA)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), spritesA);
        names.push_back(rel.string());
        // A sprite missing from the second folder reads as empty and fails here too.
        EXPECT_EQ(ReadAll(entry.path()), ReadAll(b.Path() / "sprites" / rel)) << rel;
    }
    // A sample from each group of sprites, not the full list: further files pass, but renaming or
    // dropping one of these fails.
    for (const char* expected :
         {"background.png",        "cell/board.png",       "cell/empty.png",  "board/wall.png",
          "board/slot/triple.png", "board/plug/cross.png", "slot/double.png", "plug/triple.png",
          "piece/2x1.png",         "piece/3x2_T.png",      "cable/base.png",  "cable/head.png",
          "fx/spark.png",          "fx/finish.png",        "ui/pointer.png",  "character/0.png",
          "character/4.png",       "splash/board.png",     "ui/panel.png",    "ui/button.png",
          "ui/icon_settings.png",  "ui/switch_on.png",     "ui/title.png",    "ui/toast.png",
          "level/current.png",     "level/light.png",      "digit/0.png",     "digit/9.png",
          "palette.json"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }
    const auto palette = nlohmann::json::parse(ReadAll(spritesA / "palette.json"));
    // Passes only when the entry exists, is a string and is a colour that Hex accepts; a failure
    // in any of the three throws.
    EXPECT_NO_THROW(Hex(palette.at("cable").get<std::string>()));
    EXPECT_NO_THROW(Hex(palette.at("background").get<std::string>()));
    ASSERT_EQ(palette.at("pieces").size(), 2u);
    // Two pieces in one list must get different colours.
    EXPECT_NE(palette["pieces"]["2x1"], palette["pieces"]["3x2_T"]);
}

// The committed skeletons are the tool's output, the game reads them, and every sprite they draw
// is one the tool makes.
TEST(AssetGeneration, ShippedSkeletonsAreTheToolsOutputAndDrawItsSprites) {
    const fs::path assets(PLUGBOARD_ASSETS_DIR);
    const auto files = SkeletonFiles();
    // Adding or removing a skeleton means changing this count.
    ASSERT_EQ(files.size(), 7u);
    for (const auto& [name, text] : files) {
        const fs::path path = assets / "skeletons" / (name + ".json");
        // Compared as text, so a hand edit of a shipped file fails even if it changes only the
        // spacing.
        EXPECT_EQ(ReadAll(path), text) << path << " differs from what the tool writes";
        const engine::SkeletonData data = engine::ParseSkeletonData(text, path.string());
        EXPECT_EQ(data.name, name);
        for (const engine::AttachmentData& a : data.attachments) {
            // Looks for the sprite among the shipped files, so a skeleton that names a new sprite
            // needs that sprite's PNG in the assets as well.
            EXPECT_TRUE(fs::exists(assets / "sprites" / (a.sprite.name + ".png")))
                << name << " draws " << a.sprite.name;
        }
    }
}

// The screens' sprites in the repository are what the tool draws now.
TEST(UiSprites, ShippedFilesAreTheToolsOutput) {
    const fs::path sprites = fs::path(PLUGBOARD_ASSETS_DIR) / "sprites";
    for (const auto& [name, render] : UiSprites()) {
        // The encoded bytes are compared, not the pixels, so a change to the PNG encoder also
        // calls for regenerating the shipped files.
        const std::vector<std::uint8_t> bytes = EncodePng(render());
        EXPECT_EQ(ReadAll(sprites / (name + ".png")), std::string(bytes.begin(), bytes.end()))
            << name << " differs from what the tool draws: regenerate";
    }
}

// The backdrop is drawn at the 1080 x 1920 screen and shipped at half that. Halving averages by
// alpha: a block with one opaque pixel keeps that pixel's colour at a quarter of its cover.
TEST(AssetGeneration, TheBackdropShipsAtHalfItsDrawnSizeAsTheToolMakesIt) {
    // Two fills set up the two cases: an orange pixel alone in the left 2 x 2 block, and a solid
    // blue last column.
    Image block(3, 2);  // odd: the last column halves on its own
    block.Fill([](Vec2 p) { return p.x < 1 && p.y < 1 ? -1.0f : 1.0f; },
               Color{1.0f, 0.5f, 0.0f, 1.0f}, 0.001f);
    block.Fill([](Vec2 p) { return p.x > 2 ? -1.0f : 1.0f; }, Color{0.0f, 0.0f, 1.0f, 1.0f},
               0.001f);
    const Image half = block.Halved();
    ASSERT_EQ(half.Width(), 2);
    ASSERT_EQ(half.Height(), 1);
    // One opaque pixel of four gives alpha 1 / 4 = 0.25. The colour is weighted by alpha, so red
    // stays 1.0; a plain average with three clear black pixels would give 0.25 and darken every
    // soft edge.
    const Color c = half.At(0, 0);
    EXPECT_NEAR(c.r, 1.0f, 1e-4);
    EXPECT_NEAR(c.g, 0.5f, 1e-4);
    EXPECT_NEAR(c.a, 0.25f, 1e-4);
    EXPECT_NEAR(half.At(1, 0).b, 1.0f, 1e-4);
    // The last column has no partner. Its two opaque pixels are averaged alone and stay at alpha
    // 1; counting the absent column as clear would give 0.5.
    EXPECT_NEAR(half.At(1, 0).a, 1.0f, 1e-4);

    const Image backdrop = RenderBackground();
    EXPECT_EQ(backdrop.Width(), 540);
    EXPECT_EQ(backdrop.Height(), 960);
    const std::vector<std::uint8_t> bytes = EncodePng(backdrop);
    EXPECT_EQ(ReadAll(fs::path(PLUGBOARD_ASSETS_DIR) / "sprites" / "background.png"),
              std::string(bytes.begin(), bytes.end()))
        << "the shipped background differs from what the tool draws: regenerate";
}

struct SliceCase {
    const char* name;
    int width, height;
    // What the borders leave is the part that stretches: the panel keeps 192 - 64 - 64 = 64 pixels
    // each way, and the button 80 across but only 8 down.
    int left, top, right, bottom;  // the borders the README states
};

// Stretching a nine-slice repeats its middle column and middle row: every column between the
// left and right borders must match, and every row between the top and bottom borders, or a
// stretched card shows a seam or a bent corner.
TEST(UiSprites, NineSliceMiddlesStretchCleanly) {
    const auto sprites = UiSprites();
    for (const SliceCase c : {SliceCase{"ui/panel", 192, 192, 64, 64, 64, 64},
                              SliceCase{"ui/button", 192, 120, 56, 56, 56, 56},
                              SliceCase{"ui/toast", 192, 96, 44, 44, 44, 44}}) {
        const auto it = std::find_if(sprites.begin(), sprites.end(),
                                     [&](const auto& s) { return s.first == c.name; });
        ASSERT_NE(it, sprites.end()) << c.name;
        const Image img = it->second();
        ASSERT_EQ(img.Width(), c.width) << c.name;
        ASSERT_EQ(img.Height(), c.height) << c.name;
        // The largest channel difference, with colours multiplied by alpha first, so two fully
        // clear pixels count as equal whatever colour they store.
        auto differ = [](Color a, Color b) {
            return std::max({std::abs(a.r * a.a - b.r * b.a), std::abs(a.g * a.a - b.g * b.a),
                             std::abs(a.b * a.a - b.b * b.a), std::abs(a.a - b.a)});
        };
        float acrossColumns = 0;
        float acrossRows = 0;
        // Goes over the full height, because the top and bottom borders stretch sideways too. Each
        // middle column is held against the first one, so a slow gradient adds up and is caught,
        // which comparing neighbours would miss.
        for (int y = 0; y < c.height; ++y) {
            for (int x = c.left; x < c.width - c.right; ++x)
                acrossColumns = std::max(acrossColumns, differ(img.At(x, y), img.At(c.left, y)));
        }
        for (int x = 0; x < c.width; ++x) {
            for (int y = c.top; y < c.height - c.bottom; ++y)
                acrossRows = std::max(acrossRows, differ(img.At(x, y), img.At(x, c.top)));
        }
        // Allows a little over one step of an 8-bit channel, enough for rounding but not for a
        // visible seam.
        EXPECT_LT(acrossColumns, 1.5f / 255) << c.name;
        EXPECT_LT(acrossRows, 1.5f / 255) << c.name;
    }
}

// The tool reads its lists as the game does and refuses, besides, the names it would write
// outside its folder and sounds it cannot make; each message names the file and the entry.
TEST(AssetGeneration, BadPiecesAndSoundsNameTheFileAndTheEntry) {
    TempDir dir("bad-lists");
    // Valid fields shared by several cases, so that each case is wrong in one place and the
    // message can only be about that.
    const std::string piece = R"("name": "a", "sprite": "piece/a", "plug": [0, 0])";
    const std::string sound = R"("use": "Drag", "clip": "drag.wav")";
    struct Case {
        const char* file;
        std::string text;
        const char* says;
    };
    // The values sit just outside what is allowed where that can be shown: a 2 x 1 piece has cells
    // 0 and 1, so hidden cell 2 is the first bad one, and a size or length of 0 is refused.
    const Case cases[] = {
        {"pieces.json", R"({"pieces": [{)" + piece + R"(, "size": [2, 1], "hidden": [2]}]})",
         "pieces.json: piece template 0: \"hidden\" cell 2 is not a cell"},
        {"pieces.json", R"({"pieces": [{)" + piece + R"(, "size": [0, 1]}]})",
         "pieces.json: piece template 0: \"size\""},
        {"pieces.json",
         R"({"pieces": [{"name": "a", "size": [1, 1], "sprite": "../a", "plug": [0, 0]}]})",
         "pieces.json: piece template 0: \"sprite\" must be a relative sprite name"},
        {"pieces.json", R"({"pieces": [{"size": [1, 1], "sprite": "piece/a", "plug": [0, 0]}]})",
         "pieces.json: piece template 0: has no \"name\""},
        {"sounds/sounds.json",
         R"({"sounds": [{"use": "Drag", "clip": "../drag.wav", "length": 1}]})",
         "sounds.json: sound 0: \"clip\" must be a file name"},
        {"sounds/sounds.json", R"({"sounds": [{)" + sound + R"(, "length": 0}]})",
         "sounds.json: sound 0: \"length\" must be a number of seconds"},
        {"sounds/sounds.json", R"({"sounds": [{)" + sound + R"(, "length": 301}]})",
         "sounds.json: sound 0: \"length\" must be a number of seconds"},
        {"sounds/sounds.json", R"({"sounds": [{)" + sound + "}]}",
         "sounds.json: sound 0: has no \"length\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the list of the case before, so the reader can find only the one under test.
        fs::remove_all(dir.Path());
        WriteText(dir.Path() / c.file, c.text);
        const std::string folder = dir.Path().string();
        try {
            if (std::string(c.file) == "pieces.json") {
                ReadPieces(folder);
            } else {
                ReadSounds(folder);
            }
            // Reached only when the reader did not throw. An exception of another kind passes the
            // catch below and fails the test through the framework.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // Looks for a part of the message, because the text around it may hold the temp
            // folder's path, which changes with the process id.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

std::vector<scene::SoundRecordData> ShippedRecords() {
    return ReadSounds(PLUGBOARD_ASSETS_DIR);
}

// Works in int, since the magnitude of -32768 does not fit in 16 bits. No samples give 0.
int Peak(const std::vector<std::int16_t>& pcm) {
    int peak = 0;
    for (std::int16_t s : pcm)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// Every shipped one-shot: the right length, audible, never clipped, and starting and ending at
// silence so it cannot click.
TEST(SoundSynthesis, EveryShippedEffectFitsItsLengthWithoutClipping) {
    const auto records = ShippedRecords();
    ASSERT_FALSE(records.empty());
    for (const scene::SoundRecordData& r : records) {
        // The looping tune has other rules for its ends and is covered by the tests below.
        if (r.loop) continue;
        SCOPED_TRACE(r.use);
        const std::vector<std::int16_t> pcm = ToPcm16(SynthesizeRecord(r));
        // The length is rounded to the nearest whole sample: 0.25 seconds at 44100 a second is
        // 11025.
        EXPECT_EQ(pcm.size(), static_cast<size_t>(std::lround(r.length * kSampleRate)));
        // ToPcm16 limits samples to 32767, so a peak under 31000 shows that the limit was never
        // reached and no wave top was cut flat.
        EXPECT_LT(Peak(pcm), 31000);
        EXPECT_GT(Peak(pcm), 8000);
        EXPECT_EQ(pcm.front(), 0);
        EXPECT_LE(std::abs(pcm.back()), 1);
    }
}

// The shipped background tune, played on repeat, has no seam anywhere on the circle: a cut
// note tail or reverb would show as a kink far sharper than the music's own.
TEST(SoundSynthesis, TuneLoopsWithoutASeam) {
    const auto records = ShippedRecords();
    const auto tune =
        std::find_if(records.begin(), records.end(), [](const auto& r) { return r.loop; });
    ASSERT_NE(tune, records.end());
    ASSERT_GE(tune->length, kMinimumTuneSeconds);
    const std::vector<std::int16_t> s = ToPcm16(SynthesizeRecord(*tune));
    const size_t n = s.size();
    ASSERT_EQ(n, static_cast<size_t>(std::lround(tune->length * kSampleRate)));
    const int peak = Peak(s);
    EXPECT_LT(peak, 31000);
    EXPECT_GT(peak, 8000);
    std::vector<int> bends(n);
    for (size_t i = 0; i < n; ++i) {
        // The second difference, which measures how sharply the wave turns at sample i + 1: 0,
        // 100, 200 gives 0, while 0, 100, 0 gives 200. The indices wrap, so the join is measured
        // like any other place.
        bends[i] = std::abs(s[(i + 2) % n] - 2 * s[(i + 1) % n] + s[i]);
    }
    const int sharpest = *std::max_element(bends.begin(), bends.end());
    // Uses samples n - 2, n - 1 and 0, so it is the turn at the last sample before the repeat. It
    // must be read here, because nth_element below reorders the bends.
    const int joinBend = bends[n - 2];
    const int joinStep = std::abs(s[0] - s[n - 1]);
    // The bend that 99.9 percent of the others do not exceed. It serves as the music's own measure
    // of sharpness, so the limits follow the tune and need no fixed number.
    const auto rare = bends.begin() + static_cast<long>(n * 999 / 1000);
    std::nth_element(bends.begin(), rare, bends.end());
    // Two and a half times the rare bend, in whole numbers: 200 would allow 500.
    EXPECT_LE(sharpest, *rare * 5 / 2);
    EXPECT_LE(joinBend, *rare);
    // With a peak of 20000, the step from the last sample to the first may be at most 1000.
    EXPECT_LE(joinStep, peak / 20);
    EXPECT_LT(std::abs(static_cast<int>(s[0])), peak / 50) << "the first play starts near silence";
    EXPECT_THROW(SynthesizeTune(kMinimumTuneSeconds - 1), std::invalid_argument);
}

// The shipped music is the tool's IMA ADPCM of the tune, about a quarter of the PCM's size. Read
// back as the game reads it, it stays close to the PCM render, starts on the PCM's own first
// sample and joins its end as smoothly as the music joins any two samples.
TEST(SoundSynthesis, ShippedTuneIsAdpcmCloseToItsPcmWithoutASeam) {
    const auto records = ShippedRecords();
    const auto tune =
        std::find_if(records.begin(), records.end(), [](const auto& r) { return r.loop; });
    ASSERT_NE(tune, records.end());
    const std::vector<std::int16_t> pcm = ToPcm16(SynthesizeRecord(*tune));
    const std::vector<std::uint8_t> file = EncodeRecord(*tune);
    std::ifstream in(std::string(PLUGBOARD_ASSETS_DIR) + "/sounds/" + tune->clip, std::ios::binary);
    const std::vector<std::uint8_t> shipped{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(shipped == file) << "regenerate the sounds with the asset tool";
    // Bytes against samples: 300000 samples are 600000 bytes of PCM and the limit is 200000, a
    // third. At four bits a sample the ADPCM takes about 150000 plus its block headers.
    EXPECT_LT(file.size(), pcm.size() * 2 / 3);

    SDL_AudioSpec wavFormat;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    // The 1 makes SDL close the stream itself. The decoded samples are in a buffer that SDL
    // allocates, so they are copied out before SDL_FreeWAV releases it.
    ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1,
                             &wavFormat, &data, &bytes),
              nullptr)
        << SDL_GetError();
    std::vector<std::int16_t> heard(bytes / 2);
    std::memcpy(heard.data(), data, heard.size() * 2);
    SDL_FreeWAV(data);
    EXPECT_EQ(wavFormat.format, AUDIO_S16SYS);
    EXPECT_EQ(wavFormat.channels, 1);
    EXPECT_EQ(wavFormat.freq, kSampleRate);
    // Must stop the test on a mismatch, as the loops below index both vectors by the same count.
    // It also shows that decoding adds no padding, which would be heard as a gap at each repeat.
    ASSERT_EQ(heard.size(), pcm.size());

    const std::size_t n = pcm.size();
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < n; ++i) {
        signal += static_cast<double>(pcm[i]) * pcm[i];
        // The cast comes before the multiplication, because the square of a large difference
        // between two 16-bit samples can overflow an int.
        noise += static_cast<double>(heard[i] - pcm[i]) * (heard[i] - pcm[i]);
    }
    const double snr = 10 * std::log10(signal / noise);
    // 40 dB means the error holds at most a ten-thousandth of the signal's energy, about a
    // hundredth of its amplitude.
    EXPECT_GT(snr, 40) << "dB";  // 46.9 as shipped
    // An IMA ADPCM block stores its first sample uncompressed in its header, so this one must
    // match exactly.
    EXPECT_EQ(heard[0], pcm[0]);
    std::vector<int> bends(n);
    for (std::size_t i = 0; i < n; ++i)
        bends[i] = std::abs(heard[(i + 2) % n] - 2 * heard[(i + 1) % n] + heard[i]);
    // The two bends whose middle is the last sample and the first sample, the ones that span the
    // join. They are taken before nth_element reorders the vector.
    const int joinBends = std::max(bends[n - 2], bends[n - 1]);
    const auto rare = bends.begin() + static_cast<long>(n * 999 / 1000);
    std::nth_element(bends.begin(), rare, bends.end());
    EXPECT_LE(joinBends, *rare) << "a click at the loop point";
}

// A looping track wraps what runs past its end into its start, sample for sample.
TEST(SoundSynthesis, LoopingTrackWrapsTailsIntoTheHead) {
    const Voice voice = [] {
        Voice v;
        v.decay = 0.01;
        return v;
    }();
    // The straight track is 200 samples longer, so it holds in the open what the looped one has to
    // fold back.
    Track looped(1000, true);
    Track straight(1200, false);
    // The same note goes into both tracks from sample 900 for 200 samples, so it runs 100 past the
    // end of the looped one.
    for (Track* mix : {&looped, &straight})
        mix->Note(voice, 900.0 / kSampleRate, 200.0 / kSampleRate, 440, 0.5);
    // Sample 1000 + i of the straight track must land on sample i of the loop. The note starts at
    // 900, so nothing else sounds in these first 100 samples.
    for (size_t i = 0; i < 100; ++i) {
        EXPECT_FLOAT_EQ(looped.Samples()[i], straight.Samples()[1000 + i]) << i;
    }
    // Without this, two silent tracks would pass the comparison above.
    EXPECT_NE(looped.Samples()[50], 0.0f);
}

TEST(SoundSynthesis, WavHeaderDescribesMono16BitPcm) {
    // Covers silence, both limits and a small negative value. The limits are symmetric: -1.5
    // becomes -32767, not -32768.
    const std::vector<std::int16_t> pcm = ToPcm16({0.0f, 1.5f, -1.5f, -2.0f / 32767.0f});
    EXPECT_EQ(pcm, (std::vector<std::int16_t>{0, 32767, -32767, -2}));
    const std::vector<std::uint8_t> wav = EncodeWav(pcm);
    // A 44-byte header and four samples of two bytes each.
    ASSERT_EQ(wav.size(), 44u + 8u);
    // Reads little-endian. The top byte is made unsigned before its shift, since a value of 128 or
    // more moved up 24 bits does not fit a signed int.
    auto u32 = [&](size_t at) {
        return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 |
               static_cast<std::uint32_t>(wav[at + 3]) << 24;
    };
    auto u16 = [&](size_t at) { return wav[at] | wav[at + 1] << 8; };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out its own tag and the size field: 52 - 8 = 44.
    EXPECT_EQ(u32(4), wav.size() - 8);
    // The form type and the tag of the first chunk lie side by side, so one comparison covers
    // both.
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u32(24), 44100u);
    // Bits per sample.
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(u32(40), 8u);
    // The fourth sample starts at 44 + 3 * 2 = 50, and -2 is 0xFFFE in 16 bits, stored low byte
    // first.
    EXPECT_EQ(wav[50], 0xFE);  // -2, little-endian
    EXPECT_EQ(wav[51], 0xFF);
}

}  // namespace
