// A throw-away assets folder with plain PNG sprites, drawn and saved by the off-screen renderer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "engine/platform/FolderAssets.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/DrawList.h"

namespace testsupport {

class SpriteFolder {
public:
    SpriteFolder() : root_(FreshRoot()) { std::filesystem::create_directories(root_ / "sprites"); }
    ~SpriteFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string path() const { return root_.string(); }
    std::filesystem::path file(const std::string& name) const {
        return root_ / "sprites" / (name + ".png");
    }
    // The folder as the game reads it, and an image's entry there.
    const engine::AssetSource& assets() const { return assets_; }
    static std::string entry(const std::string& name) { return "sprites/" + name + ".png"; }

    // One colour all over (alpha 0 for a clear image).
    void Solid(const std::string& name, engine::Rgba8 c, int w = 8, int h = 8) {
        engine::DrawList list;
        list.width = w;
        list.height = h;
        list.clearColor = engine::Color(c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f);
        Save(name, list);
    }
    // Clear, with a square of `mark` over the middle half: what lies beneath shows round it.
    void Marked(const std::string& name, engine::Rgba8 mark) {
        engine::DrawList list;
        list.width = list.height = 20;
        list.clearColor = engine::Color::clear();
        for (auto [x, y] : {std::pair{5, 5}, {15, 5}, {15, 15}, {5, 15}}) {
            engine::DrawVertex v;
            v.position = {static_cast<float>(x), static_cast<float>(y)};
            v.r = mark.r;
            v.g = mark.g;
            v.b = mark.b;
            v.a = 255;
            list.vertices.push_back(v);
        }
        list.indices = {0, 1, 2, 0, 2, 3};
        engine::DrawCommand c;
        c.vertexCount = 4;
        c.indexCount = 6;
        c.maxX = c.maxY = 15;
        list.commands.push_back(c);
        Save(name, list);
    }

    // Any picture: whatever `list` draws, at its size.
    void Save(const std::string& name, const engine::DrawList& list) {
        const std::filesystem::path to = file(name);
        std::filesystem::create_directories(to.parent_path());
        engine::OffscreenRenderer r(list.width, list.height, root_.string());
        r.Draw(list);
        std::string error;
        ASSERT_TRUE(r.SavePng(to.string(), &error)) << error;
    }

private:
    static std::filesystem::path FreshRoot() {
        static std::atomic<int> n{0};
        return std::filesystem::temp_directory_path() /
               ("plugboard-sprites-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    }

    std::filesystem::path root_;
    engine::FolderAssets assets_{root_.string()};
};

}  // namespace testsupport
