#pragma once
// The hour chart's scale. Owned by screen/hour_chart.

namespace quarne {

struct ChartState {
  double ChartScale = 1.0;
  double ChartScaleMax = 0.0;
};

}  // namespace quarne
