// UI glyphs, the present boxes and the cross-promotion icons.
#include <map>

#include "tools/TexGen.h"

namespace tex {
namespace {

// Angle 0 points right and angles grow anticlockwise, since y runs up in painter coordinates:
// Polar(0.7, kPi / 2) is (0, 0.7).
V2 Polar(float r, float a) {
    return {r * std::cos(a), r * std::sin(a)};
}

float Gear(V2 p) {
    float a = std::atan2(p.y, p.x);
    float teeth = Smooth(-0.25f, 0.25f, std::cos(a * 8)) * 0.14f;
    return std::max(Len(p) - (0.62f + teeth), -Circle(p, {0, 0}, 0.24f));
}

// Returns a signed distance, negative inside the glyph. Parts are joined with min and cut away
// with max(shape, -hole), so a cut affects what was joined before it and spares what is joined
// later. Every name in IconNames has a branch here; any other name falls through to the disc at
// the end.
float Glyph(const std::string& name, V2 p) {
    if (name == "gem") {
        float outline = Polygon(p, {{-0.8f, 0.3f}, {-0.45f, 0.7f}, {0.45f, 0.7f}, {0.8f, 0.3f}, {0, -0.8f}});
        // Facet cuts as thin gaps so the tinted gem still reads as cut stone.
        float cuts = std::min(
            {Segment(p, {-0.8f, 0.3f}, {0.8f, 0.3f}, 0.03f), Segment(p, {-0.3f, 0.3f}, {0, -0.8f}, 0.03f),
             Segment(p, {0.3f, 0.3f}, {0, -0.8f}, 0.03f), Segment(p, {-0.45f, 0.7f}, {-0.3f, 0.3f}, 0.03f),
             Segment(p, {0.45f, 0.7f}, {0.3f, 0.3f}, 0.03f), Segment(p, {0, 0.7f}, {-0.3f, 0.3f}, 0.03f),
             Segment(p, {0, 0.7f}, {0.3f, 0.3f}, 0.03f)});
        // Within 0.03 of a facet line cuts is negative, so -cuts is positive and max pushes those
        // points outside the gem.
        return std::max(outline, -cuts);
    }
    if (name == "star") return Star(p, {0, -0.04f}, 0.85f, 5, 0.45f) + 0.0f;
    // Subtracting 0.06 moves the edge outwards by that much and rounds the corners; the right tip
    // goes from x = 0.72 to 0.78.
    if (name == "play") return Polygon(p, {{-0.45f, 0.72f}, {0.72f, 0}, {-0.45f, -0.72f}}) - 0.06f;
    if (name == "pause")
        return std::min(Box(p, {-0.3f, 0}, {0.17f, 0.7f}, 0.08f), Box(p, {0.3f, 0}, {0.17f, 0.7f}, 0.08f));
    if (name == "home") {
        float roof = Polygon(p, {{-0.85f, 0.05f}, {0, 0.8f}, {0.85f, 0.05f}});
        // The walls reach y = 0.07 while the roof starts at 0.05, and this overlap keeps a gap
        // from showing between them.
        float body = Box(p, {0, -0.35f}, {0.55f, 0.42f});
        // Reaches down to -0.78, just past the foot of the walls at -0.77, so the doorway is open
        // at the bottom.
        float door = Box(p, {0, -0.5f}, {0.16f, 0.28f}, 0.04f);
        return std::max(std::min(roof, body), -door);
    }
    if (name == "restart") {
        // A ring open at the upper right, its arrow head pointing clockwise into the gap.
        const float a0 = 0.3f * kPi;
        float arc = Arc(p, {0, 0}, 0.56f, a0, 1.95f * kPi, 0.11f);
        // normal points outwards from the ring and along is the clockwise tangent at the arc's
        // start, so the head follows a0 if that angle changes. The head's base is 0.54 wide
        // against a stroke of 0.22.
        V2 end = Polar(0.56f, a0), normal{std::cos(a0), std::sin(a0)}, along{std::sin(a0), -std::cos(a0)};
        float head = Polygon(p, {end + normal * 0.27f, end + along * 0.32f, end - normal * 0.27f});
        return std::min(arc, head);
    }
    if (name == "video") {
        float body = Box(p, {-0.15f, 0}, {0.55f, 0.42f}, 0.12f);
        float lens = Polygon(p, {{0.35f, 0.05f}, {0.85f, 0.4f}, {0.85f, -0.4f}, {0.35f, -0.05f}});
        float play = Polygon(p, {{-0.32f, 0.22f}, {0.08f, 0}, {-0.32f, -0.22f}});
        // The play mark is cut after body and lens are joined, so it shows as a hole in the
        // finished camera.
        return std::max(std::min(body, lens), -play);
    }
    if (name == "close")
        return std::min(Segment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.14f),
                        Segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.14f));
    if (name == "settings") return Gear(p);
    if (name == "store") {
        float bag = Box(p, {0, -0.22f}, {0.62f, 0.55f}, 0.1f);
        // Centred on y = 0.33, the top edge of the bag (-0.22 + 0.55), so the half circle springs
        // straight from it.
        float handle = Arc(p, {0, 0.33f}, 0.3f, 0, kPi, 0.08f);
        return std::min(bag, handle);
    }
    if (name == "wheel") {
        float rim = Ring(p, {0, 0}, 0.7f, 0.09f);
        float hub = Circle(p, {0, 0}, 0.16f);
        // Starts larger than any distance met within the image, so the first min takes a real
        // spoke. Four full diameters, 45 degrees apart, give eight spokes.
        float spokes = 10;
        for (int i = 0; i < 4; ++i)
            spokes =
                std::min(spokes, Segment(p, Polar(0.7f, i * kPi / 4), Polar(0.7f, i * kPi / 4 + kPi), 0.05f));
        // The tip at y = 0.72 dips into the rim around radius 0.7, which joins the pointer to the
        // wheel.
        float pointer = Polygon(p, {{-0.14f, 0.98f}, {0.14f, 0.98f}, {0, 0.72f}});
        return std::min({rim, hub, spokes, pointer});
    }
    if (name == "crown") {
        float top = Polygon(p, {{-0.8f, -0.35f},
                                {-0.8f, 0.45f},
                                {-0.4f, 0.05f},
                                {0, 0.6f},
                                {0.4f, 0.05f},
                                {0.8f, 0.45f},
                                {0.8f, -0.35f}});
        float band = Box(p, {0, -0.5f}, {0.8f, 0.12f}, 0.04f);
        // Each jewel is centred 0.07 or 0.08 above a point of the crown with radius 0.1, so it
        // overlaps the tip it sits on.
        float jewels = std::min(
            {Circle(p, {-0.8f, 0.52f}, 0.1f), Circle(p, {0, 0.68f}, 0.1f), Circle(p, {0.8f, 0.52f}, 0.1f)});
        return std::min({top, band, jewels});
    }
    if (name == "music") {
        float heads = std::min(Ellipse(p, {-0.42f, -0.5f}, {0.24f, 0.18f}, 0.35f),
                               Ellipse(p, {0.42f, -0.35f}, {0.24f, 0.18f}, 0.35f));
        // Each stem runs from the height of its note head's centre to the top of the beam: -0.5 to
        // 0.6 on the left, -0.35 to 0.75 on the right. Moving a head or the beam means moving
        // these too.
        float stems = std::min(Box(p, {-0.24f, 0.05f}, {0.06f, 0.55f}), Box(p, {0.6f, 0.2f}, {0.06f, 0.55f}));
        float beam = Polygon(p, {{-0.3f, 0.6f}, {0.66f, 0.75f}, {0.66f, 0.55f}, {-0.3f, 0.4f}});
        return std::min({heads, stems, beam});
    }
    if (name == "check")
        return std::min(Segment(p, {-0.62f, 0.02f}, {-0.18f, -0.45f}, 0.13f),
                        Segment(p, {-0.18f, -0.45f}, {0.68f, 0.5f}, 0.13f));
    if (name == "lock") {
        float body = Box(p, {0, -0.3f}, {0.58f, 0.45f}, 0.1f);
        // The second term keeps the part of the ring above y = 0.15, the top edge of the body.
        float shackle = std::max(Ring(p, {0, 0.2f}, 0.36f, 0.09f), -(p.y - 0.15f));
        float key = std::min(Circle(p, {0, -0.22f}, 0.1f), Box(p, {0, -0.4f}, {0.04f, 0.14f}));
        return std::max(std::min(body, shackle), -key);
    }
    if (name == "camera") {
        float body = Box(p, {0, -0.1f}, {0.78f, 0.5f}, 0.12f);
        float hump = Box(p, {-0.2f, 0.45f}, {0.3f, 0.14f}, 0.05f);
        // Joined after the hole of radius 0.42 is cut. Joined earlier, it would be erased, as it
        // lies wholly within that hole.
        float lens = Ring(p, {0, -0.1f}, 0.3f, 0.08f);
        // The lens is a ring inside a hole cut through the body.
        return std::min(std::max(std::min(body, hump), -Circle(p, {0, -0.1f}, 0.42f)), lens);
    }
    if (name == "share") {
        float dots = std::min({Circle(p, {0.5f, 0.55f}, 0.22f), Circle(p, {-0.5f, 0}, 0.22f),
                               Circle(p, {0.5f, -0.55f}, 0.22f)});
        float lines = std::min(Segment(p, {-0.5f, 0}, {0.5f, 0.55f}, 0.08f),
                               Segment(p, {-0.5f, 0}, {0.5f, -0.55f}, 0.08f));
        return std::min(dots, lines);
    }
    // The social networks, drawn from plain shapes in the game's own hand: a lowercase f, a
    // small bird, a camera outline.
    if (name == "facebook") {
        float stem = Box(p, {0.02f, -0.26f}, {0.15f, 0.66f});
        // At angle kPi the arc ends at (0.02, 0.4), the middle of the stem's top edge, and its
        // half-width 0.15 equals the stem's, so the two meet without a step.
        float hook = Arc(p, {0.36f, 0.4f}, 0.34f, 0.22f * kPi, kPi, 0.15f);
        float bar = Box(p, {0.04f, 0.06f}, {0.4f, 0.12f}, 0.03f);
        return std::min({stem, hook, bar});
    }
    if (name == "twitter") {
        float body = Ellipse(p, {-0.02f, -0.12f}, {0.56f, 0.36f}, -0.35f);
        float head = Circle(p, {0.4f, 0.3f}, 0.25f);
        float beak = Polygon(p, {{0.56f, 0.45f}, {0.9f, 0.5f}, {0.62f, 0.24f}});
        float wing = Ellipse(p, {-0.32f, 0.2f}, {0.46f, 0.17f}, 0.75f);
        float tail = Polygon(p, {{-0.42f, -0.22f}, {-0.92f, -0.02f}, {-0.62f, -0.5f}});
        float eye = Circle(p, {0.45f, 0.35f}, 0.06f);
        return std::max(std::min({body, head, beak, wing, tail}), -eye);
    }
    if (name == "instagram") {
        float frame = std::max(Box(p, {0, 0}, {0.76f, 0.76f}, 0.26f), -Box(p, {0, 0}, {0.6f, 0.6f}, 0.14f));
        float lens = Ring(p, {0, 0}, 0.3f, 0.085f);
        float dot = Circle(p, {0.4f, 0.4f}, 0.085f);
        return std::min({frame, lens, dot});
    }
    // Accessibility: a figure with open arms in a ring.
    if (name == "access") {
        float ring = Ring(p, {0, 0}, 0.82f, 0.07f);
        float head = Circle(p, {0, 0.46f}, 0.13f);
        float arms = Segment(p, {-0.48f, 0.2f}, {0.48f, 0.2f}, 0.075f);
        float body = Segment(p, {0, 0.2f}, {0, -0.14f}, 0.09f);
        float legs = std::min(Segment(p, {0, -0.14f}, {-0.27f, -0.56f}, 0.08f),
                              Segment(p, {0, -0.14f}, {0.27f, -0.56f}, 0.08f));
        return std::min({ring, head, arms, body, legs});
    }
    return Circle(p, {0, 0}, 0.6f);
}

}  // namespace

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. A name added here needs a branch in Glyph, or it is painted as the fallback disc.
const std::vector<std::string>& IconNames() {
    static const std::vector<std::string> kNames = {
        "gem",   "star",     "play",  "pause",    "home",    "restart",   "video",
        "close", "settings", "store", "wheel",    "crown",   "music",     "check",
        "lock",  "camera",   "share", "facebook", "twitter", "instagram", "access"};
    return kNames;
}

// Dividing the point by 0.92 shrinks the glyph, so its y = 1 lands at 0.92. Multiplying the result
// by 0.92 turns it back into image units, which keeps the edge softening the same width.
Image PaintIcon(const std::string& name) {
    Image img(kIconSize, kIconSize);
    // A little margin keeps the glyph clear of the image edge when the UI scales it.
    img.Paint([&](V2 p) { return Glyph(name, p * (1 / 0.92f)) * 0.92f; }, {1, 1, 1, 1});
    return img;
}

// n counts from 1 and wraps after six: n = 6 gives index 5 and n = 7 gives 0 again. Coats go on
// back to front, so the order of the calls decides what covers what.
Image PaintPresent(int n) {
    static const char* kBox[6] = {"#E53950", "#3FA7F5", "#9B6DFF", "#2BB673", "#FF9F1C", "#FF6FB5"};
    static const char* kRibbon[6] = {"#FFD23F", "#FFFFFF", "#FFD23F", "#FFE9A8", "#FFFFFF", "#FFF3B0"};
    const int i = (n - 1 + 6) % 6;
    const RGBA box = Hex(kBox[i]), ribbon = Hex(kRibbon[i]);
    Image img(kTextureSize, kTextureSize);
    auto body = [](V2 p) { return Box(p, {0, -0.32f}, {0.62f, 0.5f}, 0.06f); };
    auto lid = [](V2 p) { return Box(p, {0, 0.24f}, {0.72f, 0.14f}, 0.06f); };
    img.Shadow([&](V2 p) { return std::min(body(p), lid(p)); }, {0.03f, -0.05f}, 0.06f, 0.3f);
    // The hard change of shade at x = 0.1 ends up under the ribbon, which covers x from -0.12 to
    // 0.12.
    img.PaintFn(body, [&](V2 p) { return p.x > 0.1f ? Shade(box, 0.86f) : box; });
    img.Paint(lid, Shade(box, 1.12f));
    img.Paint(
        [&](V2 p) {
            // The max with the union of body and lid clips the strip, which would otherwise stick
            // out above and below the box.
            return std::max(Box(p, {0, -0.1f}, {0.12f, 0.75f}), std::min(body(p), lid(p)));
        },
        ribbon);
    // The bow: two loops and tails over the lid.
    img.Paint(
        [](V2 p) {
            return std::min(Ellipse(p, {-0.24f, 0.52f}, {0.26f, 0.15f}, 0.45f),
                            Ellipse(p, {0.24f, 0.52f}, {0.26f, 0.15f}, -0.45f));
        },
        Shade(ribbon, 0.92f));
    img.Paint(
        [](V2 p) {
            // Smaller, darker ellipses on the same centres make the loops look hollow.
            return std::min(Ellipse(p, {-0.24f, 0.52f}, {0.14f, 0.06f}, 0.45f),
                            Ellipse(p, {0.24f, 0.52f}, {0.14f, 0.06f}, -0.45f));
        },
        Shade(ribbon, 0.7f));
    img.Paint([](V2 p) { return Circle(p, {0, 0.42f}, 0.1f); }, ribbon);
    if (i % 2 == 1)
        for (int k = 0; k < 6; ++k) {
            // Two rows of three, the lower one shifted right by 0.22. The test below drops the
            // star at x = 0, which would land on the ribbon.
            V2 c{-0.45f + (k % 3) * 0.45f + (k / 3) * 0.22f, -0.12f - (k / 3) * 0.4f};
            if (std::fabs(c.x) < 0.2f) continue;
            img.Paint([=](V2 p) { return Star(p, c, 0.08f, 5, 0.45f); }, Hex("#FFFFFF", 0.8f));
        }
    return img;
}

// n % 4 picks both the gradient and the motif, so n = 5 paints the same flower as n = 1. n must
// not be negative, because the remainder could then index before the tables.
Image PaintAppIcon(const std::string& name, int n) {
    static const char* kTop[4] = {"#FF9A8B", "#84FAB0", "#A18CD1", "#FDC830"};
    static const char* kBottom[4] = {"#FF6A88", "#8FD3F4", "#FBC2EB", "#F37335"};
    const int i = n % 4;
    Image img(kTextureSize, kTextureSize);
    auto tile = [](V2 p) { return Box(p, {0, 0}, {0.94f, 0.94f}, 0.32f); };
    // Maps y from -1..1 to a blend of 0..1, from the bottom colour up to the top one.
    img.PaintFn(tile, [&](V2 p) { return Mix(Hex(kBottom[i]), Hex(kTop[i]), (p.y + 1) * 0.5f); });
    const RGBA white{1, 1, 1, 1};
    switch (i) {
        case 0:  // lantern
            img.Paint([](V2 p) { return Ellipse(p, {0, -0.05f}, {0.38f, 0.48f}); }, white);
            img.Paint([](V2 p) { return Box(p, {0, 0.5f}, {0.2f, 0.06f}, 0.03f); }, white);
            img.Paint([](V2 p) { return Ellipse(p, {0, -0.05f}, {0.16f, 0.26f}); }, Hex("#FFB199"));
            break;
        case 1:  // flower
            for (int k = 0; k < 6; ++k)
                img.Paint([=](V2 p) { return Circle(p, Polar(0.32f, k * kPi / 3), 0.22f); }, white);
            img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.2f); }, Hex("#FFE066"));
            break;
        case 2:  // bird
            img.Paint([](V2 p) { return Circle(p, {0, -0.05f}, 0.45f); }, white);
            img.Paint(
                [](V2 p) {
                    return Polygon(p, {{0.4f, 0.05f}, {0.7f, -0.05f}, {0.4f, -0.18f}});
                },
                Hex("#FFB347"));
            img.Paint([](V2 p) { return Circle(p, {0.15f, 0.12f}, 0.07f); }, Hex("#3D2C5C"));
            break;
        default:  // dots
            for (int k = 0; k < 3; ++k)
                img.Paint(
                    [=](V2 p) {
                        return Circle(p, {-0.42f + k * 0.42f, (k - 1) * 0.18f}, 0.17f);
                    },
                    white);
            break;
    }
    (void)name;
    return img;
}

Image PaintWheelDisc() {
    static const char* kWedge[8] = {"#FF5C7A", "#FFB627", "#3FA7F5", "#2BB673",
                                    "#9B6DFF", "#FF8A3D", "#19C3C9", "#F25CC4"};
    Image img(2 * kTextureSize, 2 * kTextureSize);
    img.Shadow([](V2 p) { return Circle(p, {0, 0}, 0.96f); }, {0.0f, -0.03f}, 0.04f, 0.35f);
    img.PaintFn(
        [](V2 p) {
            return Circle(p, {0, 0}, 0.96f);
        },
        [](V2 p) {
            // Wedge 0 is centred on the top; the angle grows anticlockwise.
            float a = std::atan2(p.y, p.x) - kPi / 2 + kPi / 8;
            while (a < 0) a += 2 * kPi;
            // The added kPi / 8 puts the top in the middle of wedge 0: there a is kPi / 8, and 0.5
            // truncates to 0. The leftmost point has a = 5 kPi / 8, giving 2.5 and wedge 2. The
            // remainder catches an a that rounds up to a full turn.
            const int wedge = int(a / (kPi / 4)) % 8;
            const RGBA c = Hex(kWedge[wedge]);
            return Len(p) > 0.55f ? c : Shade(c, 1.08f);
        });
    for (int i = 0; i < 8; ++i) {
        // Half a wedge off the top, so each line falls on the border between two colours.
        const float a = kPi / 2 + kPi / 8 + i * kPi / 4;
        img.Paint([a](V2 p) { return Segment(p, {0, 0}, Polar(0.9f, a), 0.012f); }, Hex("#FFFFFF", 0.85f));
    }
    img.Paint([](V2 p) { return Ring(p, {0, 0}, 0.93f, 0.04f); }, Hex("#FFE9A8"));
    for (int i = 0; i < 16; ++i) {
        // Sixteen studs are 22.5 degrees apart, so they alternate between wedge centres and
        // dividing lines.
        const V2 c = Polar(0.93f, i * kPi / 8);
        img.Paint([c](V2 p) { return Circle(p, c, 0.022f); }, Hex("#FFFFFF"));
    }
    // Painted after the dividers to cover the point where all eight meet.
    img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.13f); }, Hex("#FFE9A8"));
    img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.08f); }, Hex("#E53950"));
    return img;
}

Image PaintWheelPointer() {
    Image img(kTextureSize, kTextureSize);
    // The 0.04 rounds only the triangle, whose tip points down; the disc keeps its radius of 0.3.
    auto shape = [](V2 p) {
        return std::min(Polygon(p, {{-0.5f, 0.55f}, {0.5f, 0.55f}, {0, -0.8f}}) - 0.04f,
                        Circle(p, {0, 0.55f}, 0.3f));
    };
    img.Shadow(shape, {0.03f, -0.05f}, 0.05f, 0.35f);
    img.Paint(shape, Hex("#FFD23F"));
    img.Paint([](V2 p) { return Circle(p, {0, 0.55f}, 0.13f); }, Hex("#E53950"));
    return img;
}

}  // namespace tex
