#pragma once
// Shared pieces of the plate designs: the tile base and a few repeated motifs.
#include "tools/TexCanvas.h"

namespace tex::plates {

// Background with a fine grain and a darker rim, so neighbouring plates read apart.
void Tile(Image& img, RGBA bg, uint32_t seed);
// Scatters n points inside the square of half-size `extent` with a minimum spacing.
std::vector<V2> Scatter(int n, float extent, float spacing, uint32_t seed);
// A sprinkle: a short rounded stick.
void Sprinkle(Image& img, V2 c, float angle, float length, RGBA colour);
// A citrus cross-section of radius r.
void Citrus(Image& img, V2 c, float r, RGBA rind, RGBA pith, RGBA flesh, int segments, uint32_t seed);

Image Fruit(int k);
Image Vegetable(int k);
Image Christmas(int k);
Image Cake(int k);

}  // namespace tex::plates
