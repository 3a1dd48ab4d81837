// JSON readers for the asset files, with errors that name the file and the member.
#include "scene/AssetFiles.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/JsonExcerpt.h"

namespace scene {
namespace {

using nlohmann::json;

// Turns JSON asset files into plain data structs, refusing values of the wrong type or out of
// range with an AssetError that says where the fault is. Text comes from the asset source, is
// parsed into a json document, and a Reader then pulls typed members out of it, with one Reader
// for the top level and a narrower one for each list entry. Two loaders report instead of throwing
// on a bad file: ReadLevelTemplates records the problem in the level's slot, and
// ReadDecorationSkeleton returns null. No state is kept between calls, and results own their data,
// so the document and the source may go once a loader returns.
json ParseJson(std::string_view text, const std::string& path) {
    try {
        return json::parse(text);
    } catch (const json::exception& e) {  // 1e600 is an out_of_range, not a parse_error
        throw AssetError(path + ": not JSON: " + e.what());
    }
}

// Turns a failed read, which the source reports as a flag and a message, into the AssetError
// callers expect. The text is moved out because the local file object is finished with.
std::string ReadText(const engine::AssetSource& assets, const std::string& entry) {
    engine::AssetText file = assets.Read(entry);
    if (!file.ok) throw AssetError(file.error);
    return std::move(file.text);
}

json ReadJson(const engine::AssetSource& assets, const std::string& entry) {
    return ParseJson(ReadText(assets, entry), assets.Describe(entry));
}

// Typed member access that reports "<file>: <where>: <what>".
class Reader {
public:
    Reader(std::string path, std::string where)
        : path_(std::move(path)), where_(std::move(where)) {}

    // Builds "path: where: what", leaving out the middle part at the top level, as in
    // "pieces.json: has no "pieces"" against "pieces.json: piece template 2: has no "name"". Being
    // noreturn, it lets the checks below use a failed value's branch as an exit with no return
    // after it.
    [[noreturn]] void Fail(const std::string& what) const {
        throw AssetError(path_ + ": " + where_ + (where_.empty() ? "" : ": ") + what);
    }
    // For required members. The result refers into obj, so the parsed document must outlive it;
    // the loaders keep theirs in a local for that reason.
    const json& Member(const json& obj, const char* name) const {
        if (!obj.is_object()) Fail("is not an object");
        auto it = obj.find(name);
        if (it == obj.end()) Fail(std::string("has no \"") + name + "\"");
        return *it;
    }
    // An integer from lo to hi, its range checked before it is narrowed to an int.
    int IntIn(const json& v, const char* name, int lo, int hi) const {
        // Stays false for strings, booleans, null and floating-point numbers, so 3.0 is refused
        // here although WholeIn takes it.
        bool ok = false;
        // Unsigned must be tested first, since is_number_integer is true for unsigned values as
        // well. Read as signed, 18446744073709551615 would become -1 and pass Int's range.
        if (v.is_number_unsigned()) {
            const std::uint64_t u = v.get<std::uint64_t>();
            // The signs of hi and lo are tested before the casts, because a negative bound cast to
            // unsigned turns into a huge number. With lo = -5 and hi = 3, the lower test is
            // skipped and only u <= 3 counts.
            ok = hi >= 0 && u <= static_cast<std::uint64_t>(hi) &&
                 (lo <= 0 || u >= static_cast<std::uint64_t>(lo));
        } else if (v.is_number_integer()) {
            const std::int64_t i = v.get<std::int64_t>();
            ok = i >= lo && i <= hi;
        }
        if (!ok) {
            Fail(std::string("\"") + name + "\" must be an integer from " + std::to_string(lo) +
                 " to " + std::to_string(hi) + ", not " + engine::JsonExcerpt(v));
        }
        return static_cast<int>(v.get<std::int64_t>());
    }
    int Int(const json& v, const char* name) const {
        return IntIn(v, name, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
    // A whole number from lo to hi, written as an integer or as a number with no fraction.
    int WholeIn(const json& v, const char* name, int lo, int hi) const {
        // JSON written as 3.0 parses as a float, so it is handled here: 3.0 gives 3, while 3.5
        // differs from its floor and is refused. The range is checked before the cast because
        // converting a double that does not fit an int is undefined.
        if (v.is_number_float()) {
            const double d = v.get<double>();
            if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) {
                Fail(std::string("\"") + name + "\" must be a whole number from " +
                     std::to_string(lo) + " to " + std::to_string(hi) + ", not " +
                     engine::JsonExcerpt(v));
            }
            return static_cast<int>(d);
        }
        return IntIn(v, name, lo, hi);
    }
    // Both numbers share one range and one member name, so a message about either names the pair's
    // member. The first becomes x and the second y.
    engine::Vector2Int WholePair(const json& v, const char* name, int lo, int hi) const {
        if (!v.is_array() || v.size() != 2) {
            Fail(std::string("\"") + name + "\" must be a pair of whole numbers");
        }
        return {WholeIn(v[0], name, lo, hi), WholeIn(v[1], name, lo, hi)};
    }
    // Any number a float can hold, checked before it is narrowed.
    float Float(const json& v, const char* name) const {
        return static_cast<float>(InFloatRange(v, name));
    }
    // The same check, the number kept as written.
    double InFloatRange(const json& v, const char* name) const {
        if (!v.is_number()) Fail(std::string("\"") + name + "\" must be a number");
        const double d = v.get<double>();
        // The limit is the largest float, about 3.4e38: 1e39 fits a double but is refused, so
        // Float can narrow what it gets back. Integers pass is_number too and are read as doubles.
        if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) {
            Fail(std::string("\"") + name + "\" is out of range: " + v.dump());
        }
        return d;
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
        // Element types are checked here so that a wrong one is reported as a bad pair; Float then
        // has only the range left to refuse.
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            Fail(std::string("\"") + name + "\" must be a pair of numbers");
        }
        return {Float(v[0], name), Float(v[1], name)};
    }
    const json& Array(const json& v, const char* name) const {
        if (!v.is_array()) Fail(std::string("\"") + name + "\" must be an array");
        return v;
    }
    // Replaces the place rather than adding to it, so a place name has to be complete in itself,
    // such as "fixed cell 4".
    Reader At(const std::string& where) const { return Reader(path_, where); }

private:
    std::string path_;
    std::string where_;
};

}  // namespace

std::vector<PieceTemplateData> LoadPieceTemplates(const engine::AssetSource& assets) {
    const std::string path = assets.Describe("pieces.json");
    json doc = ReadJson(assets, "pieces.json");
    Reader top(path, "");
    std::vector<PieceTemplateData> out;
    // list refers into doc, which therefore has to stay alive and unchanged through the loop.
    const json& list = top.Array(top.Member(doc, "pieces"), "pieces");
    for (std::size_t i = 0; i < list.size(); ++i) {
        Reader r = top.At("piece template " + std::to_string(i));
        const json& p = list[i];
        PieceTemplateData d;
        d.name = r.String(r.Member(p, "name"), "name");
        // Read before "hidden", whose indexes are checked against columns times rows. The limits
        // keep a piece within 7 by 7, so at most 49 cells.
        const engine::Vector2Int size = r.WholePair(r.Member(p, "size"), "size", 1, 7);
        d.columns = size.x;
        d.rows = size.y;
        d.sprite = r.String(r.Member(p, "sprite"), "sprite");
        d.plug = r.Pair(r.Member(p, "plug"), "plug");
        // Optional: without it no cell is hidden. Using find on p directly is fine here, as the
        // Member calls above have already refused an entry that is not an object.
        if (auto it = p.find("hidden"); it != p.end()) {
            const json& hidden = r.Array(*it, "hidden");
            const int cells = d.columns * d.rows;
            for (const json& h : hidden) {
                const int idx = r.Int(h, "hidden");
                // Indexes run along a row and then on to the next, column + row * columns. A piece
                // 3 wide and 2 high has cells 0 to 5, and 4 is column 1 of row 1.
                if (idx < 0 || idx >= cells) {
                    r.Fail("\"hidden\" cell " + std::to_string(idx) + " is not a cell");
                }
                // Comparing with the last accepted index is enough to catch both faults: [1, 4]
                // passes, [4, 1] is out of order and [4, 4] is a repeat.
                if (!d.hidden.empty() && idx <= d.hidden.back()) {
                    r.Fail("\"hidden\" cells must be listed once each, in ascending order");
                }
                d.hidden.push_back(idx);
            }
            // The indexes are distinct and in range by now, so a count equal to the number of
            // cells can only mean that none is left visible.
            if (static_cast<int>(d.hidden.size()) == cells) r.Fail("\"hidden\" hides every cell");
        }
        // Order matters to the caller: GameScene uses a template's position in this list as the
        // piece's prefabIndex.
        out.push_back(std::move(d));
    }
    return out;
}

std::string LevelTemplateEntry(int id) {
    char name[40];
    // Pads to at least three digits: 7 gives level_007.json and 1000 gives level_1000.json. The
    // buffer holds the name for any 32-bit id, sign included.
    std::snprintf(name, sizeof name, "levels/level_%03d.json", id);
    return name;
}

std::string LevelTemplatePath(const std::string& assetsDir, int id) {
    return assetsDir + "/" + LevelTemplateEntry(id);
}

LevelTemplateData LoadLevelTemplate(const engine::AssetSource& assets, const std::string& entry) {
    return ParseLevelTemplate(ReadText(assets, entry), assets.Describe(entry));
}

// Opens no file: path only labels messages and fills d.file. GameScene also passes text here for
// levels made on the device, so those meet the same checks as shipped ones.
LevelTemplateData ParseLevelTemplate(std::string_view text, const std::string& path) {
    json doc = ParseJson(text, path);
    Reader top(path, "");
    LevelTemplateData d;
    d.file = path;
    d.id = top.Int(top.Member(doc, "id"), "id");
    const json& fixed = top.Array(top.Member(doc, "fixed"), "fixed");
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        Reader r = top.At("fixed cell " + std::to_string(i));
        const json& f = fixed[i];
        FixedCellData c;
        // Squares of the 7 x 7 board, whole.
        c.square = r.WholePair(r.Member(f, "square"), "square", 0, 6);
        // These three numbers are later cast straight to enums by BuildFixedCell, so the limits
        // here are what keep unknown values out. Unlike the square, they must be written as
        // integers: 2.0 is refused. A dir of 1 turns the tile by -90 degrees.
        c.blockType = r.IntIn(r.Member(f, "type"), "type", 0, 3);
        c.plugType = r.IntIn(r.Member(f, "kind"), "kind", 0, 3);
        c.dir = r.IntIn(r.Member(f, "dir"), "dir", 0, 3);
        d.fixed.push_back(c);
    }
    // The empty test comes first so that fixed[0] is not touched in an empty list.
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
    // The two lists are matched by index, one position and one angle for each entry, so a
    // difference in length would leave an entry with half its answer.
    if (d.answerDirection.size() != d.answerPosition.size()) {
        top.Fail("\"answerPosition\" and \"answerDirection\" differ in length");
    }
    if (auto it = doc.find("tray"); it != doc.end()) {
        Reader r = top.At("tray");
        // Set even for an empty "tray" object. BuildLevel then copies all five tray numbers, so
        // any not given come from the defaults in LevelTemplateData and not from the Level
        // component.
        d.hasTray = true;
        const json& t = *it;
        // Needed because contains is simply false on a value that is not an object, and a tray
        // written as a list would pass as one with nothing set.
        if (!t.is_object()) r.Fail("is not an object");
        // t is const, and the const [] must not be used with a key that is absent, so each read is
        // guarded by contains.
        if (t.contains("blockStartPos"))
            d.blockStartPos = r.Pair(t["blockStartPos"], "blockStartPos");
        if (t.contains("w_gap")) d.w_gap = r.Float(t["w_gap"], "w_gap");
        if (t.contains("h_gap")) d.h_gap = r.Float(t["h_gap"], "h_gap");
        if (t.contains("blockLen")) d.blockLen = r.Float(t["blockLen"], "blockLen");
        if (t.contains("blockHeight")) d.blockHeight = r.Float(t["blockHeight"], "blockHeight");
    }
    return d;
}

// Strict loader: the first unusable file throws and ends the load. The count comes from the files
// themselves, so with levels 1, 2 and 4 present it returns two and never looks at 4.
std::vector<LevelTemplateData> LoadLevelTemplates(const engine::AssetSource& assets) {
    std::vector<LevelTemplateData> out;
    for (int id = 1;; ++id) {
        const std::string entry = LevelTemplateEntry(id);
        if (!assets.Exists(entry)) break;
        const std::string path = assets.Describe(entry);
        LevelTemplateData d = LoadLevelTemplate(assets, entry);
        if (d.id != id) {
            throw AssetError(path + ": \"id\" is " + std::to_string(d.id) +
                             ", the file name says " + std::to_string(id));
        }
        out.push_back(std::move(d));
    }
    return out;
}

// Tolerant loader: the result has one entry for each number up to count, and a caller tells usable
// levels by an empty problem. GameScene relies on this to keep a null template at a bad level's
// index.
std::vector<LevelTemplateData> ReadLevelTemplates(const engine::AssetSource& assets, int count) {
    std::vector<LevelTemplateData> out;
    for (int id = 1; id <= count; ++id) {
        const std::string entry = LevelTemplateEntry(id);
        const std::string path = assets.Describe(entry);
        LevelTemplateData d;
        if (!assets.Exists(entry)) {
            d.missing = true;
            d.problem = "the file is missing";
        } else {
            try {
                d = LoadLevelTemplate(assets, entry);
                if (d.id != id) {
                    d.problem = "\"id\" is " + std::to_string(d.id) + ", the file name says " +
                                std::to_string(id);
                }
            } catch (const AssetError& e) {
                d = LevelTemplateData{};
                // The message begins with the file's name, which the report gives already.
                const std::string what = e.what();
                // Cuts the path and the two characters of ": " from the front. A message that
                // starts otherwise, as a read error from the source may, is kept whole.
                d.problem = what.starts_with(path + ": ") ? what.substr(path.size() + 2) : what;
            }
        }
        // Set last, for good and bad entries alike, so id follows the slot and not the file: a
        // file in slot 3 that says 7 ends with id 3, and the 7 survives only in problem.
        d.id = id;
        d.file = path;
        out.push_back(std::move(d));
    }
    return out;
}

PaletteData LoadPalette(const engine::AssetSource& assets) {
    const std::string entry = "sprites/palette.json";
    const std::string path = assets.Describe(entry);
    PaletteData d;
    // An absent palette is allowed and gives the default colours, but one that is present and
    // malformed still throws.
    if (!assets.Exists(entry)) return d;
    json doc = ReadJson(assets, entry);
    Reader top(path, "");
    // Writes to out only once the text has parsed as a colour, so a name that is not in the file
    // leaves the default standing.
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

std::vector<SoundRecordData> LoadSoundRecords(const engine::AssetSource& assets) {
    const std::string entry = "sounds/sounds.json";
    const std::string path = assets.Describe(entry);
    json doc = ReadJson(assets, entry);
    Reader top(path, "");
    std::vector<SoundRecordData> out;
    const json& list = top.Array(top.Member(doc, "sounds"), "sounds");
    for (std::size_t i = 0; i < list.size(); ++i) {
        Reader r = top.At("sound " + std::to_string(i));
        const json& s = list[i];
        SoundRecordData d;
        d.use = r.String(r.Member(s, "use"), "use");
        d.clip = r.String(r.Member(s, "clip"), "clip");
        // Kept as a double but held to a float's range, because GameScene later narrows it to a
        // float for the audio clip.
        d.length = r.InFloatRange(r.Member(s, "length"), "length");
        // The optional members keep the struct's defaults when absent: volume 1, not played on
        // awake, not looped.
        if (s.contains("volume")) d.volume = r.Float(s["volume"], "volume");
        if (s.contains("playOnAwake")) d.playOnAwake = r.Bool(s["playOnAwake"], "playOnAwake");
        if (s.contains("loop")) d.loop = r.Bool(s["loop"], "loop");
        out.push_back(std::move(d));
    }
    return out;
}

std::unique_ptr<engine::SkeletonData> ReadDecorationSkeleton(const engine::AssetSource& assets,
                                                             const std::string& entry,
                                                             bool& missing, std::string& problem) {
    // missing is written on each call, whereas problem is written only on failure, so the returned
    // pointer is what tells success.
    missing = !assets.Exists(entry);
    if (missing) {
        problem = assets.Describe(entry) + ": missing";
        return nullptr;
    }
    try {
        return std::make_unique<engine::SkeletonData>(engine::ReadSkeletonData(assets, entry));
    } catch (const engine::SkeletonDataError& e) {
        // Only skeleton data errors become a null result; an exception of another type passes on
        // to the caller.
        problem = e.what();
        return nullptr;
    }
}

std::vector<PieceShapeInfo> PieceShapes(const std::vector<PieceTemplateData>& pieces) {
    std::vector<PieceShapeInfo> out;
    for (const PieceTemplateData& p : pieces)
        out.push_back({p.name, p.columns, p.rows, p.hidden});
    return out;
}

std::vector<PieceTemplateData> LoadPieceTemplates(const std::string& assetsDir) {
    // The opened source is a temporary that lives until the end of this full expression, long
    // enough for the load; the returned templates hold copies and do not refer to it.
    return LoadPieceTemplates(*engine::OpenAssets(assetsDir));
}

std::vector<LevelTemplateData> LoadLevelTemplates(const std::string& assetsDir) {
    return LoadLevelTemplates(*engine::OpenAssets(assetsDir));
}

std::vector<LevelTemplateData> ReadLevelTemplates(const std::string& assetsDir, int count) {
    return ReadLevelTemplates(*engine::OpenAssets(assetsDir), count);
}

}  // namespace scene
