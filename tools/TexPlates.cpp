// Plate top faces: fruit and vegetable cross-sections, bold shapes that read from a camera above
// and behind the ball. Row 0 of the image is the far edge of the plate.
#include "tools/TexGen.h"
#include "tools/TexPlateKit.h"

namespace tex {
namespace plates {

// Must come before any other painting on the image, since the shader ignores the colour already
// there. The grain varies the brightness by about 4 percent either way.
void Tile(Image& img, RGBA bg, uint32_t seed) {
    img.Shader([&](V2 p, RGBA) {
        float n = Fbm2(p.x * 6, p.y * 6, seed, 3);
        RGBA c = Shade(bg, 0.96f + 0.08f * n);
        // The box fills the whole image, so rim is 0 at the border and falls to -1 at the centre.
        // The darkening starts 0.05 from the border and is complete 0.01 from it, a band about six
        // pixels wide on a 256 pixel plate.
        float rim = Box(p, {0, 0}, {1, 1}, 0.0f);
        return Mix(c, Shade(bg, 0.82f), Smooth(-0.05f, -0.01f, rim));
    });
}

// Draws candidate points and keeps those far enough from every point kept so far. The cap of 60
// tries per wanted point ends the loop when the square is too crowded, so the result can hold
// fewer than n points. The same arguments give the same points, while seeds that differ by 2 walk
// the same candidates one step apart. n must not be negative.
std::vector<V2> Scatter(int n, float extent, float spacing, uint32_t seed) {
    std::vector<V2> pts;
    for (uint32_t i = 0; pts.size() < size_t(n) && i < uint32_t(n) * 60; ++i) {
        // Two consecutive hashes give x and y, each mapped from [0, 1) to [-extent, extent): with
        // extent 0.8, a hash of 0.75 becomes 0.4.
        V2 p{(Hash01(seed + i * 2) * 2 - 1) * extent, (Hash01(seed + i * 2 + 1) * 2 - 1) * extent};
        bool ok = true;
        for (V2 q : pts) ok = ok && Len(p - q) >= spacing;
        if (ok) pts.push_back(p);
    }
    return pts;
}

void Sprinkle(Image& img, V2 c, float angle, float length, RGBA colour) {
    // Half the stick, turned to its angle, so c stays its middle. The rounded ends add 0.022 on
    // each side to the given length.
    V2 d = Rot({length * 0.5f, 0}, angle);
    img.Paint([=](V2 p) { return Segment(p, c - d, c + d, 0.022f); }, colour);
}

// Discs of shrinking radius are painted over each other, leaving rind and pith as rings: with r =
// 0.8 the edges are at 0.8, 0.736 and 0.688.
void Citrus(Image& img, V2 c, float r, RGBA rind, RGBA pith, RGBA flesh, int segments, uint32_t seed) {
    img.Shadow([=](V2 p) { return Circle(p, c, r); }, {0.02f, -0.04f}, 0.05f, 0.25f);
    img.Paint([=](V2 p) { return Circle(p, c, r); }, rind);
    img.Paint([=](V2 p) { return Circle(p, c, r * 0.92f); }, pith);
    img.PaintFn([=](V2 p) { return Circle(p, c, r * 0.86f); },
                [=](V2 p) {
                    V2 q = p - c;
                    float rr = Len(q), a = std::atan2(q.y, q.x) + kPi;
                    // Counts segments around the fruit, with whole numbers on the membranes. The
                    // angle jumps from 2 kPi to 0 on the left side, and as both ends are whole
                    // numbers, the break in the grain is hidden under a membrane.
                    float seg = a / (2 * kPi) * segments;
                    // Turns the angular gap to the nearest membrane into a length along the arc,
                    // so membranes keep the same width from centre to rim. With 10 segments, seg =
                    // 2.25 at rr = 0.4 gives about 0.063, well clear of the 0.02 where a membrane
                    // ends.
                    float edge = std::fabs(seg - std::round(seg)) * (2 * kPi / segments) * rr;
                    // Juice vesicles: grain stretched along the radius.
                    float grain = Noise2(rr * 40, a * 6, seed);
                    RGBA f = Shade(flesh, 0.9f + 0.2f * grain);
                    // The edges are given in reverse, so Smooth is 1 at the centre and 0 from half
                    // the radius outwards. The glow is thus at most half strength in the middle.
                    f = Mix(f, Shade(flesh, 1.3f), Smooth(0.5f, 0.0f, rr / r) * 0.5f);
                    float membrane = 1 - Smooth(0.008f, 0.02f, edge);
                    // The second term fills the centre with pith up to 0.05 and fades out by 0.1,
                    // where the membranes run together.
                    return Mix(f, pith, std::max(membrane, 1 - Smooth(0.05f, 0.1f, rr)));
                });
}

namespace {

// Every plate starts from this, so the motifs are painted over a finished tile and its rim.
Image Base(RGBA bg, uint32_t seed) {
    Image img(kTextureSize, kTextureSize);
    Tile(img, bg, seed);
    return img;
}

V2 Polar(float r, float a) {
    return {r * std::cos(a), r * std::sin(a)};
}

}  // namespace

// k wraps after ten designs, so k = 12 is the kiwi again, and a negative remainder ends in the
// default case. Within a design the calls run from back to front: shadow first, then the outer
// skin, then the layers inside it.
Image Fruit(int k) {
    switch (k % 10) {
        case 0: {
            Image img = Base(Hex("#FFE4C2"), 1);
            // Cases 1, 5 and 6 use the same drawing and differ in colours, seed and segment count.
            Citrus(img, {0, 0}, 0.8f, Hex("#F57C00"), Hex("#FFF3E0"), Hex("#FFA726"), 10, 1);
            return img;
        }
        case 1: {
            Image img = Base(Hex("#FFFBD6"), 2);
            Citrus(img, {0, 0}, 0.8f, Hex("#F9C80E"), Hex("#FFFDE7"), Hex("#FFE45C"), 9, 2);
            return img;
        }
        case 2: {  // kiwi
            Image img = Base(Hex("#E6F4D0"), 3);
            img.Shadow(
                [](V2 p) {
                    return Ellipse(p, {0, 0}, {0.82f, 0.72f});
                },
                {0.02f, -0.04f}, 0.05f, 0.25f);
            img.Paint([](V2 p) { return Ellipse(p, {0, 0}, {0.82f, 0.72f}); }, Hex("#7B5B3A"));
            img.PaintFn(
                [](V2 p) {
                    return Ellipse(p, {0, 0}, {0.77f, 0.67f});
                },
                [](V2 p) {
                    // Dividing by the half axes turns the oval into a unit circle, so r is 1 along
                    // its whole edge and the pale core follows the oval shape.
                    float r = Len({p.x / 0.77f, p.y / 0.67f});
                    // The noise runs fast around the fruit and slowly along the radius, which
                    // draws it out into radial streaks.
                    float streak = Noise2(std::atan2(p.y, p.x) * 30, r * 3, 5);
                    return Mix(Mix(Hex("#6DB33F"), Hex("#A5D65A"), streak * 0.5f), Hex("#F1F8E0"),
                               Smooth(0.45f, 0.2f, r));
                });
            for (int i = 0; i < 44; ++i) {
                // The jitter of at most 0.05 is well below the 0.14 between neighbours, so the
                // seeds stay in order. The offset of 50 on the next line takes the radius from
                // other hashes than the angle.
                float a = i * 2 * kPi / 44 + 0.05f * Hash01(i);
                float rr = 0.3f + 0.06f * Hash01(i + 50);
                V2 c{std::cos(a) * rr * 1.1f, std::sin(a) * rr};
                img.Paint([=](V2 p) { return Ellipse(p, c, {0.035f, 0.016f}, a); }, Hex("#1E1A14"));
            }
            img.Paint([](V2 p) { return Ellipse(p, {0, 0}, {0.12f, 0.07f}); }, Hex("#FAFCEB"));
            return img;
        }
        case 3: {  // watermelon
            Image img = Base(Hex("#FDE3EA"), 4);
            img.Shadow([](V2 p) { return Circle(p, {0, 0}, 0.82f); }, {0.02f, -0.04f}, 0.05f, 0.25f);
            img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.82f); }, Hex("#2E7D32"));
            img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.76f); }, Hex("#D4EDB5"));
            img.PaintFn(
                [](V2 p) {
                    return Circle(p, {0, 0}, 0.7f);
                },
                [](V2 p) { return Shade(Hex("#FF4D5E"), 0.92f + 0.15f * Noise2(p.x * 25, p.y * 25, 9)); });
            for (int i = 0; i < 14; ++i) {
                float a = i * 2 * kPi / 14;
                // Alternates between two rings. Since 14 is even, the pattern closes without two
                // neighbours on the same ring.
                float rr = i % 2 ? 0.5f : 0.36f;
                V2 c = Polar(rr, a);
                img.Paint([=](V2 p) { return Ellipse(p, c, {0.05f, 0.028f}, a); }, Hex("#231A1A"));
            }
            return img;
        }
        case 4: {  // strawberry half
            Image img = Base(Hex("#FFEDEF"), 5);
            // Builds the outline at scale s about the image centre, so one shape serves as shadow,
            // skin and flesh. The inner lambda holds s by value because it outlives this call.
            auto berry = [](float s) {
                return [s](V2 p) {
                    V2 q = p * (1 / s);
                    float top = std::min(Circle(q, {-0.28f, 0.2f}, 0.45f), Circle(q, {0.28f, 0.2f}, 0.45f));
                    float tip = Polygon(q, {{-0.7f, 0.15f}, {0.7f, 0.15f}, {0, -0.8f}});
                    // The point was divided by s, so the distance is multiplied by s to bring it
                    // back to image units.
                    return std::min(top, tip) * s;
                };
            };
            img.Shadow(berry(1), {0.02f, -0.04f}, 0.05f, 0.25f);
            img.Paint(berry(1), Hex("#E53945"));
            img.Paint(berry(0.82f), Hex("#FF8A8A"));
            img.Paint([](V2 p) { return Ellipse(p, {0, -0.05f}, {0.12f, 0.45f}); }, Hex("#FFE3E3"));
            img.Paint([](V2 p) { return Star(p, {0, 0.62f}, 0.32f, 5, 0.35f, kPi); }, Hex("#43A047"));
            img.Paint([](V2 p) { return Segment(p, {0, 0.65f}, {0.05f, 0.88f}, 0.035f); }, Hex("#2E7D32"));
            return img;
        }
        case 5: {
            Image img = Base(Hex("#EAF7D7"), 6);
            Citrus(img, {0, 0}, 0.8f, Hex("#3E8E2B"), Hex("#F1F8E9"), Hex("#9CCC65"), 9, 6);
            return img;
        }
        case 6: {
            Image img = Base(Hex("#FFF0E6"), 7);
            Citrus(img, {0, 0}, 0.8f, Hex("#F9A03F"), Hex("#FFF5EE"), Hex("#FF6F61"), 11, 7);
            return img;
        }
        case 7: {  // dragon fruit
            Image img = Base(Hex("#FCE4F3"), 8);
            img.Shadow([](V2 p) { return Circle(p, {0, 0}, 0.8f); }, {0.02f, -0.04f}, 0.05f, 0.25f);
            for (int i = 0; i < 12; ++i) {
                float a = i * 2 * kPi / 12;
                img.Paint(
                    [=](V2 p) {
                        // The roots at radius 0.7 are covered by the 0.78 disc painted next, which
                        // leaves the tips showing. Each tip is turned 0.1 past the middle of its
                        // base, so all scales lean anticlockwise.
                        return Polygon(
                            p, {Polar(0.7f, a - 0.22f), Polar(0.93f, a + 0.1f), Polar(0.7f, a + 0.22f)});
                    },
                    Hex("#7CB342"));
            }
            img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.78f); }, Hex("#E6007E"));
            img.PaintFn(
                [](V2 p) {
                    return Circle(p, {0, 0}, 0.7f);
                },
                [](V2 p) {
                    float dot = Noise2(p.x * 28, p.y * 28, 17);
                    // Only noise peaks above 0.86 darken, which leaves scattered specks on the
                    // pale flesh.
                    return Mix(Hex("#FDFDFB"), Hex("#1A1A1A"), Smooth(0.86f, 0.9f, dot));
                });
            return img;
        }
        case 8: {  // apple half
            Image img = Base(Hex("#FFF3D6"), 9);
            // Scaled in the same way as the strawberry: the copy at 0.93 leaves a thin skin
            // showing around the flesh.
            auto apple = [](float s) {
                return [s](V2 p) {
                    V2 q = p * (1 / s);
                    float body =
                        std::min(Circle(q, {-0.26f, -0.02f}, 0.56f), Circle(q, {0.26f, -0.02f}, 0.56f));
                    return std::max(body, -Circle(q, {0, 0.72f}, 0.2f)) * s;
                };
            };
            img.Shadow(apple(1), {0.02f, -0.04f}, 0.05f, 0.25f);
            img.Paint(apple(1), Hex("#D62828"));
            img.Paint(apple(0.93f), Hex("#FFF6DA"));
            img.Paint([](V2 p) { return Star(p, {0, -0.05f}, 0.26f, 5, 0.5f); }, Hex("#F2E2B0"));
            for (int i = 0; i < 5; ++i) {
                float a = kPi / 2 + i * 2 * kPi / 5;
                // Shifted down by 0.05 to share the centre of the core star. The first pip points
                // straight up and the others follow at 72 degrees.
                V2 c = Polar(0.12f, a) + V2{0, -0.05f};
                img.Paint([=](V2 p) { return Ellipse(p, c, {0.06f, 0.03f}, a); }, Hex("#5D3A1A"));
            }
            img.Paint([](V2 p) { return Segment(p, {0, 0.5f}, {0.08f, 0.85f}, 0.035f); }, Hex("#6D4C41"));
            img.Paint([](V2 p) { return Ellipse(p, {0.24f, 0.78f}, {0.16f, 0.07f}, 0.4f); }, Hex("#4CAF50"));
            return img;
        }
        default: {  // banana coins
            Image img = Base(Hex("#FFF8D2"), 10);
            const V2 cs[5] = {
                {-0.45f, 0.42f}, {0.42f, 0.45f}, {0, -0.02f}, {-0.42f, -0.48f}, {0.45f, -0.45f}};
            // The closest centres are about 0.62 apart against a diameter of 0.6, so the coins do
            // not overlap and their order does not matter.
            for (V2 c : cs) {
                img.Shadow([=](V2 p) { return Circle(p, c, 0.3f); }, {0.015f, -0.03f}, 0.04f, 0.25f);
                img.Paint([=](V2 p) { return Circle(p, c, 0.3f); }, Hex("#F3D36B"));
                img.Paint([=](V2 p) { return Circle(p, c, 0.27f); }, Hex("#FFF7DC"));
                for (int i = 0; i < 3; ++i) {
                    float a = kPi / 2 + i * 2 * kPi / 3;
                    V2 s = c + Polar(0.06f, a);
                    img.Paint([=](V2 p) { return Ellipse(p, s, {0.045f, 0.02f}, a); }, Hex("#C9A66B"));
                }
            }
            return img;
        }
    }
}

// Wraps and layers like Fruit, with seeds 21 to 30 so that the grain differs from the fruit tiles.
Image Vegetable(int k) {
    switch (k % 10) {
        case 0: {  // tomato
            Image img = Base(Hex("#FFE8E0"), 21);
            img.Shadow([](V2 p) { return Circle(p, {0, 0}, 0.8f); }, {0.02f, -0.04f}, 0.05f, 0.25f);
            img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.8f); }, Hex("#D62828"));
            img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.73f); }, Hex("#F4513C"));
            for (int i = 0; i < 4; ++i) {
                float a = kPi / 4 + i * kPi / 2;
                V2 c = Polar(0.38f, a);
                // The extra quarter turn lays the long axis across the radius, so the four
                // chambers curve around the core.
                img.Paint([=](V2 p) { return Ellipse(p, c, {0.22f, 0.15f}, a + kPi / 2); }, Hex("#FF9E80"));
                for (int s = 0; s < 5; ++s) {
                    // Offsets are set in the chamber's own axes and then turned with it: s runs
                    // from -0.14 to 0.14 along the chamber, and odd seeds sit 0.05 further to one
                    // side, which makes a zigzag.
                    V2 sc = c + Rot({(s - 2) * 0.07f, (s % 2) * 0.05f - 0.02f}, a + kPi / 2);
                    img.Paint([=](V2 p) { return Ellipse(p, sc, {0.03f, 0.018f}, a); }, Hex("#F9E07F"));
                }
            }
            img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.1f); }, Hex("#FF8A65"));
            return img;
        }
        case 1: {  // cucumber
            Image img = Base(Hex("#EAF6E4"), 22);
            img.Shadow([](V2 p) { return Circle(p, {0, 0}, 0.8f); }, {0.02f, -0.04f}, 0.05f, 0.25f);
            img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.8f); }, Hex("#2F6B2A"));
            img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.74f); }, Hex("#A5D58A"));
            img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.62f); }, Hex("#E6F5D3"));
            for (int i = 0; i < 3; ++i) {
                float a = kPi / 2 + i * 2 * kPi / 3;
                img.Paint(
                    [=](V2 p) {
                        return Ellipse(p, Polar(0.24f, a), {0.2f, 0.12f}, a);
                    },
                    Hex("#CDE8B0"));
                for (int s = 0; s < 3; ++s)
                    img.Paint(
                        [=](V2 p) {
                            // Three seeds at radii 0.14, 0.23 and 0.32 along the middle of the
                            // lobe, each turned across it.
                            return Ellipse(p, Polar(0.14f + s * 0.09f, a), {0.03f, 0.018f}, a + kPi / 2);
                        },
                        Hex("#FFFDE8"));
            }
            return img;
        }
        case 2: {  // carrot coins
            Image img = Base(Hex("#FFF1E0"), 23);
            const V2 cs[4] = {{-0.42f, 0.42f}, {0.42f, 0.4f}, {-0.4f, -0.42f}, {0.42f, -0.44f}};
            for (V2 c : cs) {
                img.Shadow([=](V2 p) { return Circle(p, c, 0.36f); }, {0.015f, -0.03f}, 0.04f, 0.25f);
                img.Paint([=](V2 p) { return Circle(p, c, 0.36f); }, Hex("#EF6C00"));
                img.Paint([=](V2 p) { return Circle(p, c, 0.31f); }, Hex("#FF9800"));
                img.Paint([=](V2 p) { return Circle(p, c, 0.16f); }, Hex("#FFB74D"));
            }
            return img;
        }
        case 3: {  // red onion rings
            Image img = Base(Hex("#F6EAF6"), 24);
            img.Shadow([](V2 p) { return Circle(p, {0, 0}, 0.82f); }, {0.02f, -0.04f}, 0.05f, 0.25f);
            for (int i = 0; i < 6; ++i) {
                // Full discs are painted, so the largest must come first: r falls from 0.82 to
                // 0.17. The centre drifts 0.025 per ring, less than the 0.09 by which the next
                // disc is smaller than the pale one below, so each ring stays inside the last.
                float r = 0.82f - i * 0.13f;
                V2 c{0.02f * i, -0.015f * i};
                img.Paint([=](V2 p) { return Circle(p, c, r); }, Hex("#8E3B8F"));
                img.Paint([=](V2 p) { return Circle(p, c, r - 0.04f); }, Hex("#F7E3F2"));
            }
            return img;
        }
        case 4: {  // pepper rings
            Image img = Base(Hex("#F2F8E8"), 25);
            // A circle whose radius swings by 10 percent four times per turn; with r = 0.42 it
            // runs from 0.378 to 0.462. The captures are by value because the returned lambda
            // outlives the arguments.
            auto lobed = [](V2 c, float r, float angle) {
                return [=](V2 p) {
                    V2 q = p - c;
                    float a = std::atan2(q.y, q.x) + angle;
                    return Len(q) - r * (1 + 0.1f * std::cos(4 * a));
                };
            };
            const struct {
                V2 c;
                const char* col;
                float ang;
            } rings[3] = {{{-0.3f, 0.28f}, "#43A047", 0.3f},
                          {{0.32f, 0.1f}, "#E53935", 0.9f},
                          {{-0.1f, -0.4f}, "#FDD835", 0.1f}};
            for (auto& r : rings) {
                // Both outlines share centre and angle, so their lobes line up and the wall keeps
                // a nearly even width. Using the hollow shape for the shadow as well lets the tile
                // show through the middle.
                auto outer = lobed(r.c, 0.42f, r.ang), inner = lobed(r.c, 0.34f, r.ang);
                img.Shadow([=](V2 p) { return std::max(outer(p), -inner(p)); }, {0.015f, -0.03f}, 0.04f,
                           0.25f);
                img.Paint([=](V2 p) { return std::max(outer(p), -inner(p)); }, Hex(r.col));
            }
            return img;
        }
        case 5: {  // radish
            Image img = Base(Hex("#FFEFF3"), 26);
            img.Shadow([](V2 p) { return Circle(p, {0, 0}, 0.78f); }, {0.02f, -0.04f}, 0.05f, 0.25f);
            img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.78f); }, Hex("#D81B60"));
            img.PaintFn(
                [](V2 p) {
                    return Circle(p, {0, 0}, 0.72f);
                },
                [](V2 p) {
                    float rr = Len(p), a = std::atan2(p.y, p.x);
                    // The absolute sine gives 28 rays around the disc. They fade out towards the
                    // centre, where they would crowd together.
                    float lines = std::fabs(std::sin(a * 14)) * Smooth(0.1f, 0.6f, rr);
                    return Mix(Mix(Hex("#FFFFFF"), Hex("#FFD6E4"), Smooth(0.3f, 0.72f, rr)), Hex("#F8BBD0"),
                               lines * 0.3f);
                });
            return img;
        }
        case 6: {  // corn kernels
            Image img = Base(Hex("#FFF3C4"), 27);
            for (int row = -5; row <= 5; ++row)
                for (int col = -6; col <= 6; ++col) {
                    // Odd rows move right by about half a kernel. The test also holds for negative
                    // rows, where the remainder is -1 and still counts as true.
                    V2 c{col * 0.165f + (row % 2 ? 0.08f : 0), row * 0.18f};
                    // Drops kernels too close to the border. Columns -5 to 5 remain in an even
                    // row, but in an odd row column 5 reaches 0.905 and is dropped, leaving ten.
                    if (std::fabs(c.x) > 0.9f || std::fabs(c.y) > 0.9f) continue;
                    img.Paint([=](V2 p) { return Box(p, c, {0.072f, 0.078f}, 0.05f); }, Hex("#F4B400"));
                    img.Paint(
                        [=](V2 p) {
                            return Ellipse(p, c + V2{-0.02f, 0.025f}, {0.025f, 0.018f});
                        },
                        Hex("#FFE082"));
                }
            return img;
        }
        case 7: {  // peas in a pod
            Image img = Base(Hex("#EDF7E1"), 28);
            auto pod = [](V2 p) { return Ellipse(p, {0, 0}, {0.85f, 0.34f}, 0.6f); };
            img.Shadow(pod, {0.02f, -0.04f}, 0.05f, 0.25f);
            img.Paint(pod, Hex("#558B2F"));
            img.Paint([](V2 p) { return Ellipse(p, {0, 0}, {0.76f, 0.25f}, 0.6f); }, Hex("#9CCC65"));
            for (int i = -2; i <= 2; ++i) {
                // The same angle as the pod keeps the peas on its long axis. They are 0.27 apart
                // with a diameter of 0.26, so they almost touch.
                V2 c = Rot({i * 0.27f, 0}, 0.6f);
                img.Paint([=](V2 p) { return Circle(p, c, 0.13f); }, Hex("#7CB342"));
                img.Paint([=](V2 p) { return Circle(p, c + V2{-0.03f, 0.04f}, 0.04f); }, Hex("#C5E1A5"));
            }
            return img;
        }
        case 8: {  // mushroom slice
            Image img = Base(Hex("#F5EDE3"), 29);
            auto shape = [](V2 p) {
                // The second term keeps the part of the ellipse above y = 0.05. The stem reaches
                // 0.06, so the two overlap slightly.
                float cap = std::max(Ellipse(p, {0, 0.05f}, {0.75f, 0.6f}), -(p.y - 0.05f));
                float stem = Box(p, {0, -0.3f}, {0.2f, 0.36f}, 0.12f);
                return std::min(cap, stem);
            };
            img.Shadow(shape, {0.02f, -0.04f}, 0.05f, 0.25f);
            img.Paint(shape, Hex("#8D6E63"));
            // Adding 0.04 to the distance moves the edge inwards, so the darker coat below remains
            // as an outline.
            img.Paint([&](V2 p) { return shape(p) + 0.04f; }, Hex("#F3E5D0"));
            for (int i = -4; i <= 4; ++i)
                img.Paint(
                    [=](V2 p) {
                        // The gills are 0.07 apart at the bottom and 0.14 at the top, so they fan
                        // out.
                        return Segment(p, {i * 0.07f, 0.08f}, {i * 0.14f, 0.5f}, 0.008f);
                    },
                    Hex("#C7AE8E"));
            return img;
        }
        default: {  // eggplant
            Image img = Base(Hex("#F1ECF8"), 30);
            auto body = [](V2 p) {
                return std::min(Ellipse(p, {0.12f, -0.15f}, {0.42f, 0.62f}, -0.5f),
                                Circle(p, {-0.12f, 0.3f}, 0.3f));
            };
            img.Shadow(body, {0.02f, -0.04f}, 0.05f, 0.25f);
            img.PaintFn(body, [](V2 p) {
                // Lightens towards the lower left: nothing where x + y is 0.2 or more, and 60
                // percent of the lighter purple from -0.4 down.
                return Mix(Hex("#5E2B7E"), Hex("#8E4FB5"), Smooth(0.2f, -0.4f, p.x + p.y) * 0.6f);
            });
            img.Paint([](V2 p) { return Star(p, {-0.18f, 0.45f}, 0.26f, 5, 0.45f, 0.6f); }, Hex("#558B2F"));
            img.Paint(
                [](V2 p) {
                    return Segment(p, {-0.2f, 0.5f}, {-0.38f, 0.82f}, 0.045f);
                },
                Hex("#558B2F"));
            img.Paint(
                [](V2 p) {
                    return Ellipse(p, {-0.05f, 0.05f}, {0.06f, 0.22f}, -0.5f);
                },
                Hex("#FFFFFF", 0.25f));
            return img;
        }
    }
}

}  // namespace plates

// The skin name must match exactly, including case; any other name gets the plain design below,
// where k sets both the hue and the grain. Each step of k moves the hue by 0.07, and the inner
// square's hue is 0.5 further on.
Image PaintPlate(const std::string& skin, int k) {
    if (skin == "Fruit") return plates::Fruit(k);
    if (skin == "Vegetable") return plates::Vegetable(k);
    if (skin == "Christmas") return plates::Christmas(k);
    if (skin == "Cake") return plates::Cake(k);
    // A skin without designs: soft tiles in hues spread across its textures.
    Image img(kTextureSize, kTextureSize);
    plates::Tile(img, Hsv(0.07f * k, 0.35f, 0.96f), uint32_t(k));
    img.Paint([](V2 p) { return Box(p, {0, 0}, {0.55f, 0.55f}, 0.2f); }, Hsv(0.07f * k + 0.5f, 0.4f, 0.95f));
    return img;
}

Image PaintTintPlate() {
    Image img(kTextureSize, kTextureSize);
    img.Shader([](V2 p, RGBA) {
        float rim = Box(p, {0, 0}, {1, 1});
        float inner = Box(p, {0, 0}, {0.8f, 0.8f}, 0.18f);
        RGBA c = Hex("#FFFFFF");
        // Smooth is 0 inside the rounded square, so the subtraction puts the light grey inside and
        // leaves a white frame around it.
        c = Mix(c, Hex("#F1F1F4"), 1 - Smooth(-0.01f, 0.01f, inner));
        // Uses the same band as Tile, so tinted plates get a rim of equal width. It is mixed in
        // last, over the white frame.
        return Mix(c, Hex("#DADAE0"), Smooth(-0.05f, -0.01f, rim));
    });
    return img;
}

}  // namespace tex
