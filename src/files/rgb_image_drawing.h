#pragma once
// Drawing on an RgbImage: filled rectangles and text in the station's 8 x 8 font.
// Everything outside the image is left out.

#include <string_view>

#include "files/rgb_image.h"

namespace quarne {

void FillRectangle(RgbImage& image, int x, int y, int width, int height, RgbColour colour);
// Code page 437 text with its top left corner at (x, y), each font pixel drawn as
// `scale` x `scale` image pixels; only the glyphs' set pixels are drawn.
void DrawText(RgbImage& image, int x, int y, std::string_view cp437, RgbColour colour, int scale = 1);
int TextWidth(std::string_view cp437, int scale = 1);

}  // namespace quarne
