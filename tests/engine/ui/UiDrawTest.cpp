// The UI pass: above the scene, stable hashes, images and nine-slices, and text rasterised by
// the font library, checked on pixels drawn off-screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RichLabel.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/SpriteFolder.h"

using namespace engine;

namespace {

// These tests build a small canvas scene, turn it into a DrawList and check it two ways: by its
// commands and hash, or by drawing it off-screen and reading pixels back. The UiDrawTest fixture
// keeps one list and one renderer per test, so each Draw rebuilds the list and then paints it over
// what the same renderer has already handled. Pixels are read from the top-left, while touches use
// the bottom-left origin. Near the end, plain tests without a scene check the font atlas, the rich
// text parser and the UTF-8 decoder that labels depend on.
bool Bright(Rgba8 p) {
    return p.r > 200 && p.g > 200 && p.b > 200;
}

class UiDrawTest : public testsupport::UiFixture {
protected:
    // The size is settled here, before anything draws, because Draw makes its renderer once from
    // the platform's screen size and never resizes it.
    explicit UiDrawTest(int w = 1080, int h = 1920) : UiFixture(w, h) {}

    // Returns the fixture's own list, which the next Build overwrites. Copy a value such as the
    // hash out of it before building again, as the hash test does.
    const DrawList& Build() {
        BuildDrawList(scene, *camera, platform.ScreenWidth(), platform.ScreenHeight(), list);
        return list;
    }
    // The renderer is made on the first call and reused, so a test that draws repeatedly also
    // exercises what the renderer carries from frame to frame. Each call returns the same object:
    // read the pixels of one frame before drawing the next.
    OffscreenRenderer& Draw() {
        if (!out)
            out = std::make_unique<OffscreenRenderer>(platform.ScreenWidth(),
                                                      platform.ScreenHeight(), sprites.path());
        out->Draw(Build());
        return *out;
    }
    // Leaves the font name alone, so the label takes the canvas's default font. The reference
    // returned lets a test change colour, alignment or text between frames.
    Label& MakeLabel(const std::string& text, Vector2 anchor, Vector2 size, float fontSize) {
        GameObject& o = Child("Label", anchor, size);
        return o.AddComponent<Label>([&](Label& l) {
            l.text = text;
            l.fontSize = fontSize;
        });
    }
    // The box round every bright pixel of the frame, in pixels (top-left origin).
    struct Box {
        // Starts inside out, so the first bright pixel sets all four edges. With no bright pixel
        // the edges mean nothing; check count before using them.
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
        int count = 0;
    };
    // Scans rows fromY up to but not including toY; a negative toY means the full height. The
    // edges found are inclusive, so a width is x1 - x0 + 1.
    Box InkBox(OffscreenRenderer& r, int fromY = 0, int toY = -1) {
        Box b;
        for (int y = fromY; y < (toY < 0 ? r.height() : toY); ++y) {
            for (int x = 0; x < r.width(); ++x) {
                // Faint edge pixels and pure colours fail the threshold: the box holds solid white
                // ink only, and red text counts as none.
                if (!Bright(r.PixelAt(x, y))) continue;
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
                ++b.count;
            }
        }
        return b;
    }

    testsupport::SpriteFolder sprites;
    // Holds the last frame built, so a test may inspect its commands after Draw, or hand the same
    // list to a second renderer.
    DrawList list;
    std::unique_ptr<OffscreenRenderer> out;
};

TEST_F(UiDrawTest, TheUiPassFollowsTheSceneAndDrawsAboveIt) {
    sprites.Solid("red", {255, 0, 0, 255});
    GameObject& world = scene.CreateGameObject("World");
    world.AddComponent<SpriteRenderer>([](SpriteRenderer& r) {
        r.sprite = {"red", 1000, 1000, 100};
        r.sortingOrder = 1000;  // however high the scene's order, the UI is above it
    });
    GameObject& panel = Child("Panel", {0.5f, 0.5f}, {400, 400});
    panel.AddComponent<Image>([](Image& i) { i.color = Color::blue(); });

    const DrawList& l = Build();
    ASSERT_EQ(l.commands.size(), 2u);
    EXPECT_EQ(l.sceneCommands, 1u);
    EXPECT_EQ(l.commands[0].texture, "red");
    EXPECT_EQ(l.commands[1].texture, "");
    // The panel covers rows 760 to 1160, so row 960 is its middle and row 700 lies 60 pixels above
    // it, where the world sprite must still show.
    OffscreenRenderer& r = Draw();
    EXPECT_EQ(r.PixelAt(540, 960), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(r.PixelAt(540, 700), (Rgba8{255, 0, 0, 255}));

    // An inactive canvas adds no commands, which leaves just the world sprite's.
    canvasObject->SetActive(false);
    EXPECT_EQ(Build().commands.size(), 1u);
}

TEST_F(UiDrawTest, AnUnchangedUiKeepsTheFrameHashAndAnyChangeMovesIt) {
    Button& b = MakeButton("Play", {0.5f, 0.3f}, {400, 150});
    Label& l = MakeLabel("Level 12", {0.5f, 0.7f}, {800, 200}, 96);
    const std::uint64_t first = Build().hash;
    EXPECT_EQ(Build().hash, first);  // the glyphs were rasterised on the first pass
    // A tick without input must not disturb the hash either.
    Frame();
    EXPECT_EQ(Build().hash, first);

    l.text = "Level 13";
    EXPECT_NE(Build().hash, first);
    // Back to the old text; the atlas now also holds the '3', so the glyph command differs
    // from the first frame's, and stays the same from here on.
    l.text = "Level 12";
    const std::uint64_t settled = Build().hash;
    EXPECT_EQ(Build().hash, settled);

    // The centre is a screen point, ready for Down and Up. The button carries no text, so pressing
    // it changes its look without adding glyphs to the atlas.
    const Vector2 at = CentreOf(b.gameObject());
    Down(at);  // the pressed look
    EXPECT_NE(Build().hash, settled);
    // The released look must be back after the single frame that Up runs, or the hash would still
    // differ.
    Up(at);
    EXPECT_EQ(Build().hash, settled);
}

TEST_F(UiDrawTest, ANineSliceKeepsItsCornersAndStretchesItsMiddle) {
    sprites.Marked("frame", {0, 255, 0, 255});  // clear, green over the middle half
    GameObject& o = Child("Panel", {0.5f, 0.5f}, {400, 200});
    // The border marks 5 pixels on each side of the 20-pixel sprite, which is exactly its clear
    // rim: the green half runs from 5 to 15.
    Image& image = o.AddComponent<Image>([](Image& i) {
        i.sprite = {"frame", 20, 20, 100};
        i.border = {5, 5, 5, 5};
    });
    // The panel spans pixels 340..740 x 860..1060.
    OffscreenRenderer& r = Draw();
    EXPECT_EQ(r.PixelAt(350, 870), (Rgba8{0, 255, 0, 255}));  // 10 px in: the middle already
    EXPECT_EQ(r.PixelAt(730, 1050), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(r.PixelAt(342, 862), (Rgba8{0, 0, 0, 255}));  // the clear corner
    // Without a border the whole sprite is stretched over 400 x 200, so its clear quarter becomes
    // 100 pixels wide and 50 high, and the point 10 pixels in, green before, is now clear.
    image.border = {};
    OffscreenRenderer& whole = Draw();
    EXPECT_EQ(whole.PixelAt(350, 870), (Rgba8{0, 0, 0, 255}));  // stretched: still the clear edge
}

// Text at the reference size and on a tablet, where the canvas is drawn 2048/1920 as large.
class TextDrawTest : public UiDrawTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam can be used this
    // early.
    TextDrawTest() : UiDrawTest(GetParam().first, GetParam().second) {}
};

// Measures one letter rather than comparing images: its ink box must match the size and place
// worked out from the canvas scale, whatever the screen.
TEST_P(TextDrawTest, GlyphsAreRasterisedAtTheirPixelSizeWhereTheLabelPutsThem) {
    MakeLabel("I", {0.5f, 0.5f}, {600, 400}, 200);
    OffscreenRenderer& r = Draw();
    std::string error;
    const std::filesystem::path png = std::filesystem::path(sprites.path()) /
                                      ("text-" + std::to_string(GetParam().first) + ".png");
    ASSERT_TRUE(r.SavePng(png.string(), &error)) << error;
    EXPECT_GT(std::filesystem::file_size(png), 0u);

    // The expected sizes are in canvas units times this scale. A capital of 0.7 x 200 = 140 units
    // is 140 pixels tall on the first screen and about 149 on the tablet.
    const float scale = canvas->FitFor(r.width(), r.height()).scale;
    const Box ink = InkBox(r);
    ASSERT_GT(ink.count, 0);
    // One upright stroke, centred on the label, as tall as a capital of a 200-unit font
    // (Quicksand's capitals are 0.7 em) and about a tenth as wide.
    const float cx = static_cast<float>(r.width()) / 2;
    EXPECT_NEAR((ink.x0 + ink.x1) / 2.0f, cx, 3 * scale);
    EXPECT_NEAR(static_cast<float>(ink.y1 - ink.y0 + 1), 140 * scale, 6 * scale);
    EXPECT_LT(static_cast<float>(ink.x1 - ink.x0 + 1), 40 * scale);
    EXPECT_GT(static_cast<float>(ink.x1 - ink.x0 + 1), 10 * scale);
    const float cy = static_cast<float>(r.height()) / 2;
    EXPECT_LT(std::abs((ink.y0 + ink.y1) / 2.0f - cy), 80 * scale);

    // Crisp: across the stroke the edges go from clear to solid within a pixel or two each.
    const int row = (ink.y0 + ink.y1) / 2;
    // Counts half-covered pixels along one row through the stroke. The scan starts 4 pixels
    // outside the ink box because the box leaves out the dim edge pixels. Two edges of at most two
    // pixels each give the limit of 4; a glyph enlarged from a smaller raster would blur over
    // more.
    int soft = 0;
    for (int x = ink.x0 - 4; x <= ink.x1 + 4; ++x) {
        const Rgba8 p = r.PixelAt(x, row);
        if (p.r > 20 && p.r < 235) ++soft;
    }
    EXPECT_LE(soft, 4);
}

// The second screen differs in shape as well as size, so centring is checked where the width does
// not scale like the height.
INSTANTIATE_TEST_SUITE_P(Screens, TextDrawTest,
                         ::testing::Values(std::pair{1080, 1920}, std::pair{1536, 2048}));

// Two opposite corners cover both axes: left with top, then right with bottom, on the same label.
TEST_F(UiDrawTest, AlignmentPutsTheTextAtTheRectanglesEdges) {
    Label& l = MakeLabel("Hi", {0.5f, 0.5f}, {800, 400}, 120);
    // The label spans pixels 140..940 x 760..1160.
    l.align = TextAlign::Left;
    l.verticalAlign = TextVerticalAlign::Top;
    Box b = InkBox(Draw());
    // The tolerances leave room for the gap between a glyph's ink and the edge of its line, which
    // is larger vertically than at the sides.
    EXPECT_NEAR(b.x0, 140, 20);
    EXPECT_NEAR(b.y0, 760, 40);
    l.align = TextAlign::Right;
    l.verticalAlign = TextVerticalAlign::Bottom;
    b = InkBox(Draw());
    EXPECT_NEAR(b.x1, 940, 20);
    EXPECT_NEAR(b.y1, 1160, 60);
    EXPECT_GT(b.y1, 1060);
}

TEST_F(UiDrawTest, ColourAndSeveralLinesAreDrawn) {
    Label& l = MakeLabel("one\ntwo", {0.5f, 0.5f}, {800, 600}, 100);
    l.color = Color::red();
    OffscreenRenderer& r = Draw();
    // The loops cover the label's rectangle, every second column. Row 960 is its middle, so the
    // first line must put ink above it and the second below; a lost line break would leave one
    // half short.
    int red = 0, redTop = 0, redBottom = 0;
    for (int y = 660; y < 1260; ++y) {
        for (int x = 140; x < 940; x += 2) {
            const Rgba8 p = r.PixelAt(x, y);
            if (p.r > 200 && p.g < 40 && p.b < 40) {
                ++red;
                (y < 960 ? redTop : redBottom)++;
            }
        }
    }
    EXPECT_GT(redTop, 100);
    EXPECT_GT(redBottom, 100);
    EXPECT_EQ(InkBox(r).count, 0);  // nothing white
    EXPECT_GT(red, 0);
}

// A label in colour is drawn from a tinted copy of its atlas, which then has no texture of its
// own until a label shows it as it is: each step shows as a renderer that starts there draws it.
TEST_F(UiDrawTest, ALabelInColourThenWhiteThenInColourAgainShowsEachAsDrawnFromScratch) {
    Label& l = MakeLabel("ab", {0.5f, 0.5f}, {800, 300}, 100);
    struct Step {
        const char* what;
        Color color;
        const char* text;
    };
    // The steps switch between tinted and plain, and the later ones bring new letters, so a
    // texture kept from an earlier step would be out of date in both colour and content.
    const Step steps[] = {
        {"red", Color::red(), "ab"},
        {"white", Color::white(), "ab"},
        {"red, with new glyphs in the atlas", Color::red(), "abXY"},
        {"white, with more", Color::white(), "abXYZ"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        l.color = step.color;
        l.text = step.text;
        // Draw must come first: it rebuilds the list that the fresh renderer is then given, so
        // both paint identical commands and differ only in what they remember.
        const OffscreenRenderer& r = Draw();
        OffscreenRenderer fresh(r.width(), r.height(), sprites.path());
        fresh.Draw(list);
        // Red and white ink both have a full red channel, so one test counts either. It keeps two
        // equally blank frames from passing as equal.
        int differing = 0, inked = 0;
        for (int y = 760; y < 1160; ++y) {
            for (int x = 100; x < 980; ++x) {
                differing += !(r.PixelAt(x, y) == fresh.PixelAt(x, y));
                inked += r.PixelAt(x, y).r > 200;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(inked, 100);
    }
}

TEST_F(UiDrawTest, AnAtlasThatGrowsMidFrameLeavesTheEarlierLabelsIntact) {
    MakeLabel("I", {0.5f, 0.8f}, {600, 300}, 100);  // drawn first, at the top
    // The first label spans rows 234 to 534 and the second, added below, 1194 to 1494. Stopping at
    // row 960 measures the first one alone in both frames.
    const Box alone = InkBox(Draw(), 0, 960);
    ASSERT_GT(alone.count, 0);
    Font* f = canvas->fonts().Get("Quicksand-Bold");
    ASSERT_NE(f, nullptr);
    const int edge = f->Face(100).atlasWidth();
    const int growths = f->atlasGrowths();

    std::string many;
    // All 94 printable ASCII characters other than the space. The counter stops at 127, which
    // still fits a signed char.
    for (char c = '!'; c <= '~'; ++c)
        many += c;
    Label& wide = MakeLabel(many, {0.5f, 0.3f}, {1000, 300}, 100);
    wide.align = TextAlign::Left;
    const Box top = InkBox(Draw(), 0, 960);
    EXPECT_GT(f->atlasGrowths(), growths);
    // Compares the longer side, so growth in either direction past the old width counts.
    EXPECT_GT(std::max(f->Face(100).atlasWidth(), f->Face(100).atlasHeight()), edge);
    // The first label's glyphs are placed before the second forces the atlas to grow. The same ink
    // count and edges show that they still point at the right part of it.
    EXPECT_EQ(top.count, alone.count);
    EXPECT_EQ(top.x0, alone.x0);
    EXPECT_EQ(top.y1, alone.y1);
}

TEST(FontTest, GlyphsNeverOverlapInTheAtlas) {
    std::string error;
    std::ifstream in(std::string(PLUGBOARD_ASSETS_DIR) + "/fonts/Quicksand-Bold.ttf",
                     std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::unique_ptr<Font> f = Font::Load("Quicksand-Bold", bytes, error);
    ASSERT_NE(f, nullptr) << error;
    FontFace& face = f->Face(90);
    struct R {
        int x0, y0, x1, y1;
    };
    std::vector<R> boxes;
    // Starts after the space, which has no ink and would fail the assertion below.
    for (char32_t c = U'!'; c <= U'~'; ++c) {
        const GlyphInfo& g = face.Glyph(c);
        ASSERT_TRUE(g.ink);
        boxes.push_back({g.atlasX, g.atlasY, g.atlasX + g.x1 - g.x0, g.atlasY + g.y1 - g.y0});
    }
    // Runs only once every glyph is in, so boxes handed out early are checked against the atlas's
    // final size.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_LE(boxes[i].x1, face.atlasWidth());
        EXPECT_LE(boxes[i].y1, face.atlasHeight());
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            // Far edges are exclusive: a box ending at 12 and another starting at 12 share no
            // pixel and count as apart.
            const bool apart = boxes[i].x1 <= boxes[j].x0 || boxes[j].x1 <= boxes[i].x0 ||
                               boxes[i].y1 <= boxes[j].y0 || boxes[j].y1 <= boxes[i].y0;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    // Truncated or garbled files are refused before the font parser sees them.
    EXPECT_EQ(Font::Load("x", bytes.substr(0, 200), error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Font::Load("x", "", error), nullptr);
}

TEST_F(UiDrawTest, ACharacterTheFontLacksNeverBreaksTheLabel) {
    Font* f = canvas->fonts().Get("Quicksand-Bold");
    ASSERT_NE(f, nullptr);
    // Confirms the premise: if the font had this character, the label below would not test a
    // missing one.
    EXPECT_FALSE(f->HasGlyph(U'\u4E2D'));
    EXPECT_TRUE(f->HasGlyph(U'A'));
    // A CJK character, a broken UTF-8 sequence and a lone continuation byte between letters.
    MakeLabel("A\xE4\xB8\xAD\xC3\x28\x80Z", {0.5f, 0.5f}, {900, 300}, 100);
    const Box b = InkBox(Draw());
    EXPECT_GT(b.count, 0);
    EXPECT_LT(b.x1 - b.x0, 900);
}

TEST_F(UiDrawTest, AFontThatCannotBeReadIsNamedOnceAndItsLabelsStayEmpty) {
    const std::filesystem::path dir = std::filesystem::path(sprites.path()) / "fonts";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // font is looked up.
    std::ofstream(dir / "Broken.ttf") << "not a font at all";
    canvas->fonts().SetAssets(&sprites.assets(), "fonts");
    std::vector<std::string> lines;
    // Captures log lines for as long as the sink is installed. It refers to a local vector, so the
    // previous sink is put back before the assertions, which may leave the test early.
    LogSink previous =
        SetLogSink([&](LogSeverity, std::string_view line) { lines.emplace_back(line); });
    Label& broken = MakeLabel("Broken", {0.5f, 0.5f}, {800, 200}, 80);
    broken.font = "Broken";
    Label& missing = MakeLabel("Missing", {0.5f, 0.2f}, {800, 200}, 80);
    missing.font = "Missing";
    Build();
    // The second pass looks up both fonts again; still having two lines afterwards shows that a
    // failure is reported once, not per frame.
    Build();
    SetLogSink(previous);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find((dir / "Broken.ttf").string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find((dir / "Missing.ttf").string()), std::string::npos) << lines[1];
    EXPECT_EQ(list.commands.size(), 0u);
}

TEST_F(UiDrawTest, RichTextDrawsSpritesOfItsSetInlineWithTheText) {
    sprites.Solid("digits/1", {255, 0, 0, 255}, 40, 60);
    sprites.Solid("digits/2", {0, 255, 0, 255}, 40, 60);
    auto set = std::make_shared<SpriteSet>();
    set->name = "digits";
    // A tag's number is the position in this list, counted from 0, so <sprite=1> picks "digits/1".
    set->sprites = {
        {"digits/0", 40, 60, 100}, {"digits/1", 40, 60, 100}, {"digits/2", 40, 60, 100}};
    GameObject& o = Child("Number", {0.5f, 0.5f}, {800, 300});
    RichLabel& l = o.AddComponent<RichLabel>([&](RichLabel& r) {
        r.text = "<sprite=1><sprite=2><sprite=7>";  // 7 is not in the set: nothing
        r.fontSize = 150;
        r.spriteSet = set;
    });
    OffscreenRenderer& r = Draw();
    // Two sprites side by side round the centre: red left of it, green right of it.
    EXPECT_EQ(r.PixelAt(530, 940), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(r.PixelAt(550, 940), (Rgba8{0, 255, 0, 255}));
    // Three tags give two commands: the unknown one leaves neither a command nor a gap that would
    // shift the colours off the centre.
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_EQ(list.commands[0].texture, "digits/1");
    EXPECT_EQ(list.commands[1].texture, "digits/2");

    // Text and a sprite in one label, the set found by name on the canvas.
    canvas->AddSpriteSet(set);
    // Drops the direct reference, so the name is the only way left to find the set.
    l.spriteSet.reset();
    l.spriteSetName = "digits";
    l.text = "L<sprite=2>";
    OffscreenRenderer& mixed = Draw();
    bool white = false, green = false;
    // Looks for both colours anywhere along the row, since the letter's width decides where the
    // sprite begins.
    for (int x = 300; x < 800; ++x) {
        const Rgba8 p = mixed.PixelAt(x, 920);
        white = white || Bright(p);
        green = green || p == Rgba8{0, 255, 0, 255};
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(green);
}

// A text run carries index -1, and a sprite run carries its index and no text.
struct ParseCase {
    const char* text;
    std::vector<TextRun> runs;
};

TEST(RichTextTest, SpriteTagsAndEverythingThatOnlyLooksLikeOne) {
    using K = TextRun::Kind;
    // Anything short of an exact tag stays in the text as written, merged into one run. Up to nine
    // digits are accepted, which keeps the index within a 32-bit int; ten make it plain text. In
    // the nested case the inner tag still counts, and the characters around it become text.
    const ParseCase cases[] = {
        {"", {}},
        {"plain", {{K::Text, "plain", -1}}},
        {"<sprite=0>", {{K::Sprite, "", 0}}},
        {"<sprite=1><sprite=23>", {{K::Sprite, "", 1}, {K::Sprite, "", 23}}},
        {"Level <sprite=4>!", {{K::Text, "Level ", -1}, {K::Sprite, "", 4}, {K::Text, "!", -1}}},
        {"<sprite=>", {{K::Text, "<sprite=>", -1}}},
        {"<sprite=-1>", {{K::Text, "<sprite=-1>", -1}}},
        {"<sprite=x>", {{K::Text, "<sprite=x>", -1}}},
        {"<sprite= 3>", {{K::Text, "<sprite= 3>", -1}}},
        {"<sprite=3", {{K::Text, "<sprite=3", -1}}},
        {"<sprite=3 >", {{K::Text, "<sprite=3 >", -1}}},
        {"<sprite=1234567890>", {{K::Text, "<sprite=1234567890>", -1}}},
        {"<sprite=123456789>", {{K::Sprite, "", 123456789}}},
        {"<b>bold</b>", {{K::Text, "<b>bold</b>", -1}}},
        {"<sprite=<sprite=5>>",
         {{K::Text, "<sprite=", -1}, {K::Sprite, "", 5}, {K::Text, ">", -1}}},
        {"<SPRITE=1>", {{K::Text, "<SPRITE=1>", -1}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseRichText(c.text), c.runs);
    }
}

TEST(Utf8Test, CharactersAndMalformedSequences) {
    struct Case {
        std::string text;
        std::vector<char32_t> expected;
    };
    // Each malformed sequence gives one U+FFFD, and a valid character after it is kept: C3 28
    // yields the mark and then '('. The last literal is split because 'a' would otherwise be read
    // as another hex digit of the escape.
    const Case cases[] = {
        {"Az", {U'A', U'z'}},
        {"\xC3\xA9", {U'\u00E9'}},
        {"\xE4\xB8\xAD", {U'\u4E2D'}},
        {"\xF0\x9F\x98\x80", {U'\U0001F600'}},
        {"\xC3", {0xFFFD}},            // cut short
        {"\xC3\x28", {0xFFFD, U'('}},  // bad continuation
        {"\x80", {0xFFFD}},            // lone continuation
        {"\xC0\xAF", {0xFFFD}},        // overlong
        {"\xED\xA0\x80", {0xFFFD}},    // a surrogate
        {"\xFF"
         "a",
         {0xFFFD, U'a'}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> got;
        // NextCodepoint moves the position on itself, so the loop ends only if it consumes at
        // least one byte even from broken input.
        for (std::size_t at = 0; at < c.text.size();)
            got.push_back(NextCodepoint(c.text, at));
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

// A list's frame (RectMask) cuts its rows off at its edges: what lies past them neither shows nor
// takes touches, and a row wholly past them gives no command at all.
TEST_F(UiDrawTest, AMaskedPanelsChildrenShowAndTakeTouchesOnlyInsideIt) {
    // Fills the screen with red, so wherever the mask cuts the row off, red shows through.
    GameObject& under = Child("Under", {0.5f, 0.5f}, {1080, 1920});
    under.AddComponent<Image>([](Image& i) { i.color = Color::red(); });
    // This local hides the fixture's draw list of the same name for the rest of the test.
    GameObject& list = Child("List", {0.5f, 0.5f}, {400, 400});  // canvas 340..740, 760..1160
    list.AddComponent<RectMask>();
    GameObject& row = Child("Row", {0.5f, 0.5f}, {800, 200}, {0, 150}, &list);  // 1010..1210
    row.AddComponent<Image>([](Image& i) { i.color = Color::blue(); });
    row.AddComponent<Button>();

    OffscreenRenderer& r = Draw();
    // The positions above count from the bottom, pixels from the top, hence 1920 - y: height 1100
    // is pixel row 820.
    EXPECT_EQ(r.PixelAt(540, 1920 - 1100), (Rgba8{0, 0, 255, 255})) << "inside";
    EXPECT_EQ(r.PixelAt(800, 1920 - 1100), (Rgba8{255, 0, 0, 255})) << "past its side";
    EXPECT_EQ(r.PixelAt(540, 1920 - 1190), (Rgba8{255, 0, 0, 255})) << "past its top";
    EXPECT_EQ(r.PixelAt(540, 1920 - 1159), (Rgba8{0, 0, 255, 255})) << "its last row of pixels";
    int clicks = 0;
    row.GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    const struct {
        Vector2 at;
        // The last two taps hit the row's own rectangle but lie outside the mask, at x 800 past
        // 740 and y 1190 past 1160, so they must not click.
        int clicks;
    } taps[] = {{{540, 1100}, 1}, {{800, 1100}, 0}, {{540, 1190}, 0}};
    for (const auto& tap : taps) {
        SCOPED_TRACE(testing::Message() << tap.at.x << ", " << tap.at.y);
        clicks = 0;
        Down(tap.at);
        Up(tap.at);
        EXPECT_EQ(clicks, tap.clicks);
    }

    row.GetComponent<RectTransform>()->anchoredPosition = {0, 400};  // 1260..1460: past it
    // The one command left is the red background's; the row is dropped, not merely drawn out of
    // sight.
    EXPECT_EQ(Build().commands.size(), 1u);
    EXPECT_EQ(Draw().PixelAt(540, 1920 - 1100), (Rgba8{255, 0, 0, 255}));
}

}  // namespace
