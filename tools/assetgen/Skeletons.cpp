// The skeletons: the splash's logo assembling itself and the board characters' idle and
// celebration, written as the JSON files the game reads.
#include "tools/assetgen/Skeletons.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "tools/assetgen/Mascot.h"
#include "tools/assetgen/Palette.h"
#include "tools/assetgen/Png.h"
#include "tools/assetgen/Sprites.h"

namespace assetgen {
namespace {

using Json = nlohmann::ordered_json;

// Builds keyframed skeletons as JSON and supplies the card sprite the splash needs. Small helpers
// make keys, timelines, bones and attachments; Splash and Character assemble them, and
// SkeletonFiles turns each into text alongside the mascot's. GenerateSkeletons writes those texts
// to disk, while SkeletonSprites pairs sprite names with the functions that draw them. Timelines,
// bones, attachments and sprites are tied together only by name, so a renamed string has to change
// everywhere it appears.
constexpr int kBoardPad = 32;
// Three cells with the padding on both sides; also the card's attachment size, so the sprite is
// listed at its drawn size.
constexpr int kSplashBoard = 3 * kCellPixels + 2 * kBoardPad;

// Three decimals: the files stay short and the same on every compiler.
double R(double v) {
    const double r = std::round(v * 1000) / 1000;
    // A small negative such as -0.0002 rounds to negative zero, which would be written as "-0.0";
    // this makes it plain zero.
    return r == 0 ? 0.0 : r;
}

// A null curve leaves the field out, as the last key of each timeline built here does.
Json WithCurve(Json key, const char* curve) {
    if (curve != nullptr) key["curve"] = curve;
    return key;
}
// Keys of translate and scale timelines.
Json XY(double time, double x, double y, const char* curve = nullptr) {
    return WithCurve(Json{{"time", R(time)}, {"x", R(x)}, {"y", R(y)}}, curve);
}
Json Angle(double time, double angle, const char* curve = nullptr) {
    return WithCurve(Json{{"time", R(time)}, {"angle", R(angle)}}, curve);
}
// Colours are #rrggbbaa strings: "#ffffff00" is fully clear and "#ffffffff" leaves the sprite
// opaque.
Json Tint(double time, const char* color, const char* curve = nullptr) {
    return WithCurve(Json{{"time", R(time)}, {"color", color}}, curve);
}
Json BoneTimeline(const std::string& bone, const char* property, Json keys) {
    return Json{{"bone", bone}, {"property", property}, {"keys", std::move(keys)}};
}
Json ColorTimeline(const std::string& attachment, Json keys) {
    return Json{{"attachment", attachment}, {"property", "color"}, {"keys", std::move(keys)}};
}
// Defaults are left out of the JSON: no parent for a root, no position at the origin, no scale at
// 1.
Json Bone(const std::string& name, const char* parent, double x, double y, double scale = 1) {
    Json b{{"name", name}};
    if (parent != nullptr) b["parent"] = parent;
    // Both coordinates are written when either is set, so a bone at (0, feet) still lists its x.
    if (x != 0 || y != 0) {
        b["x"] = R(x);
        b["y"] = R(y);
    }
    if (scale != 1) {
        b["scaleX"] = R(scale);
        b["scaleY"] = R(scale);
    }
    return b;
}
// The offset and colour are optional in the same way; order sets the stacking, and the splash
// numbers its layers from the card at 0 to the burst at 4.
Json Attachment(const std::string& name, const std::string& bone, const std::string& sprite,
                int width, int height, int order, double y = 0, const char* color = nullptr) {
    Json a{{"name", name},   {"bone", bone},     {"sprite", sprite},
           {"width", width}, {"height", height}, {"order", order}};
    if (y != 0) a["y"] = R(y);
    if (color != nullptr) a["color"] = color;
    return a;
}

// The logo: a small board card pops up, four pieces fly in turning a quarter turn and snap
// around the middle socket like a pinwheel, a plug drops into the socket and a burst fades.
// Every timeline ends on the setup pose, so the last frame is the finished logo.
Json Splash() {
    Json bones = Json::array({Bone("root", nullptr, 0, 0), Bone("board", "root", 0, 0)});
    Json attachments =
        Json::array({Attachment("board", "board", "splash/board", kSplashBoard, kSplashBoard, 0)});
    Json timelines = Json::array();
    // Overshoots into place by 0.35 s, rests, then bumps to 1.05 from 1.3 s, the moment the plug
    // lands.
    timelines.push_back(BoneTimeline(
        "board", "scale",
        Json::array({XY(0, 0.2, 0.2, "backOut"), XY(0.35, 1, 1), XY(1.3, 1, 1, "easeOut"),
                     XY(1.4, 1.05, 1.05, "easeInOut"), XY(1.55, 1, 1)})));
    timelines.push_back(
        ColorTimeline("board", Json::array({Tint(0, "#ffffff00"), Tint(0.2, "#ffffffff")})));

    struct Piece {
        const char* name;
        const char* sprite;
        int width, height;
        double x, y;    // resting place on the card, units
        double dx, dy;  // where it flies in from, relative to its place
        double turn;    // its angle when it sets off
    };
    // Bone positions are in units of 100 pixels, with y pointing up, unlike the canvas.
    const double cell = kCellPixels / 100.0;
    // Each piece covers two cells, so its centre sits half a cell off along its length. The top
    // one takes the left and middle cells of the top row, the right one the upper two of the right
    // column, and so on round; together they cover the eight cells around the socket.
    const Piece pieces[] = {
        {"top", "piece/2x1", 256, 128, -cell / 2, cell, 0, 5, 90},
        {"right", "piece/1x2", 128, 256, cell, cell / 2, 5, 0, -90},
        {"bottom", "piece/2x1", 256, 128, cell / 2, -cell, 0, -5, 90},
        {"left", "piece/1x2", 128, 256, -cell, -cell / 2, -5, 0, -90},
    };
    for (int k = 0; k < 4; ++k) {
        const Piece& p = pieces[k];
        const std::string bone = std::string("piece_") + p.name;
        bones.push_back(Bone(bone, "board", p.x, p.y));
        attachments.push_back(Attachment(bone, bone, p.sprite, p.width, p.height, 2));
        // Pieces start at 0.25, 0.40, 0.55 and 0.70 s. The last arrives at 1.05 s, just when the
        // plug starts to fall, so changing this spacing means moving the plug's keys too.
        const double start = 0.25 + 0.15 * k;
        const double arrive = start + 0.35;
        // Keys hold full positions, not offsets from the bone, so the resting place is added in.
        // The first two keys are equal to make the piece wait for its start.
        timelines.push_back(BoneTimeline(
            bone, "translate",
            Json::array({XY(0, p.x + p.dx, p.y + p.dy),
                         XY(start, p.x + p.dx, p.y + p.dy, "backOut"), XY(arrive, p.x, p.y)})));
        timelines.push_back(BoneTimeline(
            bone, "rotate",
            Json::array({Angle(0, p.turn), Angle(start, p.turn, "easeOut"), Angle(arrive, 0)})));
        // Hidden while it waits, then faded in over the first 0.1 s of flight.
        timelines.push_back(
            ColorTimeline(bone, Json::array({Tint(0, "#ffffff00"), Tint(start, "#ffffff00"),
                                             Tint(start + 0.1, "#ffffffff")})));
    }

    bones.push_back(Bone("plug", "board", 0, 0));
    attachments.push_back(Attachment("plug", "plug", "plug/cross", kCellPixels, kCellPixels, 3));
    // Waits 3 units above the socket and lands at 1.3 s; the squash, the card's bump and the burst
    // are all timed to that moment.
    timelines.push_back(BoneTimeline(
        "plug", "translate", Json::array({XY(0, 0, 3), XY(1.05, 0, 3, "easeIn"), XY(1.3, 0, 0)})));
    // Flattens on impact, wider by 0.18 and shorter by the same, then recovers.
    timelines.push_back(
        BoneTimeline("plug", "scale",
                     Json::array({XY(0, 1, 1), XY(1.3, 1, 1, "easeOut"),
                                  XY(1.36, 1.18, 0.82, "easeInOut"), XY(1.5, 1, 1)})));
    timelines.push_back(ColorTimeline(
        "plug",
        Json::array({Tint(0, "#ffffff00"), Tint(1.05, "#ffffff00"), Tint(1.12, "#ffffffff")})));

    // The burst ends grown and clear; its setup pose is that end.
    bones.push_back(Bone("burst", "root", 0, 0, 1.3));
    attachments.push_back(Attachment("burst", "burst", "fx/finish", 600, 600, 4, 0, "#ffffff00"));
    timelines.push_back(BoneTimeline(
        "burst", "scale",
        Json::array({XY(0, 0.3, 0.3), XY(1.3, 0.3, 0.3, "easeOut"), XY(1.8, 1.3, 1.3)})));
    timelines.push_back(ColorTimeline(
        "burst", Json::array({Tint(0, "#ffffff00"), Tint(1.3, "#ffffff00"),
                              Tint(1.36, "#ffffffd0", "easeIn"), Tint(1.8, "#ffffff00")})));

    // The duration matches the burst's last key at 1.8 s; a later key anywhere needs a longer
    // duration.
    Json animation{{"name", "animation"}, {"duration", 1.8}, {"timelines", std::move(timelines)}};
    return Json{{"skeleton", "splash"},
                {"bones", std::move(bones)},
                {"attachments", std::move(attachments)},
                {"animations", Json::array({std::move(animation)})}};
}

// A board character on one bone at its feet, so it squashes and sways from the ground up.
// "idle" breathes and sways slowly (a little slower for each character, so they never move in
// step); "end" hops for joy with a warm flush and settles, round and round.
Json Character(int index) {
    const double feet = -0.86;  // the sprite's ground shadow, below its centre
    // Even and odd characters lean opposite ways first.
    const double sway = index % 2 == 0 ? 2.5 : -2.5;
    // Character 0 takes 2 s per loop and character 4 takes 2.6 s; the keys are fractions of d, so
    // they stretch with it.
    const double d = 2.0 + 0.15 * index;
    const std::string sprite = "character/" + std::to_string(index);
    // Each timeline ends on the values it began with, so the loop has no jump. Width and height
    // change in opposite directions, and the small lift of 0.04 comes with the tall, narrow phase.
    // Translate keys include feet because they replace the bone's position.
    Json idle{
        {"name", "idle"},
        {"duration", R(d)},
        {"timelines",
         Json::array(
             {BoneTimeline(
                  "body", "scale",
                  Json::array({XY(0, 1, 1, "easeInOut"), XY(d / 4, 1.035, 0.965, "easeInOut"),
                               XY(d / 2, 1, 1, "easeInOut"),
                               XY(3 * d / 4, 0.975, 1.03, "easeInOut"), XY(d, 1, 1)})),
              BoneTimeline("body", "rotate",
                           Json::array({Angle(0, 0, "easeInOut"), Angle(d / 4, sway, "easeInOut"),
                                        Angle(3 * d / 4, -sway, "easeInOut"), Angle(d, 0)})),
              BoneTimeline(
                  "body", "translate",
                  Json::array({XY(0, 0, feet), XY(d / 2, 0, feet, "easeInOut"),
                               XY(3 * d / 4, 0, feet + 0.04, "easeInOut"), XY(d, 0, feet)}))})}};
    const double tilt = 2 * sway;
    // Crouches until 0.15 s, rises 0.45 units by 0.45 s and lands at 0.75 s, upright again and
    // slightly squashed. The scale settles at 0.9 s, leaving 0.3 s of rest before the loop
    // repeats.
    Json end{
        {"name", "end"},
        {"duration", 1.2},
        {"timelines",
         Json::array(
             {BoneTimeline("body", "scale",
                           Json::array({XY(0, 1, 1, "easeOut"), XY(0.15, 1.12, 0.86, "easeOut"),
                                        XY(0.35, 0.92, 1.12, "easeInOut"), XY(0.6, 1, 1, "easeOut"),
                                        XY(0.75, 1.06, 0.94, "easeOut"), XY(0.9, 1, 1)})),
              BoneTimeline("body", "translate",
                           Json::array({XY(0, 0, feet), XY(0.15, 0, feet, "easeOut"),
                                        XY(0.45, 0, feet + 0.45, "easeIn"), XY(0.75, 0, feet)})),
              BoneTimeline("body", "rotate",
                           Json::array({Angle(0, 0), Angle(0.15, 0, "easeInOut"),
                                        Angle(0.35, tilt, "easeInOut"),
                                        Angle(0.55, -tilt, "easeInOut"), Angle(0.75, 0)})),
              ColorTimeline("body", Json::array({Tint(0, "#ffffffff", "easeOut"),
                                                 Tint(0.35, "#fff1cfff", "easeInOut"),
                                                 Tint(0.8, "#ffffffff")}))})}};
    // The attachment's offset of -feet cancels the bone's: -0.86 + 0.86 = 0. The sprite stays
    // centred on the skeleton's origin while scaling and turning about its feet. Bone and
    // attachment are both called "body", so the bone and colour timelines name the same string.
    return Json{
        {"skeleton", "character_" + std::to_string(index)},
        {"bones", Json::array({Bone("root", nullptr, 0, 0), Bone("body", "root", 0, feet)})},
        {"attachments", Json::array({Attachment("body", "body", sprite, 200, 200, 0, -feet)})},
        {"animations", Json::array({std::move(idle), std::move(end)})},
        {"mixes", Json::array({Json{{"from", "idle"}, {"to", "end"}, {"duration", 0.2}},
                               Json{{"from", "end"}, {"to", "idle"}, {"duration", 0.3}}})},
        {"defaultMix", 0.2}};
}

// The splash's card: a 3 x 3 board with a cross socket in the middle square.
Image RenderSplashBoard() {
    const Palette& pal = Colors();
    Image img(kSplashBoard, kSplashBoard);
    const float half = static_cast<float>(kSplashBoard) / 2;
    // Painted back to front: a soft shadow set 8 pixels lower, a darker rim, then the face.
    img.Fill(RoundBox({half, half + 8}, {half - 6, half - 10}, 44), WithAlpha(pal.ink, 0.18f),
             10.0f);
    img.Fill(RoundBox({half, half}, {half - 4, half - 4}, 40), Darken(pal.boardEdge, 0.15f));
    // Inset 6 pixels further than the rim with a corner radius 6 smaller, so the rim keeps an even
    // width around the corners.
    img.Fill(RoundBox({half, half}, {half - 10, half - 10}, 34), pal.boardEdge);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const bool middle = row == 1 && col == 1;
            // The middle cell is centred on the card, which is where Splash drops the plug at (0,
            // 0) and what the piece positions are measured from.
            img.Draw(middle ? RenderBoardSlot(Connector::Cross) : RenderBoardSquare(),
                     kBoardPad + col * kCellPixels, kBoardPad + row * kCellPixels);
        }
    }
    return img;
}

}  // namespace

// The ordered JSON type keeps keys in insertion order, so the text follows the order of the
// builders above. Generated skeletons are indented by one space and end in a newline; the mascot's
// text is passed on as it comes.
std::vector<std::pair<std::string, std::string>> SkeletonFiles() {
    std::vector<std::pair<std::string, std::string>> out;
    out.push_back({"splash", Splash().dump(1) + "\n"});
    for (int i = 0; i < kCharacterCount; ++i)
        out.push_back({"character_" + std::to_string(i), Character(i).dump(1) + "\n"});
    out.push_back({"mascot", MascotSkeletonJson()});
    return out;
}

// Logs each file after its write returns, by its path inside the assets folder; a failed write
// throws and stops the remaining files.
void GenerateSkeletons(const std::string& assetsDir, std::ostream& log) {
    for (const auto& [name, text] : SkeletonFiles()) {
        WriteFileText(assetsDir + "/skeletons/" + name + ".json", text);
        log << "skeletons/" << name << ".json\n";
    }
}

std::vector<std::pair<std::string, std::function<Image()>>> SkeletonSprites() {
    auto out = MascotSprites();
    // The name must match the sprite that Splash's board attachment asks for. The function is
    // stored, not called, so the card is drawn only when the caller runs it.
    out.insert(out.begin(), {"splash/board", RenderSplashBoard});
    return out;
}

}  // namespace assetgen
