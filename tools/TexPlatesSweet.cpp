// Plate top faces: Christmas patterns and cake tops.
#include "tools/TexGen.h"
#include "tools/TexPlateKit.h"

namespace tex::plates {
namespace {

// Fills a square canvas through Tile for designs that only cover parts of it, so it has to come
// before any other painting. Designs whose Shader ignores the incoming colour and sets every pixel
// start from a bare Image instead.
Image Base(RGBA bg, uint32_t seed) {
    Image img(kTextureSize, kTextureSize);
    Tile(img, bg, seed);
    return img;
}

// The angle is in radians, counted from the right and turning upwards, because y grows towards the
// top of the plate: Polar(0.1f, kPi / 2) is about (0, 0.1).
V2 Polar(float r, float a) {
    return {r * std::cos(a), r * std::sin(a)};
}

// Paints six arms 60 degrees apart, each with two twigs that leave it at 0.55 of its length. All
// sizes scale with r: for r = 0.2 the twigs start 0.11 from the centre and are 0.06 long.
void Snowflake(Image& img, V2 c, float r, RGBA col) {
    for (int i = 0; i < 6; ++i) {
        float a = i * kPi / 3;
        V2 tip = c + Polar(r, a), mid = c + Polar(r * 0.55f, a);
        img.Paint(
            [=](V2 p) {
                // Shape functions return a signed distance that is negative inside, so the
                // smallest of several distances is their union. The same idiom joins shapes
                // throughout the designs below.
                float arm = Segment(p, c, tip, r * 0.07f);
                float b1 = Segment(p, mid, mid + Polar(r * 0.3f, a + 0.7f), r * 0.06f);
                float b2 = Segment(p, mid, mid + Polar(r * 0.3f, a - 0.7f), r * 0.06f);
                return std::min({arm, b1, b2});
            },
            col);
    }
}

// Places n sprinkles from hashes of the seed, so the same arguments give the same layout. Each
// sprinkle uses keys h to h + 3, and the step of 13 keeps neighbours from sharing any. Seeds lie
// 977 keys apart, so fields of consecutive seeds stay separate up to n = 75, whose last key offset
// is 74 * 13 + 3 = 965.
void SprinkleField(Image& img, int n, uint32_t seed, float extent = 0.88f) {
    static const char* kColours[6] = {"#FF4F79", "#FFD23F", "#3BCEAC", "#5B8CFF", "#FFFFFF", "#B06CFF"};
    for (int i = 0; i < n; ++i) {
        uint32_t h = seed * 977 + i * 13;
        // Stretches a hash value from 0..1 to -extent..extent: 0.25 becomes (0.5 - 1) * 0.88 =
        // -0.44 with the default extent.
        V2 c{(Hash01(h) * 2 - 1) * extent, (Hash01(h + 1) * 2 - 1) * extent};
        Sprinkle(img, c, Hash01(h + 2) * kPi, 0.09f, Hex(kColours[Hash(h + 3) % 6]));
    }
}

}  // namespace

// Picks a design by k modulo 10, so 12 gives the same plate as 2, and remainder 9 falls to the
// default. A negative k that is not a multiple of 10 has a negative remainder and also lands in
// the default. Plate coordinates run from -1 to 1 on both axes, and later paint calls go over
// earlier ones, so the order inside each case matters.
Image Christmas(int k) {
    switch (k % 10) {
        case 0: {  // candy cane stripes
            Image img(kTextureSize, kTextureSize);
            img.Shader([](V2 p, RGBA) {
                // The stripes repeat every 0.5 of x + y. Adding 4 keeps the sum positive over the
                // whole plate, since fmod would otherwise return negative remainders below the
                // diagonal. A sum of 0.1 is red, 0.25 is white and 0.33 falls in the green line.
                float s = std::fmod(std::fabs(p.x + p.y + 4), 0.5f);
                RGBA c = s < 0.22f ? Hex("#E0262F") : Hex("#FFFFFF");
                if (s > 0.3f && s < 0.36f) c = Hex("#2E9E4F");
                return c;
            });
            RGBA rim = Hex("#B71C1C");
            // Box is negative inside, so negating it after adding 0.03 leaves only a frame along
            // the edge. At x = 0.98, y = 0 the box gives -0.02 and the result is -0.01, which is
            // painted; at x = 0.9 it is 0.07, which is not.
            img.Paint([](V2 p) { return -(Box(p, {0, 0}, {1, 1}) + 0.03f); }, rim);
            return img;
        }
        case 1: {  // snowflakes
            Image img(kTextureSize, kTextureSize);
            img.Shader([](V2 p, RGBA) { return Mix(Hex("#5FA8E8"), Hex("#A7D3F7"), (p.y + 1) * 0.5f); });
            const auto pts = Scatter(9, 0.7f, 0.45f, 31);
            // Runs over the points actually returned rather than a fixed 9. The size depends on
            // the index alone and lies between 0.14 and 0.22.
            for (size_t i = 0; i < pts.size(); ++i)
                Snowflake(img, pts[i], 0.14f + 0.08f * Hash01(uint32_t(i)), Hex("#FFFFFF"));
            img.Paint([](V2 p) { return -(Box(p, {0, 0}, {1, 1}) + 0.03f); }, Hex("#3F7FBF"));
            return img;
        }
        case 2: {  // gift wrap
            Image img = Base(Hex("#C62828"), 33);
            for (auto c : Scatter(40, 0.92f, 0.2f, 7))
                img.Paint([=](V2 p) { return Circle(p, c, 0.025f); }, Hex("#FFFFFF", 0.7f));
            // The ribbon is a cross of two bars. Their half length of 1.1 goes past the plate
            // edge, so no ribbon end shows, and painting it after the dots hides those underneath.
            img.Paint(
                [](V2 p) {
                    return std::min(Box(p, {0, 0}, {0.13f, 1.1f}), Box(p, {0, 0}, {1.1f, 0.13f}));
                },
                Hex("#F5C342"));
            img.Paint(
                [](V2 p) {
                    return std::min(Ellipse(p, {-0.22f, 0.1f}, {0.26f, 0.13f}, 0.5f),
                                    Ellipse(p, {0.22f, 0.1f}, {0.26f, 0.13f}, -0.5f));
                },
                Hex("#E0A82E"));
            // The two bow loops reach across the middle, so the knot goes on last to cover the
            // place where they cross.
            img.Paint([](V2 p) { return Circle(p, {0, 0.02f}, 0.1f); }, Hex("#F5C342"));
            return img;
        }
        case 3: {  // tartan
            Image img(kTextureSize, kTextureSize);
            img.Shader([](V2 p, RGBA) {
                // Turns one coordinate into a colour index, with a repeat of 0.5 and stripes of
                // unequal width. For t = -0.15 the shifted value is 3.85, the remainder 0.35 and
                // the index 2. The shift by 4 keeps negative coordinates in the same sequence as
                // positive ones.
                auto band = [](float t) {
                    float f = std::fmod(t + 4, 0.5f);
                    return f < 0.16f ? 0 : (f < 0.2f ? 1 : (f < 0.4f ? 2 : 3));
                };
                static const char* kBands[4] = {"#1B4D2E", "#F2C94C", "#B3202A", "#0E2A18"};
                RGBA a = Hex(kBands[band(p.x)]), b = Hex(kBands[band(p.y)]);
                // Woven look: alternate which thread is on top along diagonals.
                float weave = std::fmod(std::fabs((p.x + p.y) * 40), 2.0f) < 1 ? 0.6f : 0.4f;
                // Where both directions have the same band, the mix leaves that colour unchanged.
                // Elsewhere the 0.6 and 0.4 weights swap the stronger thread, which gives the
                // crossing its texture.
                return Mix(a, b, weave);
            });
            return img;
        }
        case 4: {  // gingerbread
            Image img = Base(Hex("#B9783F"), 34);
            // The figure is one joined outline, used for both the shadow and the fill so that they
            // match. The shadow must be drawn first, or it would darken the dough instead of
            // showing beside it.
            auto man = [](V2 p) {
                float head = Circle(p, {0, 0.48f}, 0.2f);
                float body = Box(p, {0, 0.0f}, {0.2f, 0.3f}, 0.16f);
                float arms = Segment(p, {-0.42f, 0.15f}, {0.42f, 0.15f}, 0.1f);
                float legs = std::min(Segment(p, {-0.12f, -0.1f}, {-0.28f, -0.6f}, 0.11f),
                                      Segment(p, {0.12f, -0.1f}, {0.28f, -0.6f}, 0.11f));
                return std::min({head, body, arms, legs});
            };
            img.Shadow(man, {0.02f, -0.04f}, 0.04f, 0.3f);
            img.Paint(man, Hex("#8D5524"));
            img.Paint(
                [](V2 p) {
                    return std::min(Circle(p, {-0.07f, 0.52f}, 0.03f), Circle(p, {0.07f, 0.52f}, 0.03f));
                },
                Hex("#FFFFFF"));
            img.Paint(
                [](V2 p) {
                    // Angles from 216 to 324 degrees take the lowest part of the circle, centred
                    // on 270, so the mouth curves upwards at its ends.
                    return Arc(p, {0, 0.47f}, 0.09f, 1.2f * kPi, 1.8f * kPi, 0.015f);
                },
                Hex("#FFFFFF"));
            for (int i = 0; i < 3; ++i)
                img.Paint(
                    [=](V2 p) {
                        return Circle(p, {0, 0.15f - i * 0.13f}, 0.035f);
                    },
                    Hex(i == 1 ? "#4CAF50" : "#E53935"));
            img.Paint(
                [](V2 p) {
                    // The box size waves between 0.83 and 0.89 along the border, and the absolute
                    // values of x and y make the wave the same in all four quarters. Taking the
                    // absolute distance minus 0.018 then turns the filled box into a line about
                    // 0.036 wide.
                    float zig = 0.86f + 0.03f * std::sin((std::fabs(p.x) + std::fabs(p.y)) * 60);
                    return std::fabs(Box(p, {0, 0}, {zig, zig})) - 0.018f;
                },
                Hex("#FFFFFF"));
            return img;
        }
        case 5: {  // baubles
            Image img = Base(Hex("#1F5135"), 35);
            const struct {
                V2 c;
                float r;
                const char* col;
            } balls[5] = {{{-0.45f, 0.35f}, 0.24f, "#E53935"},
                          {{0.4f, 0.45f}, 0.2f, "#FFD54F"},
                          {{0.05f, -0.05f}, 0.26f, "#42A5F5"},
                          {{-0.4f, -0.5f}, 0.2f, "#AB47BC"},
                          {{0.5f, -0.45f}, 0.22f, "#FF7043"}};
            for (auto& b : balls) {
                // The string starts at the bauble's centre and runs past the top edge, and the
                // bauble painted afterwards hides its lower end. Since each bauble is finished
                // before the next, the string of the fourth one, at x = -0.4, passes in front of
                // the first.
                img.Paint([=](V2 p) { return Segment(p, b.c, {b.c.x, 1.1f}, 0.008f); }, Hex("#E0C97A"));
                img.Shadow([=](V2 p) { return Circle(p, b.c, b.r); }, {0.02f, -0.04f}, 0.04f, 0.3f);
                img.Paint([=](V2 p) { return Circle(p, b.c, b.r); }, Hex(b.col));
                img.Paint(
                    [=](V2 p) {
                        return Box(p, b.c + V2{0, b.r}, {b.r * 0.28f, 0.04f}, 0.01f);
                    },
                    Hex("#D4AF37"));
                img.Paint(
                    [=](V2 p) {
                        // Offset and size are fractions of the radius, so the highlight keeps its
                        // place at the upper left on every bauble. For a radius of 0.2 it sits
                        // 0.07 left of and above the centre.
                        return Ellipse(p, b.c + V2{-b.r * 0.35f, b.r * 0.35f}, {b.r * 0.22f, b.r * 0.12f},
                                       0.7f);
                    },
                    Hex("#FFFFFF", 0.6f));
            }
            return img;
        }
        case 6: {  // holly
            Image img = Base(Hex("#FBF7EE"), 36);
            // Returns a distance function that holds its own copies of c and angle, so it stays
            // valid after this call and can serve both Shadow and Paint.
            auto leaf = [](V2 c, float angle) {
                return [=](V2 p) {
                    // Turning the point back by the leaf's angle allows the outline to be built
                    // lying along the x axis.
                    V2 q = Rot(p - c, -angle);
                    float body = Ellipse(q, {0, 0}, {0.42f, 0.17f});
                    // The maximum with a negated circle cuts that circle out of the leaf. Each
                    // upper circle reaches down to 0.14 while the leaf is 0.17 high at its middle,
                    // so the notch there is 0.03 deep. The lower row is shifted by 0.08, half a
                    // step, so the notches alternate.
                    for (int i = -2; i <= 2; ++i)
                        body = std::max(body, -Circle(q, {i * 0.16f, 0.21f}, 0.07f));
                    for (int i = -2; i <= 2; ++i)
                        body = std::max(body, -Circle(q, {i * 0.16f + 0.08f, -0.21f}, 0.07f));
                    return body;
                };
            };
            const V2 c{0, 0.05f};
            for (float a : {0.5f, 2.6f, 4.4f}) {
                auto l = leaf(c + Polar(0.36f, a), a);
                img.Shadow(l, {0.02f, -0.04f}, 0.04f, 0.2f);
                img.Paint(l, Hex("#2E7D32"));
                img.Paint([=](V2 p) { return Segment(p, c + Polar(0.05f, a), c + Polar(0.7f, a), 0.01f); },
                          Hex("#81C784"));
            }
            // The leaves' inner ends meet around c, so the berries are painted last to cover them.
            // Each berry has radius 0.11 and lies 0.1 from c, so together they leave no gap in the
            // middle.
            for (int i = 0; i < 3; ++i) {
                V2 b = c + Polar(0.1f, kPi / 2 + i * 2 * kPi / 3);
                img.Paint([=](V2 p) { return Circle(p, b, 0.11f); }, Hex("#D32F2F"));
                img.Paint(
                    [=](V2 p) {
                        return Circle(p, b + V2{-0.035f, 0.035f}, 0.03f);
                    },
                    Hex("#FFFFFF", 0.7f));
            }
            return img;
        }
        case 7: {  // knitted sweater
            Image img = Base(Hex("#C8262F"), 37);
            img.Shader([](V2 p, RGBA c) {
                // Divides the height into 16 rows numbered from the bottom, and the pattern
                // repeats every six rows. At p.y = -0.8 the scaled height is 1.6, so the row is 1
                // and 0.6 is the position within it. Rows with remainder 0, 2 or 5 keep the base
                // colour.
                float row = std::floor((p.y + 1) * 8);
                float x = p.x * 8;
                bool on = false;
                int band = int(row) % 6;
                // Compares a zigzag in x with the height inside the row, which gives triangles
                // that start as a point and widen upwards. The 100 added here and below keeps the
                // fmod arguments positive, as x runs from -8 to 8.
                if (band == 1)
                    on =
                        std::fabs(std::fmod(std::fabs(x) + 100, 2.0f) - 1) < (std::fmod((p.y + 1) * 8, 1.0f));
                // The sum of the two distances from the cell's middle is constant along a diamond,
                // so the 0.35 limit draws one white diamond per cell on the green row.
                if (band == 3)
                    on = std::fabs(std::fmod(x + 100.5f, 1.0f) - 0.5f) +
                             std::fabs(std::fmod((p.y + 1) * 8, 1.0f) - 0.5f) <
                         0.35f;
                if (band == 4)
                    on = std::fmod((p.y + 1) * 8, 1.0f) > 0.4f && std::fmod((p.y + 1) * 8, 1.0f) < 0.6f;
                RGBA out = on ? Hex("#FFFFFF") : (band == 3 ? Hex("#1E6B3A") : c);
                // Stitches: small V shapes give the knit texture.
                float st = std::fabs(std::fmod(p.x * 32 + 100, 1.0f) - 0.5f) -
                           std::fmod((p.y + 1) * 32, 1.0f) * 0.5f;
                // The stitch shading is applied to whatever colour was chosen, so the knit runs
                // unbroken across the pattern. Four stitch rows fit in each pattern row, as 32 / 8
                // = 4.
                return Shade(out, 0.9f + 0.12f * Smooth(-0.1f, 0.1f, st));
            });
            return img;
        }
        case 8: {  // starry night
            Image img(kTextureSize, kTextureSize);
            img.Shader([](V2 p, RGBA) { return Mix(Hex("#0E1A40"), Hex("#243B7A"), (1 - p.y) * 0.5f); });
            for (auto c : Scatter(60, 0.95f, 0.08f, 41))
                img.Paint([=](V2 p) { return Circle(p, c, 0.012f); }, Hex("#FFFFFF", 0.8f));
            const auto stars = Scatter(7, 0.72f, 0.42f, 43);
            for (size_t i = 0; i < stars.size(); ++i) {
                // Hashing i + 4 here and i for the tilt keeps a star's size from following its
                // angle. The radius lies between 0.1 and 0.17.
                float r = 0.1f + 0.07f * Hash01(uint32_t(i) + 4);
                img.Paint([=](V2 p) { return Star(p, stars[i], r, 5, 0.45f, 0.3f * Hash01(uint32_t(i))); },
                          Hex("#FFD54F"));
            }
            return img;
        }
        default: {  // tree on snow
            Image img = Base(Hex("#E3F0FA"), 44);
            for (auto c : Scatter(30, 0.95f, 0.14f, 45))
                img.Paint([=](V2 p) { return Circle(p, c, 0.02f); }, Hex("#FFFFFF"));
            img.Paint([](V2 p) { return Box(p, {0, -0.7f}, {0.08f, 0.12f}); }, Hex("#6D4C41"));
            for (int i = 0; i < 3; ++i) {
                // Each tier is higher and narrower than the last and overlaps it by 0.2: the first
                // runs from -0.6 to -0.05 and the second starts at -0.25. The lowest tier also
                // covers the top 0.02 of the trunk, so there is no gap.
                float y = -0.6f + i * 0.35f, w = 0.6f - i * 0.14f;
                img.Paint(
                    [=](V2 p) {
                        return Polygon(p, {{-w, y}, {w, y}, {0, y + 0.55f}});
                    },
                    Hex(i % 2 ? "#2E7D32" : "#388E3C"));
            }
            static const char* kLights[4] = {"#E53935", "#FFD54F", "#42A5F5", "#FFFFFF"};
            for (int i = 0; i < 10; ++i) {
                V2 c{(Hash01(i + 70) * 2 - 1) * 0.4f, -0.5f + Hash01(i + 90) * 0.9f};
                // Drops lights outside the narrowing tree, so fewer than ten may appear. At (0.3,
                // 0.2) the limit is 0.55 - 0.8 * 0.45 = 0.19, so that light is skipped. Colours
                // follow i, so a skipped light does not shift those after it.
                if (std::fabs(c.x) > 0.55f - (c.y + 0.6f) * 0.45f) continue;
                img.Paint([=](V2 p) { return Circle(p, c, 0.04f); }, Hex(kLights[i % 4]));
            }
            img.Paint([](V2 p) { return Star(p, {0, 0.55f}, 0.15f, 5, 0.45f); }, Hex("#FFC107"));
            return img;
        }
    }
}

// Chooses by remainder in the same way as Christmas. Seeds and hash inputs are literals or loop
// indices, so k is the only thing that selects the result.
Image Cake(int k) {
    switch (k % 10) {
        case 0: {
            Image img = Base(Hex("#F7A8C8"), 51);
            SprinkleField(img, 70, 51);
            return img;
        }
        case 1: {  // chocolate drip
            Image img = Base(Hex("#F5E1C8"), 52);
            // Joins the area above y = 0.3 with seven round-ended runs. Each run starts at 0.35,
            // inside the glaze, so it stays attached, and its length varies from 0.25 to 0.6.
            auto drip = [](V2 p) {
                float d = 0.3f - p.y;  // the glaze over the top of the cake
                for (int i = 0; i < 7; ++i) {
                    float x = -0.85f + i * 0.28f, len = 0.25f + 0.35f * Hash01(uint32_t(i) + 3);
                    d = std::min(d, Segment(p, {x, 0.35f}, {x, 0.35f - len}, 0.07f));
                }
                return d;
            };
            img.Paint(drip, Hex("#5A3220"));
            img.Paint([](V2 p) { return std::fabs(p.y - 0.85f) - 0.02f; }, Hex("#7A4A30"));
            img.Paint([](V2 p) { return Circle(p, {0.15f, 0.62f}, 0.14f); }, Hex("#C2185B"));
            img.Paint([](V2 p) { return Circle(p, {0.11f, 0.66f}, 0.035f); }, Hex("#FFFFFF", 0.7f));
            // The stem starts about 0.12 from the cherry's centre, inside its radius of 0.14, so
            // the two touch.
            img.Paint([](V2 p) { return Segment(p, {0.18f, 0.74f}, {0.3f, 0.95f}, 0.015f); }, Hex("#3E6B2E"));
            return img;
        }
        case 2: {  // strawberry shortcake
            Image img = Base(Hex("#FFF8EE"), 53);
            for (int i = 0; i < 8; ++i) {
                float a = i * kPi / 4;
                V2 c = Polar(0.58f, a);
                img.Paint([=](V2 p) { return Circle(p, c + V2{0.01f, -0.03f}, 0.2f); }, Hex("#F1E6D6"));
                // Rotates the point about c and moves it back, because Heart is given the centre
                // separately. At the top of the ring, where a is kPi / 2, the turn is zero;
                // elsewhere it makes the heart's upright direction face outwards. The smaller
                // heart needs the same turn to stay aligned.
                img.Paint([=](V2 p) { return Heart(Rot(p - c, -a + kPi / 2) + c, c, 0.27f); },
                          Hex("#E53945"));
                img.Paint([=](V2 p) { return Heart(Rot(p - c, -a + kPi / 2) + c, c, 0.17f); },
                          Hex("#FF9A9A"));
            }
            for (int i = 0; i < 6; ++i) {
                // Neighbouring blobs are 0.22 apart with radius 0.15, so each one overlaps the one
                // before it and may cover part of its swirl.
                V2 c = Polar(0.22f, i * kPi / 3);
                img.Paint([=](V2 p) { return Circle(p, c, 0.15f); }, Hex("#FFFFFF"));
                img.Paint([=](V2 p) { return Arc(p, c, 0.08f, 0.2f, 4.5f, 0.014f); }, Hex("#E6DACB"));
            }
            return img;
        }
        case 3: {  // swirl frosting
            Image img = Base(Hex("#D9B8F0"), 54);
            img.PaintFn(
                [](V2 p) {
                    return Circle(p, {0, 0}, 0.86f);
                },
                [](V2 p) {
                    float r = Len(p), a = std::atan2(p.y, p.x);
                    // The angle jumps by a full turn on the left side, which changes this sum by
                    // exactly 1, and fmod hides that, so the spiral has no seam. Adding 10 keeps
                    // the value positive.
                    float s = std::fmod(r * 8 - a / (2 * kPi) + 10, 1.0f);
                    // The sine is 0 at both ends of a ridge and 1 in its middle, so brightness
                    // goes from 0.8 to 1.15 and back without a step between ridges.
                    return Shade(Hex("#C490E4"), 0.8f + 0.35f * std::sin(s * kPi));
                });
            img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.1f); }, Hex("#F3E5FF"));
            return img;
        }
        case 4: {  // battenberg
            Image img = Base(Hex("#F6D77A"), 55);
            img.Shader([](V2 p, RGBA c) {
                if (Box(p, {0, 0}, {0.82f, 0.82f}) > 0) return c;
                // True when the signs of x and y differ, so the upper left and lower right squares
                // are pink and the other two yellow.
                bool pink = (p.x < 0) != (p.y < 0);
                RGBA sq = pink ? Hex("#F48FB1") : Hex("#FFE9A8");
                // The distance to the nearer axis marks the cross between the squares: full seam
                // colour up to 0.015, fading out by 0.03.
                float seam = std::min(std::fabs(p.x), std::fabs(p.y));
                return Mix(sq, Hex("#F2C14E"), 1 - Smooth(0.015f, 0.03f, seam));
            });
            return img;
        }
        case 5: {  // donut
            Image img = Base(Hex("#FFF1DC"), 56);
            auto ring = [](float ro, float ri) {
                return [=](V2 p) { return std::max(Circle(p, {0, 0}, ro), -Circle(p, {0, 0}, ri)); };
            };
            img.Shadow(ring(0.82f, 0.26f), {0.02f, -0.04f}, 0.05f, 0.25f);
            img.Paint(ring(0.82f, 0.26f), Hex("#D39B58"));
            img.Paint(
                [](V2 p) {
                    float a = std::atan2(p.y, p.x);
                    // Whole multiples of the angle make the wavy edge close where atan2 jumps. The
                    // wave is at most 0.06, so the icing's outer edge stays within 0.78 and its
                    // hole is at least 0.31 wide in radius, leaving dough visible on both sides.
                    float wob = 0.04f * std::sin(a * 7) + 0.02f * std::sin(a * 13);
                    return std::max(Circle(p, {0, 0}, 0.72f + wob), -Circle(p, {0, 0}, 0.34f - wob * 0.5f));
                },
                Hex("#FF7FB0"));
            for (int i = 0; i < 40; ++i) {
                // Each sprinkle takes three hash keys of its own, and its centre lies between 0.42
                // and 0.66 from the middle, on the icing even where that is narrowest.
                float a = Hash01(i * 3 + 1) * 2 * kPi, r = 0.42f + Hash01(i * 3 + 2) * 0.24f;
                static const char* kColours[4] = {"#FFFFFF", "#FFD23F", "#3BCEAC", "#5B8CFF"};
                Sprinkle(img, Polar(r, a), Hash01(i * 3 + 3) * kPi, 0.08f, Hex(kColours[i % 4]));
            }
            return img;
        }
        case 6: {  // macarons
            Image img = Base(Hex("#D7F2EC"), 57);
            const struct {
                V2 c;
                const char* col;
            } ms[4] = {{{-0.42f, 0.42f}, "#F8A5C2"},
                       {{0.42f, 0.42f}, "#A5D8FF"},
                       {{-0.42f, -0.42f}, "#FFE08A"},
                       {{0.42f, -0.42f}, "#C8B6FF"}};
            for (auto& m : ms) {
                img.Shadow([=](V2 p) { return Circle(p, m.c, 0.32f); }, {0.015f, -0.03f}, 0.04f, 0.25f);
                // The darker disc is larger by 0.05, so it remains as a rim once the lighter one
                // is painted over it.
                img.Paint([=](V2 p) { return Circle(p, m.c, 0.32f); }, Shade(Hex(m.col), 0.85f));
                img.Paint([=](V2 p) { return Circle(p, m.c, 0.27f); }, Hex(m.col));
                img.Paint(
                    [=](V2 p) {
                        return Ellipse(p, m.c + V2{-0.08f, 0.1f}, {0.1f, 0.05f}, 0.6f);
                    },
                    Hex("#FFFFFF", 0.45f));
            }
            return img;
        }
        case 7: {  // rainbow layers
            Image img(kTextureSize, kTextureSize);
            img.Shader([](V2 p, RGBA) {
                static const char* kLayers[6] = {"#FF9AA2", "#FFB7B2", "#FFDAC1",
                                                 "#E2F0CB", "#B5EAD7", "#C7CEEA"};
                float t = (1 - p.y) * 0.5f * 6;
                // At the very bottom t is exactly 6, and the limit of 5 keeps the index inside the
                // six colours.
                int i = std::min(5, int(t));
                float f = t - i;
                RGBA c = Hex(kLayers[i]);
                // The last tenth of each layer becomes a cream line, except in the bottom one,
                // which has no layer below. At p.y = 0.02, t is 2.94, so the line under the third
                // layer is drawn.
                return Mix(c, Hex("#FFFDF5"), (f > 0.9f ? 1.0f : 0.0f) * (i < 5 ? 1.0f : 0.0f));
            });
            return img;
        }
        case 8: {  // lemon meringue tart
            Image img = Base(Hex("#FFF6E0"), 58);
            auto crust = [](V2 p) {
                float a = std::atan2(p.y, p.x);
                // The radius waves between about 0.815 and 0.865, giving 18 flutes; a whole number
                // is needed for the edge to close.
                return Len(p) - 0.84f * (1 + 0.03f * std::cos(a * 18));
            };
            img.Shadow(crust, {0.02f, -0.04f}, 0.05f, 0.25f);
            img.Paint(crust, Hex("#D9A45B"));
            img.Paint([](V2 p) { return Circle(p, {0, 0}, 0.7f); }, Hex("#FFE033"));
            for (int i = 0; i < 7; ++i) {
                // Six peaks form a ring and the seventh goes in the middle. Centres are 0.42 apart
                // with radius 0.15, so the filling shows between them.
                V2 c = i == 6 ? V2{0, 0} : Polar(0.42f, i * kPi / 3);
                img.Paint([=](V2 p) { return Circle(p, c, 0.15f); }, Hex("#FFFDF7"));
                img.Paint([=](V2 p) { return Arc(p, c, 0.08f, 0.3f, 2.2f, 0.02f); }, Hex("#E8C89A"));
            }
            return img;
        }
        default: {  // blueberry cheesecake
            Image img = Base(Hex("#FFF4E2"), 59);
            img.Shader([](V2 p, RGBA c) {
                // Noise shifts the phase of the sine and bends its regular bands into marbling.
                // Only values above 0.55 take on colour, and the 0.8 factor lets some of the base
                // show through even at full strength.
                float m = std::sin(p.x * 5 + 3 * Fbm2(p.x * 2, p.y * 2, 61)) * std::cos(p.y * 4);
                return Mix(c, Hex("#8E6BBF"), Smooth(0.55f, 0.75f, m) * 0.8f);
            });
            for (auto c : Scatter(14, 0.78f, 0.25f, 63)) {
                img.Paint([=](V2 p) { return Circle(p, c, 0.09f); }, Hex("#3B3F8F"));
                img.Paint([=](V2 p) { return Star(p, c, 0.035f, 5, 0.5f); }, Hex("#1E2257"));
                img.Paint(
                    [=](V2 p) {
                        return Circle(p, c + V2{-0.03f, 0.03f}, 0.02f);
                    },
                    Hex("#FFFFFF", 0.5f));
            }
            return img;
        }
    }
}

}  // namespace tex::plates
