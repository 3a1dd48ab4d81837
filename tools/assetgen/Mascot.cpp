// The mascot: its body, face parts and hands as separate sprites on bones, so "stand" and "eat"
// can move and swap them.
#include "tools/assetgen/Mascot.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "tools/assetgen/Palette.h"

namespace assetgen {
namespace {

using Json = nlohmann::ordered_json;

// Draws the mascot's parts as separate sprites and writes the skeleton JSON that places and
// animates them. MascotSprites pairs sprite names with render functions, and MascotSkeletonJson
// refers to the same names, so a rename has to be made in both. Ux and Uy turn pixels of the body
// sprite into skeleton units, which ties the bone positions to the drawing. Open and closed eyes
// and mouths are all attached at once and are swapped by their alpha. The small JSON helpers round
// the numbers and leave out what is not set.
const Color kWhite{1, 1, 1, 1};
const Color kBody = Hex("#5bc0b4");  // the game's aqua, as its main buttons
const Color kMouth = Hex("#7a2e42");
const Color kTongue = Hex("#ff8fa3");

constexpr float kFeet = 222;  // the body sprite's ground line, px from its top

// The body sprite's pixel (x, y) in skeleton units from the feet.
double Ux(float x) {
    // 120 is the middle of the 240 px sprite and 100 px make one unit, so x 214 becomes 0.94.
    return (x - 120.0f) / 100.0;
}
double Uy(float y) {
    return (kFeet - y) / 100.0;
}

Image RenderBody() {
    const Palette& pal = Colors();
    Image img(240, 240);
    const Color outline = Darken(kBody, 0.42f);
    img.Fill(Ellipse({120, kFeet}, {74, 9}), WithAlpha(pal.ink, 0.22f), 6.0f);
    for (float x : {88.0f, 152.0f}) {
        // Centred at y 210 with a radius of 12, the feet end at y 222, which is kFeet and so
        // height 0 in the skeleton.
        const Sdf foot = Ellipse({x, 210}, {22, 12});
        img.Fill(Grow(foot, 4), outline);
        img.Fill(foot, Darken(kBody, 0.12f));
    }
    // Round ears with a pink inside, then the body over their roots.
    for (float x : {62.0f, 178.0f}) {
        const Sdf ear = Circle({x, 58}, 26);
        img.Fill(Grow(ear, 4), outline);
        img.Fill(ear, kBody);
        img.Fill(Circle({x, 60}, 13), WithAlpha(kTongue, 0.8f), 2.0f);
    }
    // The lower ellipse fills out the base: at y 200 the large one reaches only about 49 px to
    // each side, the lower one about 56. The smooth union hides the join.
    const Sdf body = SmoothUnion(Ellipse({120, 128}, {96, 84}), Ellipse({120, 170}, {84, 40}), 16);
    img.Fill(Grow(body, 4), outline);
    img.Fill(body, Linear({0, 44}, Lighten(kBody, 0.3f), {0, 212}, kBody));
    // Cream belly, cheeks and a soft top light.
    img.Fill(Ellipse({120, 168}, {56, 40}), WithAlpha(pal.cream, 0.92f), 2.0f);
    for (float side : {-1.0f, 1.0f})
        img.Fill(Ellipse({120 + side * 58, 126}, {15, 9}), WithAlpha(pal.blush, 0.6f), 5.0f);
    img.Fill(Ellipse({86, 74}, {24, 12}), WithAlpha(kWhite, 0.4f), 6.0f);
    return img;
}

// Eyes 60 px apart in a 140 x 60 sprite; open, or closed in two happy arcs.
Image RenderEyes(bool open) {
    const Palette& pal = Colors();
    Image img(140, 60);
    for (float side : {-1.0f, 1.0f}) {
        // The eyes sit at x 40 and 100 in both versions, so swapping the sprites does not shift
        // them.
        const Vec2 eye{70 + side * 30, 30};
        if (open) {
            img.Fill(Ellipse(eye, {11, 14}), pal.ink);
            img.Fill(Circle(eye + Vec2{3, -5}, 4), kWhite);
            img.Fill(Circle(eye + Vec2{-3, 5}, 1.8f), WithAlpha(kWhite, 0.7f));
        } else {
            // The half plane runs through the ring's centre and leaves half a circle, whose ends
            // lie a full radius of 11 px to each side; the circles below round them off.
            const Sdf arc =
                Intersect(Ring(eye + Vec2{0, 6}, 11, 3), HalfPlane(eye + Vec2{0, 6}, {0, 1}));
            img.Fill(arc, pal.ink);
            for (float end : {-11.0f, 11.0f})
                img.Fill(Circle(eye + Vec2{end, 6}, 3), pal.ink);
        }
    }
    return img;
}

Image RenderMouth() {
    const Palette& pal = Colors();
    Image img(60, 40);
    const Vec2 m{30, 12};
    const float r = 13, cut = 4;
    // Cutting 4 px off the centre puts the ends of the arc at sqrt(169 - 16), about 12.4 px to
    // each side.
    Sdf smile = Intersect(Ring(m, r, 3), HalfPlane(m + Vec2{0, cut}, {0, -1}));
    const float end = std::sqrt(r * r - cut * cut);
    smile = Union(smile, Circle(m + Vec2{-end, cut}, 3));
    smile = Union(smile, Circle(m + Vec2{end, cut}, 3));
    img.Fill(smile, pal.ink);
    return img;
}

Image RenderMouthOpen() {
    const Palette& pal = Colors();
    Image img(80, 70);
    const Sdf mouth = Ellipse({40, 35}, {27, 24});
    img.Fill(Grow(mouth, 3.5f), pal.ink);
    img.Fill(mouth, kMouth);
    // The tongue would reach y 63 while the mouth ends at y 59, so it is clipped to the mouth to
    // keep it off the lip.
    img.Fill(Intersect(Ellipse({40, 52}, {17, 11}), mouth), kTongue);
    return img;
}

Image RenderHand() {
    Image img(48, 48);
    const Sdf hand = Circle({24, 24}, 17);
    // The same darkening as the body's outline, so a hand lying over the body's edge matches it.
    img.Fill(Grow(hand, 4), Darken(kBody, 0.42f));
    img.Fill(hand, Linear({0, 8}, Lighten(kBody, 0.25f), {0, 40}, kBody));
    return img;
}

// A soft white ring with a brighter head, tinted by the game: turning, the head shows it turn.
Image RenderRing() {
    Image img(256, 256);
    const Vec2 c{128, 128};
    img.Fill(Ring(c, 104, 7), WithAlpha(kWhite, 0.35f), 10.0f);
    img.Fill(Ring(c, 104, 3), WithAlpha(kWhite, 0.7f), 2.0f);
    for (int k = 0; k < 3; ++k) {
        // 2.0944 radians is a third of a circle, so the three heads are evenly spaced and the ring
        // looks the same again after every 120 degrees.
        const float a = 2.0944f * static_cast<float>(k);
        const Vec2 head = c + Vec2{std::cos(a) * 104, std::sin(a) * 104};
        img.Fill(Circle(head, 14), WithAlpha(kWhite, 0.45f), 12.0f);
        img.Fill(Circle(head, 6), kWhite, 2.0f);
    }
    return img;
}

// Three decimals: the file stays short and the same on every compiler.
double R(double v) {
    const double r = std::round(v * 1000) / 1000;
    // A tiny negative such as -0.0001 rounds to minus zero, which would be written as -0.0; this
    // makes it a plain 0.0.
    return r == 0 ? 0.0 : r;
}
Json Key(double time, const char* curve) {
    Json k{{"time", R(time)}};
    // Without a curve the key has no "curve" entry at all, rather than a null one.
    if (curve != nullptr) k["curve"] = curve;
    return k;
}
Json XY(double time, double x, double y, const char* curve = nullptr) {
    Json k = Key(time, curve);
    k["x"] = R(x);
    k["y"] = R(y);
    return k;
}
Json Angle(double time, double angle, const char* curve = nullptr) {
    Json k = Key(time, curve);
    k["angle"] = R(angle);
    return k;
}
Json Tint(double time, const char* color, const char* curve = nullptr) {
    Json k = Key(time, curve);
    k["color"] = color;
    return k;
}
Json Timeline(const char* bone, const char* property, Json keys) {
    return Json{{"bone", bone}, {"property", property}, {"keys", std::move(keys)}};
}
// An overload beside the palette's Colors(), told apart by its arguments. Its track names an
// attachment, where Timeline names a bone.
Json Colors(const char* attachment, Json keys) {
    return Json{{"attachment", attachment}, {"property", "color"}, {"keys", std::move(keys)}};
}
// Shown (1) or hidden (0) from each key's time on.
Json Shown(const char* attachment, std::initializer_list<std::pair<double, bool>> keys) {
    Json out = Json::array();
    for (const auto& [time, shown] : keys)
        out.push_back(Tint(time, shown ? "#ffffffff" : "#ffffff00", "stepped"));
    return Colors(attachment, std::move(out));
}
Json Bone(const char* name, const char* parent, double x, double y) {
    Json b{{"name", name}};
    if (parent != nullptr) b["parent"] = parent;
    // Position is left out only when both parts are zero; a bone with one of them set gets both.
    // Attachment below decides on x and y separately.
    if (x != 0 || y != 0) {
        b["x"] = R(x);
        b["y"] = R(y);
    }
    return b;
}
Json Attachment(const char* name, const char* bone, const char* sprite, int width, int height,
                int order, double x, double y, const char* color = nullptr) {
    Json a{{"name", name},   {"bone", bone},     {"sprite", sprite},
           {"width", width}, {"height", height}, {"order", order}};
    if (x != 0) a["x"] = R(x);
    if (y != 0) a["y"] = R(y);
    if (color != nullptr) a["color"] = color;
    return a;
}

}  // namespace

// Nothing is drawn until the caller runs a function. The ring is not attached in the skeleton
// below, and the skeleton's snack uses "plug/double", which is not in this list.
std::vector<std::pair<std::string, std::function<Image()>>> MascotSprites() {
    return {{"mascot/body", RenderBody},
            {"mascot/eyes", [] { return RenderEyes(true); }},
            {"mascot/eyes_closed", [] { return RenderEyes(false); }},
            {"mascot/mouth", RenderMouth},
            {"mascot/mouth_open", RenderMouthOpen},
            {"mascot/hand", RenderHand},
            {"mascot/ring", RenderRing}};
}

// Builds bones, attachments, both animations and their crossfades from one set of positions, so
// that the resting keys of the animations agree with the setup pose. Change a position here and
// not in a single key.
std::string MascotSkeletonJson() {
    // The face bone sits between the eyes and the mouth; the hands at the body's sides.
    const double faceY = Uy(132);
    // The right hand's place, 0.94 across and 0.72 up; the left hand uses the same values with x
    // negated.
    const double handX = Ux(214);
    const double handY = Uy(150);
    // Measured from the face bone, the mouth's parent: 0.72 - 0.9 = -0.18.
    const double mouthY = Uy(150) - faceY;
    // Above the body sprite, whose top edge is at 2.22, so the plug has room to fall.
    const double snackTop = 2.9;
    // Face and hands hang from the body and follow its squash and stretch. The snack hangs from
    // the root, so its fall is not bent by them.
    Json bones =
        Json::array({Bone("root", nullptr, 0, 0), Bone("body", "root", 0, 0),
                     Bone("face", "body", 0, faceY), Bone("hand_l", "body", -handX, handY),
                     Bone("hand_r", "body", handX, handY), Bone("snack", "root", 0, snackTop)});
    // Offsets place a sprite's centre relative to its bone: the body's middle, pixel row 120, is
    // 1.02 above the feet. The open mouth, closed eyes and snack start with zero alpha, so the
    // setup pose shows one face and no plug.
    Json attachments = Json::array(
        {Attachment("body", "body", "mascot/body", 240, 240, 0, 0, Uy(120)),
         Attachment("mouth", "face", "mascot/mouth", 60, 40, 1, 0, mouthY + 0.06),
         Attachment("mouth_open", "face", "mascot/mouth_open", 80, 70, 2, 0, mouthY, "#ffffff00"),
         Attachment("eyes", "face", "mascot/eyes", 140, 60, 3, 0, Uy(112) - faceY),
         Attachment("eyes_closed", "face", "mascot/eyes_closed", 140, 60, 3, 0, Uy(112) - faceY,
                    "#ffffff00"),
         Attachment("hand_l", "hand_l", "mascot/hand", 48, 48, 4, 0, 0),
         Attachment("hand_r", "hand_r", "mascot/hand", 48, 48, 4, 0, 0),
         Attachment("snack", "snack", "plug/double", 72, 72, 5, 0, 0, "#ffffff00")});

    // 2.4 s of breathing, the hands bobbing a beat apart, one blink.
    const double d = 2.4;
    // First and last keys of each moving track are equal, so the loop closes without a jump.
    // Translate keys hold the whole position and not an offset, which is why the face rests at
    // faceY and dips to faceY - 0.025 halfway, at 1.2 s. The two eye tracks are opposites: both
    // switch at 1.8 and 1.95, and changing one alone would show both pairs of eyes or none.
    Json stand{
        {"name", "stand"},
        {"duration", d},
        {"timelines",
         Json::array(
             {Timeline("body", "scale",
                       Json::array({XY(0, 1, 1, "easeInOut"), XY(d / 2, 1.03, 0.97, "easeInOut"),
                                    XY(d, 1, 1)})),
              Timeline("face", "translate",
                       Json::array({XY(0, 0, faceY, "easeInOut"),
                                    XY(d / 2, 0, faceY - 0.025, "easeInOut"), XY(d, 0, faceY)})),
              Timeline("hand_l", "rotate",
                       Json::array(
                           {Angle(0, 0, "easeInOut"), Angle(d / 2, 10, "easeInOut"), Angle(d, 0)})),
              Timeline("hand_r", "rotate",
                       Json::array({Angle(0, 0, "easeInOut"), Angle(d / 2, -10, "easeInOut"),
                                    Angle(d, 0)})),
              Shown("eyes", {{0, true}, {1.8, false}, {1.95, true}}),
              Shown("eyes_closed", {{0, false}, {1.8, true}, {1.95, false}})})}};

    // 1.6 s (0.8 s at the double speed it plays at): a plug drops in, three chomps, a happy
    // squash; everything ends on the setup pose. The mouth first opens once the 0.5 s
    // crossfade from "stand" is over, so the two mouths never show blended.
    const double mouthTop = faceY + mouthY;
    // The snack hangs from the root, so its target adds the face's height back: 0.9 - 0.18 = 0.72.
    // It falls from 0.2 to 0.62 s, into a mouth open since 0.52, then fades out and reaches its
    // smallest size at 0.68, just as the mouth shuts and the body is squashed widest. The mouth
    // tracks mirror each other key by key, as do the eye tracks, so a time moved in one must move
    // in its partner. The last movement ends at 1.5 s, within the 1.6 s duration.
    Json eat{
        {"name", "eat"},
        {"duration", 1.6},
        {"timelines",
         Json::array(
             {Timeline("snack", "translate",
                       Json::array({XY(0, 0, snackTop), XY(0.2, 0, snackTop, "easeIn"),
                                    XY(0.62, 0, mouthTop)})),
              Timeline("snack", "rotate",
                       Json::array({Angle(0, -20), Angle(0.2, -20, "easeIn"), Angle(0.62, 25)})),
              Timeline("snack", "scale",
                       Json::array({XY(0, 1, 1), XY(0.52, 1, 1, "easeIn"), XY(0.68, 0.3, 0.3)})),
              Colors("snack", Json::array({Tint(0, "#ffffff00"), Tint(0.15, "#ffffffff"),
                                           Tint(0.62, "#ffffffff"), Tint(0.68, "#ffffff00")})),
              Shown("mouth_open", {{0, false},
                                   {0.52, true},
                                   {0.68, false},
                                   {0.85, true},
                                   {1.0, false},
                                   {1.12, true},
                                   {1.26, false}}),
              Shown("mouth", {{0, true},
                              {0.52, false},
                              {0.68, true},
                              {0.85, false},
                              {1.0, true},
                              {1.12, false},
                              {1.26, true}}),
              Shown("eyes", {{0, true}, {0.68, false}, {1.35, true}}),
              Shown("eyes_closed", {{0, false}, {0.68, true}, {1.35, false}}),
              Timeline(
                  "body", "scale",
                  Json::array({XY(0, 1, 1, "easeOut"), XY(0.3, 0.94, 1.08, "easeInOut"),
                               XY(0.68, 1.12, 0.9, "easeOut"), XY(0.85, 0.97, 1.04, "easeInOut"),
                               XY(1.05, 1.06, 0.95, "easeInOut"), XY(1.4, 1, 1)})),
              Timeline("face", "translate",
                       Json::array({XY(0, 0, faceY, "easeOut"), XY(0.3, 0, faceY + 0.06, "easeIn"),
                                    XY(0.68, 0, faceY - 0.05, "easeInOut"), XY(1.4, 0, faceY)})),
              Timeline("hand_l", "rotate",
                       Json::array({Angle(0, 0, "easeOut"), Angle(0.3, -50, "easeInOut"),
                                    Angle(0.68, 0, "easeInOut"), Angle(0.9, 15, "easeInOut"),
                                    Angle(1.2, -10, "easeInOut"), Angle(1.5, 0)})),
              Timeline("hand_r", "rotate",
                       Json::array({Angle(0, 0, "easeOut"), Angle(0.3, 50, "easeInOut"),
                                    Angle(0.68, 0, "easeInOut"), Angle(0.9, -15, "easeInOut"),
                                    Angle(1.2, 10, "easeInOut"), Angle(1.5, 0)}))})}};

    // The ordered JSON type keeps the keys as listed here, so the same values give the same text.
    // Each crossfade direction needs its own entry.
    Json doc{{"skeleton", "mascot"},
             {"bones", std::move(bones)},
             {"attachments", std::move(attachments)},
             {"animations", Json::array({std::move(stand), std::move(eat)})},
             {"mixes", Json::array({Json{{"from", "stand"}, {"to", "eat"}, {"duration", 0.5}},
                                    Json{{"from", "eat"}, {"to", "stand"}, {"duration", 0.5}}})}};
    return doc.dump(1) + "\n";
}

}  // namespace assetgen
