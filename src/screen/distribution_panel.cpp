#include "screen/distribution_panel.h"

#include <algorithm>

#include "machine/graphics.h"
#include "screen/layout.h"
#include "screen/main_screen.h"

namespace quarne {

namespace {

constexpr std::uint16_t BarCountCap = 52;
constexpr int BarPixelsPerSample = 2;

void DrawValueLine(int colour, int value) {
  SetColor(colour);
  Line(DistributionOrigin.x + value, DistributionOrigin.y, DistributionOrigin.x + value, DistributionTop);
}

}  // namespace

void DrawDistributionPanel(std::span<const std::uint16_t> value_counts, int flux, int midrange) {
  PutImage(DistributionPanelArea.left, DistributionPanelArea.top, Images().DistributionPanelImage);
  SetColor(Yellow);
  for (std::size_t v = 0; v < value_counts.size(); ++v) {
    const int x = DistributionOrigin.x + static_cast<int>(v);
    const int height = BarPixelsPerSample * std::min(value_counts[v], BarCountCap);
    Line(x, DistributionOrigin.y, x, DistributionOrigin.y - height);
  }
  DrawValueLine(LightRed, flux);
  DrawValueLine(Cyan, midrange);
}

}  // namespace quarne
