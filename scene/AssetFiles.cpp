// JSON readers for the asset files, with errors that name the file and the member.
#include "scene/AssetFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace scene {
namespace {

using nlohmann::json;

json ReadJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AssetError(path + ": cannot open the file");
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return json::parse(ss.str());
    } catch (const json::parse_error& e) {
        throw AssetError(path + ": not JSON: " + e.what());
    }
}

// Typed member access that reports "<file>: <where>: <what>".
class Reader {
public:
    Reader(std::string path, std::string where)
        : path_(std::move(path)), where_(std::move(where)) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw AssetError(path_ + ": " + where_ + (where_.empty() ? "" : ": ") + what);
    }
    const json& Member(const json& obj, const char* name) const {
        if (!obj.is_object()) Fail("is not an object");
        auto it = obj.find(name);
        if (it == obj.end()) Fail(std::string("has no \"") + name + "\"");
        return *it;
    }
    int Int(const json& v, const char* name) const {
        if (!v.is_number_integer()) Fail(std::string("\"") + name + "\" must be an integer");
        return v.get<int>();
    }
    float Float(const json& v, const char* name) const {
        if (!v.is_number()) Fail(std::string("\"") + name + "\" must be a number");
        return v.get<float>();
    }
    std::string String(const json& v, const char* name) const {
        if (!v.is_string()) Fail(std::string("\"") + name + "\" must be a string");
        return v.get<std::string>();
    }
    bool Bool(const json& v, const char* name) const {
        if (!v.is_boolean()) Fail(std::string("\"") + name + "\" must be true or false");
        return v.get<bool>();
    }
    engine::Vector2 Pair(const json& v, const char* name) const {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            Fail(std::string("\"") + name + "\" must be a pair of numbers");
        }
        return {v[0].get<float>(), v[1].get<float>()};
    }
    const json& Array(const json& v, const char* name) const {
        if (!v.is_array()) Fail(std::string("\"") + name + "\" must be an array");
        return v;
    }
    Reader At(const std::string& where) const { return Reader(path_, where); }

private:
    std::string path_;
    std::string where_;
};

}  // namespace

std::vector<PieceTemplateData> LoadPieceTemplates(const std::string& assetsDir) {
    const std::string path = assetsDir + "/pieces.json";
    json doc = ReadJson(path);
    Reader top(path, "");
    std::vector<PieceTemplateData> out;
    const json& list = top.Array(top.Member(doc, "pieces"), "pieces");
    for (std::size_t i = 0; i < list.size(); ++i) {
        Reader r = top.At("piece template " + std::to_string(i));
        const json& p = list[i];
        PieceTemplateData d;
        d.name = r.String(r.Member(p, "name"), "name");
        engine::Vector2 size = r.Pair(r.Member(p, "size"), "size");
        d.columns = static_cast<int>(size.x);
        d.rows = static_cast<int>(size.y);
        if (d.columns < 1 || d.rows < 1 || d.columns > 7 || d.rows > 7 ||
            static_cast<float>(d.columns) != size.x || static_cast<float>(d.rows) != size.y) {
            r.Fail("\"size\" must be whole numbers of cells from 1 to 7");
        }
        d.sprite = r.String(r.Member(p, "sprite"), "sprite");
        d.plug = r.Pair(r.Member(p, "plug"), "plug");
        if (auto it = p.find("hidden"); it != p.end()) {
            const json& hidden = r.Array(*it, "hidden");
            const int cells = d.columns * d.rows;
            for (const json& h : hidden) {
                const int idx = r.Int(h, "hidden");
                if (idx < 0 || idx >= cells) {
                    r.Fail("\"hidden\" cell " + std::to_string(idx) + " is not a cell");
                }
                if (!d.hidden.empty() && idx <= d.hidden.back()) {
                    r.Fail("\"hidden\" cells must be listed once each, in ascending order");
                }
                d.hidden.push_back(idx);
            }
            if (static_cast<int>(d.hidden.size()) == cells) r.Fail("\"hidden\" hides every cell");
        }
        out.push_back(std::move(d));
    }
    return out;
}

std::string LevelTemplatePath(const std::string& assetsDir, int id) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%03d.json", id);
    return assetsDir + "/levels/" + name;
}

LevelTemplateData LoadLevelTemplate(const std::string& path) {
    json doc = ReadJson(path);
    Reader top(path, "");
    LevelTemplateData d;
    d.id = top.Int(top.Member(doc, "id"), "id");
    const json& fixed = top.Array(top.Member(doc, "fixed"), "fixed");
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        Reader r = top.At("fixed cell " + std::to_string(i));
        const json& f = fixed[i];
        FixedCellData c;
        engine::Vector2 sq = r.Pair(r.Member(f, "square"), "square");
        c.square = {static_cast<int>(sq.x), static_cast<int>(sq.y)};
        if (c.square.x < 0 || c.square.y < 0 || c.square.x > 6 || c.square.y > 6) {
            r.Fail("\"square\" lies outside the 7 x 7 board");
        }
        c.blockType = r.Int(r.Member(f, "type"), "type");
        c.plugType = r.Int(r.Member(f, "kind"), "kind");
        c.dir = r.Int(r.Member(f, "dir"), "dir");
        if (c.blockType < 0 || c.blockType > 3) r.Fail("\"type\" must be 0 to 3");
        if (c.plugType < 0 || c.plugType > 3) r.Fail("\"kind\" must be 0 to 3");
        if (c.dir < 0 || c.dir > 3) r.Fail("\"dir\" must be 0 to 3");
        d.fixed.push_back(c);
    }
    if (d.fixed.empty() || d.fixed[0].square.x != 0 || d.fixed[0].square.y != 0) {
        top.Fail("fixed cell 0 must stand on square (0, 0)");
    }
    const json& pos = top.Array(top.Member(doc, "answerPosition"), "answerPosition");
    for (std::size_t i = 0; i < pos.size(); ++i) {
        d.answerPosition.push_back(
            top.At("answerPosition " + std::to_string(i)).Pair(pos[i], "position"));
    }
    const json& dirs = top.Array(top.Member(doc, "answerDirection"), "answerDirection");
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        d.answerDirection.push_back(
            top.At("answerDirection " + std::to_string(i)).Float(dirs[i], "angle"));
    }
    if (d.answerDirection.size() != d.answerPosition.size()) {
        top.Fail("\"answerPosition\" and \"answerDirection\" differ in length");
    }
    if (auto it = doc.find("tray"); it != doc.end()) {
        Reader r = top.At("tray");
        d.hasTray = true;
        const json& t = *it;
        if (!t.is_object()) r.Fail("is not an object");
        if (t.contains("blockStartPos"))
            d.blockStartPos = r.Pair(t["blockStartPos"], "blockStartPos");
        if (t.contains("w_gap")) d.w_gap = r.Float(t["w_gap"], "w_gap");
        if (t.contains("h_gap")) d.h_gap = r.Float(t["h_gap"], "h_gap");
        if (t.contains("blockLen")) d.blockLen = r.Float(t["blockLen"], "blockLen");
        if (t.contains("blockHeight")) d.blockHeight = r.Float(t["blockHeight"], "blockHeight");
    }
    return d;
}

std::vector<LevelTemplateData> LoadLevelTemplates(const std::string& assetsDir) {
    std::vector<LevelTemplateData> out;
    for (int id = 1;; ++id) {
        const std::string path = LevelTemplatePath(assetsDir, id);
        if (!std::filesystem::exists(path)) break;
        LevelTemplateData d = LoadLevelTemplate(path);
        if (d.id != id) {
            throw AssetError(path + ": \"id\" is " + std::to_string(d.id) +
                             ", the file name says " + std::to_string(id));
        }
        out.push_back(std::move(d));
    }
    return out;
}

PaletteData LoadPalette(const std::string& assetsDir) {
    const std::string path = assetsDir + "/sprites/palette.json";
    PaletteData d;
    if (!std::filesystem::exists(path)) return d;
    json doc = ReadJson(path);
    Reader top(path, "");
    auto colour = [&](const char* name, engine::Color& out) {
        auto it = doc.find(name);
        if (it == doc.end()) return;
        auto c = engine::Color::TryParseHtmlString(top.String(*it, name));
        if (!c) top.Fail(std::string("\"") + name + "\" is not an HTML colour");
        out = *c;
    };
    colour("background", d.background);
    colour("cable", d.cable);
    return d;
}

std::vector<SoundRecordData> LoadSoundRecords(const std::string& assetsDir) {
    const std::string path = assetsDir + "/sounds/sounds.json";
    json doc = ReadJson(path);
    Reader top(path, "");
    std::vector<SoundRecordData> out;
    const json& list = top.Array(top.Member(doc, "sounds"), "sounds");
    for (std::size_t i = 0; i < list.size(); ++i) {
        Reader r = top.At("sound " + std::to_string(i));
        const json& s = list[i];
        SoundRecordData d;
        d.use = r.String(r.Member(s, "use"), "use");
        d.clip = r.String(r.Member(s, "clip"), "clip");
        d.length = r.Float(r.Member(s, "length"), "length");
        if (s.contains("volume")) d.volume = r.Float(s["volume"], "volume");
        if (s.contains("playOnAwake")) d.playOnAwake = r.Bool(s["playOnAwake"], "playOnAwake");
        if (s.contains("loop")) d.loop = r.Bool(s["loop"], "loop");
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace scene
