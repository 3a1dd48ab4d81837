// Which commands a kept picture may hold: what changed and what lies on it above is drawn over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/DrawLayers.h"

using namespace engine;

namespace {

struct Box {
    std::uint64_t hash;
    float x0, y0, x1, y1;
};

DrawList ListOf(const std::vector<Box>& boxes) {
    DrawList list;
    for (const Box& b : boxes) {
        DrawCommand c;
        c.hash = b.hash;
        c.minX = b.x0;
        c.minY = b.y0;
        c.maxX = b.x1;
        c.maxY = b.y1;
        list.commands.push_back(c);
    }
    return list;
}

// "1" for each command in the picture, "." for each drawn over it.
std::string Picture(const std::vector<std::uint8_t>& in) {
    std::string s;
    for (std::uint8_t k : in)
        s += k != 0 ? '1' : '.';
    return s;
}

// A backdrop, a cable under a row of squares 3 pixels apart, a piece on the last square, a label
// far away above them all.
const std::vector<Box> kBoard = {
    {1, 0, 0, 1000, 1000},    // backdrop
    {2, 110, 0, 120, 400},    // cable under the second square
    {3, 0, 100, 98, 198},     // squares
    {4, 101, 100, 199, 198},  //
    {5, 202, 100, 300, 198},  //
    {6, 303, 100, 401, 198},  //
    {7, 310, 110, 390, 190},  // a piece on the last square
    {8, 600, 800, 900, 900},  // label
    {9, 350, 150, 450, 250},  // what the player holds, over the last square
};

TEST(DrawLayersTest, WhatChangedAndWhatLiesOnItAboveAreDrawnOverThePicture) {
    struct Case {
        const char* what;
        std::vector<int> changed;  // indices into kBoard
        const char* picture;
    };
    const std::vector<Case> cases = {
        {"nothing changed", {}, "111111111"},
        {"the top command", {8}, "11111111."},
        {"the cable: the square over it, not its neighbours 3 pixels away", {1}, "1.1.11111"},
        {"the backdrop: everything on it", {0}, "........."},
        // The last square is drawn over, so the piece on it and the held one over it must be
        // too, though they touch nothing that changed.
        {"the last square", {5}, "11111..1."},
    };
    const DrawList list = ListOf(kBoard);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> changed(kBoard.size(), 0), in;
        for (int k : c.changed)
            changed[static_cast<std::size_t>(k)] = 1;
        DrawLayers layers;
        layers.Split(list, changed, 0, in);
        EXPECT_EQ(Picture(in), c.picture);
        std::size_t count = 0;
        for (std::uint8_t k : in)
            count += k;
        EXPECT_EQ(layers.size(), count);
    }
}

TEST(DrawLayersTest, AMarginAroundWhatChangedKeepsMoreOutOfThePicture) {
    const DrawList list = ListOf(kBoard);
    std::vector<std::uint8_t> changed(kBoard.size(), 0), in;
    changed[1] = 1;  // the cable: the square to its left lies 12 pixels off it
    DrawLayers layers;
    layers.Split(list, changed, 20, in);
    EXPECT_EQ(Picture(in), "1...11111");
}

TEST(DrawLayersTest, ThePictureServesWhileNothingDrawnOverItComesBeforeWhatItTouches) {
    // The cable and the held piece change; the picture holds the rest but the square on the cable.
    std::vector<std::uint8_t> changed(kBoard.size(), 0), in;
    changed[1] = changed[8] = 1;
    DrawLayers layers;
    layers.Split(ListOf(kBoard), changed, 0, in);
    ASSERT_EQ(Picture(in), "1.1.1111.");

    struct Case {
        const char* what;
        std::vector<Box> frame;
        bool holds;
        const char* picture;
    };
    std::vector<Box> moved = kBoard;
    moved[8] = {10, 500, 500, 600, 600};
    std::vector<Box> pieces = kBoard;  // the cable in three pieces, all beneath the second square
    pieces[1] = {20, 110, 0, 120, 100};
    pieces.insert(pieces.begin() + 2, {Box{21, 110, 100, 120, 200}, Box{22, 110, 200, 120, 400}});
    std::vector<Box> underFirst = kBoard;  // the cable now under the first square too
    underFirst[1] = {13, 90, 0, 120, 400};
    std::vector<Box> gone = kBoard;  // a square of the picture is no more
    gone.erase(gone.begin() + 4);
    std::vector<Box> squareChanged = kBoard;
    squareChanged[4].hash = 14;
    const std::vector<Case> cases = {
        {"the held piece moved", moved, true, "1.1.1111."},
        {"the same frame again", kBoard, true, "1.1.1111."},
        {"the cable came in pieces", pieces, true, "1...1.1111."},
        {"the cable moved under a square of the picture", underFirst, false, ""},
        {"a command of the picture went", gone, false, ""},
        {"a command of the picture changed", squareChanged, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(layers.Holds(ListOf(c.frame), in), c.holds);
        if (c.holds) {
            EXPECT_EQ(Picture(in), c.picture);
        }
    }
}

TEST(DrawLayersTest, ChangesAreFoundByHashWhereCommandsComeAndGo) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> before, now;
        const char* unchanged;
    };
    const std::vector<Case> cases = {
        {"the same", {1, 2, 3}, {1, 2, 3}, "111"},
        {"one changed", {1, 2, 3}, {1, 9, 3}, "1.1"},
        {"one more in the middle", {1, 2, 3}, {1, 2, 8, 3}, "11.1"},
        {"two fewer in the middle", {1, 2, 3, 4, 5}, {1, 4, 5}, "111"},
        {"all new", {1, 2}, {3, 4, 5}, "..."},
        {"nothing before", {}, {1, 2}, ".."},
        {"swapped: one of them counts as changed", {1, 2, 3}, {1, 3, 2}, "11."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Box> boxes;
        for (std::uint64_t h : c.now)
            boxes.push_back({h, 0, 0, 1, 1});
        std::vector<std::uint8_t> changed;
        DrawLayers::MarkChanged(c.before, ListOf(boxes), changed);
        std::string got;
        for (std::uint8_t k : changed)
            got += k != 0 ? '.' : '1';
        EXPECT_EQ(got, c.unchanged);
    }
}

}  // namespace
