#pragma once
// The colorgramme's colour scale: where its red end lies for a month, and the colour
// each hour's count takes on it.

#include <optional>

#include "files/rgb_image.h"
#include "station/month_counts.h"

namespace quarne {

constexpr double ScaleSpreadFactor = 1.28;  // standard deviations above the mean
constexpr RgbColour NoCountColour{0, 0, 0};
constexpr RgbColour AboveScaleColour{160, 160, 160};

// The count at the scale's red end: the mean of the month's hourly counts plus 1.28
// of their standard deviation, or their highest when that is lower, so that one storm
// does not leave the rest of the month in blue. Only the hours that have a count, of
// the month's own days, are counted (the deviation is that of the whole set, divided
// by its size). Never below 1: a month without counts, or with only zeros, still has
// a scale.
double ColorgrammeScaleTop(const MonthCounts& month);

// The ramp at `fraction` of the scale: blue at 0, then cyan, green and yellow at each
// quarter, red at 1. Outside 0..1 the nearest end.
RgbColour ScaleRampColour(double fraction);

// What the map shows for one hour: black without a count, grey above `top`, otherwise
// the ramp at count / top.
RgbColour ColorgrammeCellColour(std::optional<int> count, double top);

}  // namespace quarne
