#pragma once
// The procedural textures of the game, one painter per family. Names come from the catalogues;
// a name without a dedicated design still gets a pleasant texture derived from it.
#include <string>
#include <vector>

#include "tools/TexCanvas.h"

namespace tex {

constexpr int kTextureSize = 256;
constexpr int kIconSize = 128;

// Ball skins by store name (equirectangular, for the UV sphere).
Image PaintBall(const std::string& name, int index);
// Plate top faces: texture k of a textured skin ("Fruit", "Cake", "Vegetable", "Christmas").
Image PaintPlate(const std::string& skin, int k);
// The colour skin's plate: near-white so the scheme's tint shows through.
Image PaintTintPlate();
// Gift box sprites for the present popup, n from 1.
Image PaintPresent(int n);
// Flat white glyphs on transparency; the UI tints them.
const std::vector<std::string>& IconNames();
Image PaintIcon(const std::string& name);
// Cross-promotion icons by application name.
Image PaintAppIcon(const std::string& name, int n);
// The spin wheel's disc (eight wedges, wedge i centred 45 i degrees anticlockwise from the top)
// and its pointer.
Image PaintWheelDisc();
Image PaintWheelPointer();

}  // namespace tex
