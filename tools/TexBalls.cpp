// Ball skins. Each design is a colour per sphere direction, so nothing pinches at the poles or
// shows a seam; flat motifs (faces, flags' discs, the eight) are drawn as decals.
#include <map>

#include "tools/TexGen.h"

namespace tex {
namespace {

using DirFn = std::function<RGBA(V3)>;

// Columns are longitude and rows latitude; f is asked once per texel centre. Since it sees a
// direction and not a pixel, the image's two side edges meet wherever f is continuous.
Image Sphere(const DirFn& f) {
    Image img(kTextureSize, kTextureSize);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) img.At(x, y) = f(SphereDir(img, x, y));
    return img;
}

// Paints a flat design around the decal's centre; sdf and colour work in decal units.
void PaintDecal(Image& img, const Decal& decal, const Sdf& sdf, RGBA c) {
    // One texel's height as an angle, pi / height, divided by the scale because Project returns
    // decal units. It sets the width of the soft edge: a height of 512 at scale 1.05 gives about
    // 0.0058.
    const float px = (kPi / img.Height()) / decal.scale;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            V2 p;
            if (!decal.Project(SphereDir(img, x, y), p)) continue;
            // Coverage is 1 half a texel inside the outline, 0.5 on it and 0 half a texel outside.
            float cov = Clamp01(0.5f - sdf(p) / px);
            if (cov > 0) Over(img.At(x, y), c, cov);
        }
}

// Both arguments must be unit vectors. Rounding can push their dot product just past 1, where acos
// returns NaN, hence the clamp.
float Angle(V3 a, V3 b) {
    return std::acos(std::max(-1.0f, std::min(1.0f, Dot(a, b))));
}
float Lat(V3 d) {
    return std::asin(std::max(-1.0f, std::min(1.0f, d.y)));
}  // -pi/2..pi/2
// Jumps from pi to -pi on the -x side. A pattern built on it must repeat over a full turn, as
// sin(lon * 5) does, or a hard line shows there.
float Lon(V3 d) {
    return std::atan2(d.z, d.x);
}  // -pi..pi
// Anti-aliased edge: 1 inside (value < 0), 0 outside, over about a texel of angle.
float Edge(float signedAngle, float w = 0.012f) {
    // w is half the blend width, so the default fades over 0.024 radians centred on the outline.
    return 1 - Smooth(-w, w, signedAngle);
}

// Equal steps in y cut the sphere into bands of equal area, and turning by the golden angle (about
// 2.4 radians) keeps neighbours from lining up, so the points spread almost evenly. The half step
// keeps them off the poles: with n = 40 the first y is 0.975.
std::vector<V3> Fibonacci(int n) {
    std::vector<V3> pts;
    const float golden = kPi * (3 - std::sqrt(5.0f));
    for (int i = 0; i < n; ++i) {
        float y = 1 - 2 * (i + 0.5f) / n, r = std::sqrt(1 - y * y), a = golden * i;
        pts.push_back({r * std::cos(a), y, r * std::sin(a)});
    }
    return pts;
}

// Distance to the nearest point and the index of that point.
float Nearest(const std::vector<V3>& pts, V3 d, int* index = nullptr, float* second = nullptr) {
    // 10 exceeds the largest angle, pi, so the first point replaces it. An empty list returns 10
    // with index 0, and second stays 10 unless there are two points.
    float best = 10, next = 10;
    int bi = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        float a = Angle(pts[i], d);
        if (a < best) {
            next = best;
            best = a;
            bi = int(i);
        } else if (a < next)
            next = a;
    }
    if (index) *index = bi;
    if (second) *second = next;
    return best;
}

// A soft sheen band keeps plain colours from reading as a flat disc while the ball rolls.
RGBA Glossy(RGBA base, V3 d, uint32_t seed) {
    // Noise lies in 0..1, so the brightness factor runs from 0.95 to 1.12. The sine peaks near
    // latitudes 0.49 and -1.09 radians, which puts one bright band on each half of the ball.
    float n = Fbm3({d.x * 3, d.y * 3, d.z * 3}, seed, 3);
    float band = Smooth(0.55f, 0.95f, std::fabs(std::sin(Lat(d) * 2 + 0.6f)));
    return Shade(base, 0.95f + 0.07f * n + 0.1f * band);
}

const V3 kBack{0, 0, -1};  // the side the game camera sees first
const V3 kFront{0, 0, 1};

Image Face(RGBA skin, int kind) {
    Image img = Sphere([&](V3 d) { return Glossy(skin, d, 7); });
    const RGBA ink = Hex("#5D3A1A");
    for (V3 dir : {kBack, kFront}) {
        Decal dc = Decal::Facing(dir, 1.05f);
        // cheeks
        PaintDecal(
            img, dc,
            [](V2 p) {
                return std::min(Circle(p, {-0.55f, -0.22f}, 0.17f), Circle(p, {0.55f, -0.22f}, 0.17f));
            },
            Hex("#FF7A8A", 0.55f));
        // The inner lambda copies the centre because it outlives the outer call's parameter.
        auto eye = [](V2 c) { return [c](V2 p) { return Ellipse(p, c, {0.11f, 0.17f}); }; };
        switch (kind) {
            case 0:  // smile
                PaintDecal(img, dc, eye({-0.3f, 0.25f}), ink);
                PaintDecal(img, dc, eye({0.3f, 0.25f}), ink);
                PaintDecal(
                    img, dc,
                    [](V2 p) {
                        // Angles run anticlockwise from +x with y up, so 1.15 pi to 1.85 pi passes
                        // through the lowest point at 1.5 pi and curves as a smile. The ends sit
                        // at y = -0.15 and the middle at -0.40.
                        return Arc(p, {0, 0.05f}, 0.45f, kPi * 1.15f, kPi * 1.85f, 0.06f);
                    },
                    ink);
                break;
            case 1:  // wink with a tongue
                PaintDecal(img, dc, eye({-0.3f, 0.25f}), ink);
                PaintDecal(
                    img, dc,
                    [](V2 p) {
                        return Arc(p, {0.3f, 0.18f}, 0.14f, 0.15f * kPi, 0.85f * kPi, 0.05f);
                    },
                    ink);
                // The tongue goes down before the mouth so the mouth line covers its upper part.
                PaintDecal(
                    img, dc,
                    [](V2 p) {
                        return Ellipse(p, {0.08f, -0.47f}, {0.14f, 0.12f});
                    },
                    Hex("#FF5A6E"));
                PaintDecal(
                    img, dc,
                    [](V2 p) {
                        return Arc(p, {0, 0.0f}, 0.42f, kPi * 1.2f, kPi * 1.8f, 0.055f);
                    },
                    ink);
                break;
            case 2:  // sunglasses
                PaintDecal(
                    img, dc,
                    [](V2 p) {
                        float l = Box(p, {-0.3f, 0.22f}, {0.24f, 0.15f}, 0.1f);
                        float r = Box(p, {0.3f, 0.22f}, {0.24f, 0.15f}, 0.1f);
                        // The bridge reaches 0.04 into each lens, whose inner edges are at x =
                        // -0.06 and 0.06, so the three shapes join without a gap.
                        float bridge = Segment(p, {-0.1f, 0.3f}, {0.1f, 0.3f}, 0.04f);
                        return std::min({l, r, bridge});
                    },
                    Hex("#1E1E28"));
                PaintDecal(
                    img, dc,
                    [](V2 p) {
                        return Segment(p, {-0.42f, 0.29f}, {-0.28f, 0.29f}, 0.025f);
                    },
                    Hex("#FFFFFF", 0.7f));
                PaintDecal(
                    img, dc,
                    [](V2 p) {
                        return Arc(p, {0.05f, -0.05f}, 0.35f, kPi * 1.3f, kPi * 1.8f, 0.055f);
                    },
                    ink);
                break;
            default:  // heart eyes
                PaintDecal(
                    img, dc,
                    [](V2 p) {
                        return std::min(Heart(p, {-0.3f, 0.25f}, 0.2f), Heart(p, {0.3f, 0.25f}, 0.2f));
                    },
                    Hex("#E8304A"));
                PaintDecal(
                    img, dc,
                    [](V2 p) {
                        // max with a negated distance cuts the box out of the circle. The box
                        // covers y from -0.12 to 0.52, so the half disc below the circle's centre
                        // is left as an open mouth.
                        return std::max(Circle(p, {0, -0.12f}, 0.32f), -Box(p, {0, 0.2f}, {0.5f, 0.32f}));
                    },
                    ink);
                break;
        }
    }
    return img;
}

Image Flag(const std::string& name) {
    // The flag wraps twice around the ball, so each side shows it whole.
    return Sphere([&](V3 d) {
        // Maps the full turn to 0..2 and keeps the fraction. kBack has longitude -pi/2, which
        // gives 0.5, and kFront gives 1.5 and then 0.5, so the flag's middle faces both ways.
        float u = (Lon(d) + kPi) / (2 * kPi) * 2;
        u -= std::floor(u);
        float v = 0.5f - Lat(d) / kPi;  // 0 top .. 1 bottom
        // Splits t into thirds: the first mix goes from a to b at 1/3, the second on to c at 2/3.
        // Passing u makes vertical stripes, passing v horizontal ones.
        auto bands3 = [&](float t, RGBA a, RGBA b, RGBA c) {
            float w = 0.01f;
            RGBA m = Mix(a, b, Smooth(1.0f / 3 - w, 1.0f / 3 + w, t));
            return Mix(m, c, Smooth(2.0f / 3 - w, 2.0f / 3 + w, t));
        };
        if (name == "France") return bands3(u, Hex("#0055A4"), Hex("#FFFFFF"), Hex("#EF4135"));
        if (name == "Italy") return bands3(u, Hex("#009246"), Hex("#FFFFFF"), Hex("#CE2B37"));
        if (name == "Germany") return bands3(v, Hex("#1A1A1A"), Hex("#DD0000"), Hex("#FFCE00"));
        if (name == "Ukraine") return Mix(Hex("#0057B7"), Hex("#FFD700"), Smooth(0.49f, 0.51f, v));
        if (name == "Sweden") {
            // Negative inside either bar: one is 0.18 high around v = 0.5, the other 0.12 wide
            // around u = 0.36. These are flag fractions, where one unit is pi radians, so the
            // 0.006 passed to Edge equals about 0.019 radians.
            float cross = std::min(std::fabs(v - 0.5f) - 0.09f, std::fabs(u - 0.36f) - 0.06f);
            return Mix(Hex("#006AA7"), Hex("#FECC00"), Edge(cross, 0.006f));
        }
        return Hex("#FFFFFF");  // Japan: white field, disc added as decals
    });
}

Image Planet(const std::string& name) {
    if (name == "Earth")
        return Sphere([](V3 d) {
            // One noise value decides sea, coast and height together. At 0.4 the texel is sea,
            // between 0.53 and 0.56 it blends into land, and from 0.62 up the land turns brown, so
            // highlands sit inside green lowlands.
            float n = Fbm3({d.x * 2.2f, d.y * 2.2f, d.z * 2.2f}, 11, 5);
            RGBA sea = Mix(Hex("#1565C0"), Hex("#29B6F6"), Smooth(0.3f, 0.55f, n));
            RGBA land = Mix(Hex("#43A047"), Hex("#8D6E63"), Smooth(0.62f, 0.75f, n));
            RGBA c = Mix(sea, land, Smooth(0.53f, 0.56f, n));
            // Ice starts at |y| = 0.8, about 53 degrees of latitude, and is full by 59. Clouds are
            // mixed in afterwards so that they pass over it.
            c = Mix(c, Hex("#FFFFFF"), Smooth(0.8f, 0.86f, std::fabs(d.y)));
            float cloud = Fbm3({d.x * 4 + 3, d.y * 6, d.z * 4}, 23, 4);
            return Mix(c, Hex("#FFFFFF"), 0.75f * Smooth(0.6f, 0.72f, cloud));
        });
    if (name == "Mars")
        return Sphere([](V3 d) {
            float n = Fbm3({d.x * 3, d.y * 3, d.z * 3}, 31, 5);
            RGBA c = Mix(Hex("#B5462B"), Hex("#E27B4E"), n);
            c = Mix(c, Hex("#7A2E1D"), Smooth(0.6f, 0.7f, Fbm3({d.x * 6, d.y * 6, d.z * 6}, 37, 3)));
            return Mix(c, Hex("#F6E6DA"), Smooth(0.9f, 0.94f, std::fabs(d.y)));
        });
    if (name == "Jupiter") {
        const V3 spot = Normalize({0.6f, -0.35f, -0.7f});
        return Sphere([spot](V3 d) {
            float turb = Fbm3({d.x * 4, d.y * 4, d.z * 4}, 41, 4);
            // Turbulence shifts the scaled latitude by up to 0.8 either way, so the bands waver.
            // With the 2.2 below, one light and dark pair spans 2 pi / 15.4, about 0.41 radians.
            float lat = Lat(d) * 7 + (turb - 0.5f) * 1.6f;
            float b = 0.5f + 0.5f * std::sin(lat * 2.2f);
            RGBA c = Mix(Hex("#E9D2AE"), Hex("#C0875A"), b);
            c = Mix(c, Hex("#8C5A3C"), Smooth(0.7f, 0.95f, std::sin(lat * 0.9f + 1) * 0.5f + 0.5f) * 0.5f);
            float s = Angle(d, spot);
            return Mix(c, Hex("#C8503A"), Edge(s - 0.22f, 0.04f) * 0.9f);
        });
    }
    if (name == "Moon") {
        const auto craters = Fibonacci(40);
        return Sphere([craters](V3 d) {
            float n = Fbm3({d.x * 3, d.y * 3, d.z * 3}, 53, 5);
            RGBA c = Mix(Hex("#8E8E96"), Hex("#D4D4DA"), n);
            for (size_t i = 0; i < craters.size(); ++i) {
                float r = 0.06f + 0.12f * Hash01(uint32_t(i) * 7 + 1);
                float a = Angle(d, craters[i]);
                if (a < r * 1.25f) {
                    // Darkens the floor, then lightens a thin ring at the radius; the ring comes
                    // second so it shows over the floor's soft edge. Overlapping craters shade the
                    // colour left by earlier ones.
                    c = Mix(c, Shade(c, 0.72f), Edge(a - r, 0.02f));
                    c = Mix(c, Shade(c, 1.25f), Edge(std::fabs(a - r) - 0.012f, 0.01f) * 0.6f);
                }
            }
            return c;
        });
    }
    // Sun
    return Sphere([](V3 d) {
        float n = Fbm3({d.x * 5, d.y * 5, d.z * 5}, 61, 5);
        float cells = Fbm3({d.x * 12, d.y * 12, d.z * 12}, 67, 2);
        RGBA c = Mix(Hex("#FF8F00"), Hex("#FFE082"), Smooth(0.3f, 0.75f, n));
        return Mix(c, Hex("#FF5722"), Smooth(0.6f, 0.8f, cells) * 0.5f);
    });
}

Image Fruit(const std::string& name) {
    if (name == "Watermelon")
        return Sphere([](V3 d) {
            // Eight stripe pairs around the ball, bent by up to 0.5 with latitude and up to 0.75
            // by noise. The factor 8 must stay whole or the stripes break where the longitude
            // jumps.
            float lon = Lon(d) * 8 + std::sin(Lat(d) * 9) * 0.5f +
                        (Fbm3({d.x * 5, d.y * 5, d.z * 5}, 71) - 0.5f) * 1.5f;
            float stripe = std::sin(lon);
            RGBA c = Mix(Hex("#7CB342"), Hex("#1B5E20"), Smooth(-0.1f, 0.35f, stripe));
            return Mix(c, Hex("#C5E1A5"), Smooth(0.93f, 0.98f, std::fabs(d.y)) * 0.6f);
        });
    if (name == "Strawberry") {
        const auto seeds = Fibonacci(160);
        return Sphere([seeds](V3 d) {
            RGBA c = Mix(Hex("#C62828"), Hex("#F44336"), Fbm3({d.x * 4, d.y * 4, d.z * 4}, 73));
            int idx;
            float a = Nearest(seeds, d, &idx);
            // Dark pits of 0.075 radians come first and seeds of 0.032 on top, so each seed sits
            // in a hollow.
            c = Mix(c, Hex("#8E0000"), Edge(a - 0.075f, 0.02f) * 0.5f);
            c = Mix(c, Hex("#FFE082"), Edge(a - 0.032f, 0.01f));
            // leafy crown at the top
            float lon = Lon(d);
            // Positive above the crown's edge, which swings between latitudes 0.83 and 1.05. The
            // absolute sine of 3.5 times the longitude repeats seven times per turn, giving seven
            // leaves, and still matches at the longitude jump.
            float leaf = Lat(d) - (1.05f - 0.22f * std::fabs(std::sin(lon * 3.5f)));
            return Mix(c, Hex("#43A047"), 1 - Smooth(-0.02f, 0.02f, -leaf));
        });
    }
    // Citrus: Orange or Lime, dimpled peel with a small stem end.
    const bool lime = name == "Lime";
    return Sphere([lime](V3 d) {
        RGBA base = lime ? Hex("#7CB342") : Hex("#FB8C00");
        RGBA light = lime ? Hex("#AED581") : Hex("#FFB74D");
        float pores = Noise3(d.x * 40, d.y * 40, d.z * 40, 79);
        RGBA c = Mix(base, light, 0.25f + 0.35f * Fbm3({d.x * 3, d.y * 3, d.z * 3}, 83));
        c = Shade(c, 0.92f + 0.12f * pores);
        float top = Angle(d, {0, 1, 0});
        c = Mix(c, Hex("#558B2F"), Edge(top - 0.1f, 0.02f));
        return Mix(c, Hex("#33691E"), Edge(top - 0.04f, 0.015f));
    });
}

Image Sport(const std::string& name) {
    if (name == "Soccer") {
        // Pentagons sit on the icosahedron's vertices; seams run where two cells meet.
        const float t = (1 + std::sqrt(5.0f)) / 2;
        std::vector<V3> penta, cells;
        for (V3 v : std::initializer_list<V3>{{-1, t, 0},
                                              {1, t, 0},
                                              {-1, -t, 0},
                                              {1, -t, 0},
                                              {0, -1, t},
                                              {0, 1, t},
                                              {0, -1, -t},
                                              {0, 1, -t},
                                              {t, 0, -1},
                                              {t, 0, 1},
                                              {-t, 0, -1},
                                              {-t, 0, 1}})
            penta.push_back(Normalize(v));
        // The twelve pentagon centres go in first, so an index below 12 later identifies a black
        // cell.
        cells = penta;
        for (size_t i = 0; i < penta.size(); ++i)
            for (size_t j = i + 1; j < penta.size(); ++j)
                for (size_t k = j + 1; k < penta.size(); ++k) {
                    // Points 0 and 5 are neighbours 63.4 degrees apart, so the limit is 66.6
                    // degrees, while the next larger spacing is 116.6. Three points that pass
                    // pairwise form one of the 20 faces, whose centre becomes a white cell, 32
                    // cells in all.
                    float e = Angle(penta[0], penta[5]) * 1.05f;
                    if (Angle(penta[i], penta[j]) < e && Angle(penta[j], penta[k]) < e &&
                        Angle(penta[i], penta[k]) < e)
                        cells.push_back(Normalize({penta[i].x + penta[j].x + penta[k].x,
                                                   penta[i].y + penta[j].y + penta[k].y,
                                                   penta[i].z + penta[j].z + penta[k].z}));
                }
        return Sphere([cells](V3 d) {
            int idx;
            float second;
            float a = Nearest(cells, d, &idx, &second);
            RGBA c = idx < 12 ? Hex("#1C1C24") : Hex("#F7F7F7");
            // The two nearest distances are equal on a cell border, so their difference marks the
            // seam. Along the line between two centres it grows twice as fast as the distance from
            // the border, making the seam about 0.025 wide.
            return Mix(c, Hex("#9E9E9E"), Edge(second - a - 0.025f, 0.012f) * (idx < 12 ? 0.3f : 1.0f));
        });
    }
    if (name == "Basketball")
        return Sphere([](V3 d) {
            RGBA c = Shade(Hex("#E8711C"), 0.9f + 0.15f * Noise3(d.x * 60, d.y * 60, d.z * 60, 89));
            // Two great circles at y = 0 and x = 0, plus a curve on each z side where |z| = 0.72 -
            // 0.3 * y * y. These are coordinate differences, not angles.
            float lines = std::min(
                {std::fabs(d.y), std::fabs(d.x), std::fabs(std::fabs(d.z) - 0.72f + 0.3f * d.y * d.y)});
            return Mix(c, Hex("#2B1A10"), Edge(lines - 0.022f, 0.01f));
        });
    if (name == "Tennis" || name == "Baseball") {
        const bool tennis = name == "Tennis";
        return Sphere([tennis](V3 d) {
            // The two-lobed seam: latitude swinging with twice the longitude.
            float seam = Lat(d) - 0.62f * std::sin(2 * Lon(d));
            // seam is a difference in latitude, so this approximates the distance to the curve;
            // the cosine is 0.95 at the curve's extreme latitude of 0.62.
            float dist = std::fabs(seam) * std::cos(Lat(d) * 0.5f);
            if (tennis) {
                RGBA c = Mix(Hex("#C6E03A"), Hex("#E6F25A"), Fbm3({d.x * 9, d.y * 9, d.z * 9}, 97, 3));
                return Mix(c, Hex("#FFFFFF"), Edge(dist - 0.035f, 0.012f));
            }
            RGBA c = Shade(Hex("#F5F1E6"), 0.95f + 0.07f * Fbm3({d.x * 6, d.y * 6, d.z * 6}, 101, 3));
            float stitch = std::fabs(std::sin(Lon(d) * 60)) - 0.4f;
            // Two rows, 0.07 to either side of the seam because dist is absolute. The stitch mask
            // cuts them into 120 dashes per turn, one wherever |sin(60 * lon)| falls below 0.4.
            float side = Edge(std::fabs(dist - 0.07f) - 0.018f, 0.008f) * Edge(stitch, 0.25f);
            return Mix(c, Hex("#D32F2F"), std::max(side, Edge(dist - 0.012f, 0.008f) * 0.6f));
        });
    }
    // Eight ball: black with the white disc and its number on two sides.
    Image img = Sphere([](V3 d) { return Glossy(Hex("#15151A"), d, 103); });
    for (V3 dir : {kBack, kFront}) {
        Decal dc = Decal::Facing(dir, 0.9f);
        PaintDecal(
            img, dc,
            [](V2 p) {
                return Circle(p, {0, 0}, 0.62f);
            },
            Hex("#FAFAFA"));
        PaintDecal(
            img, dc,
            [](V2 p) {
                return std::min(Ring(p, {0, 0.2f}, 0.16f, 0.07f), Ring(p, {0, -0.2f}, 0.2f, 0.075f));
            },
            Hex("#15151A"));
    }
    return img;
}

Image Pattern(const std::string& name) {
    if (name == "Candy Stripe")
        return Sphere([](V3 d) {
            float s = std::sin(Lon(d) * 5 + Lat(d) * 5);
            return Mix(Hex("#FFFFFF"), Hex("#E53950"), Smooth(-0.12f, 0.12f, s));
        });
    if (name == "Polka Dots") {
        const auto pts = Fibonacci(28);
        return Sphere(
            [pts](V3 d) { return Mix(Hex("#26A69A"), Hex("#FFFFFF"), Edge(Nearest(pts, d) - 0.2f)); });
    }
    if (name == "Confetti") {
        const auto pts = Fibonacci(150);
        return Sphere([pts](V3 d) {
            int idx;
            float a = Nearest(pts, d, &idx);
            // Hashing the index of the nearest point gives each dot one colour. The colour
            // switches halfway between points, where the background hides it.
            RGBA c = Hsv(Hash01(uint32_t(idx) * 13 + 5), 0.65f, 0.97f);
            return Mix(Hex("#FFFDF7"), c, Edge(a - 0.07f - 0.03f * Hash01(uint32_t(idx) + 99)));
        });
    }
    if (name == "Rainbow")
        return Sphere([](V3 d) {
            float t = 0.5f - Lat(d) / kPi;  // 0 at the top
            // Steps t into seven bands, and the 0.8 stops the hue at 0.69 before it returns to
            // red. At the equator t = 0.5 gives band 3/7 and hue 0.34, a green.
            float band = std::floor(t * 7) / 7;
            return Hsv(0.0f + band * 0.8f, 0.62f, 0.98f);
        });
    if (name == "Beach Ball" || name == "Random") {
        const bool random = name == "Random";
        Image img = Sphere([random](V3 d) {
            static const char* kColours[6] = {"#F44336", "#FFFFFF", "#2196F3",
                                              "#FFEB3B", "#FFFFFF", "#4CAF50"};
            static const char* kRainbow[6] = {"#FF5A5F", "#FFB400", "#FFE45C",
                                              "#3DDC97", "#3FA7F5", "#9B6DFF"};
            float seg = (Lon(d) + kPi) / (2 * kPi) * 6;
            // The modulo handles a longitude of exactly pi, where seg is 6.
            int i = int(seg) % 6;
            float f = seg - std::floor(seg);
            RGBA c = Hex(random ? kRainbow[i] : kColours[i]);
            RGBA nb = Hex(random ? kRainbow[(i + 1) % 6] : kColours[(i + 1) % 6]);
            // Blends into the next colour over the last 1.5 percent of a segment, so the following
            // one starts at its full colour without a jagged edge.
            c = Mix(c, nb, Smooth(0.985f, 1.0f, f));
            return Mix(c, Hex("#FFFFFF"), Smooth(0.915f, 0.93f, std::fabs(d.y)));
        });
        if (random)
            for (V3 dir : {kBack, kFront, V3{1, 0, 0}, V3{-1, 0, 0}}) {
                Decal dc = Decal::Facing(dir, 0.85f);
                auto mark = [](V2 p) {
                    float hook = Arc(p, {0, 0.28f}, 0.26f, -0.6f * kPi, 0.95f * kPi, 0.1f);
                    float stem = Segment(p, {0.09f, 0.06f}, {0, -0.15f}, 0.1f);
                    float dot = Circle(p, {0, -0.5f}, 0.12f);
                    return std::min({hook, stem, dot});
                };
                // Subtracting 0.08 grows the shape outwards by that much; painted first in the
                // dark colour, it leaves an outline around the white mark.
                PaintDecal(
                    img, dc, [mark](V2 p) { return mark(p) - 0.08f; }, Hex("#2D2A5A"));
                PaintDecal(img, dc, mark, Hex("#FFFFFF"));
            }
        return img;
    }
    if (name == "Classic")
        return Sphere([](V3 d) {
            // Tint-friendly: near white, with two faint seams so the roll shows.
            RGBA c = Shade(Hex("#FFFFFF"), 0.94f + 0.06f * Fbm3({d.x * 2, d.y * 2, d.z * 2}, 3, 3));
            float seam = std::min(std::fabs(d.y), std::fabs(d.x));
            return Mix(c, Hex("#D0D0D8"), Edge(seam - 0.012f, 0.008f));
        });
    if (name == "Ocean")
        return Sphere([](V3 d) {
            // Latitude measured from a sine with six crests, so the light blue band and the
            // narrower white line inside it follow the same wave.
            float wave = Lat(d) - 0.12f * std::sin(Lon(d) * 6);
            RGBA c = Glossy(Hex("#1E63D6"), d, 5);
            c = Mix(c, Hex("#5EC8FF"), Edge(std::fabs(wave) - 0.12f, 0.015f));
            return Mix(c, Hex("#FFFFFF"), Edge(std::fabs(wave) - 0.035f, 0.012f));
        });
    if (name == "Sunny")
        return Sphere([](V3 d) {
            RGBA c = Glossy(Hex("#FFC928"), d, 9);
            float rays = std::sin(Lon(d) * 12) * 0.5f + 0.5f;
            return Mix(c, Hex("#FF9F1C"), Edge(std::fabs(Lat(d)) - 0.2f * rays - 0.05f, 0.02f) * 0.8f);
        });
    // Anything else: a glossy ball in a colour derived from the name.
    uint32_t h = 2166136261u;
    // The cast makes bytes above 127 hash alike whether char is signed or not. The hash picks the
    // hue and seeds the gloss, so a name keeps its look between runs.
    for (char ch : name) h = (h ^ uint8_t(ch)) * 16777619u;
    RGBA base = Hsv(Hash01(h), 0.6f, 0.92f);
    return Sphere([base, h](V3 d) { return Glossy(base, d, h); });
}

}  // namespace

Image PaintBall(const std::string& name, int index) {
    // Families 0 to 3 double as the face kind, 10 is a plain flag and 11 a flag with a disc. Names
    // absent here, such as Rainbow, fall to Pattern. A name listed under 20, 30 or 40 without a
    // branch in its painter turns into the Sun, the orange or the eight ball.
    static const std::map<std::string, int> kFamilies = {
        {"Smiley", 0},      {"Wink", 1},        {"Cool", 2},        {"Lovestruck", 3},  {"France", 10},
        {"Italy", 10},      {"Germany", 10},    {"Japan", 11},      {"Sweden", 10},     {"Ukraine", 10},
        {"Earth", 20},      {"Mars", 20},       {"Jupiter", 20},    {"Moon", 20},       {"Sun", 20},
        {"Orange", 30},     {"Watermelon", 30}, {"Strawberry", 30}, {"Lime", 30},       {"Soccer", 40},
        {"Basketball", 40}, {"Tennis", 40},     {"Baseball", 40},   {"Eight Ball", 40},
    };
    auto it = kFamilies.find(name);
    const int family = it == kFamilies.end() ? -1 : it->second;
    if (family >= 0 && family < 10) return Face(Hex("#FFCB2E"), family);
    if (family == 10) return Flag(name);
    if (family == 11) {
        Image img = Flag(name);
        for (V3 dir : {kBack, kFront})
            PaintDecal(
                img, Decal::Facing(dir, 1.0f),
                [](V2 p) {
                    return Circle(p, {0, 0}, 0.5f);
                },
                Hex("#BC002D"));
        return img;
    }
    if (family == 20) return Planet(name);
    if (family == 30) return Fruit(name);
    if (family == 40) return Sport(name);
    (void)index;
    return Pattern(name);
}

}  // namespace tex
