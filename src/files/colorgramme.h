#pragma once
// The colorgramme: the picture of a station's month that the network shows. On white,
// 700 x 220: the station's details under the month's title, the hourly counts of the
// day under way, and the month as a day x hour map with its colour scale.

#include "files/rgb_image.h"
#include "station/month_counts.h"
#include "station/station_record.h"

namespace quarne {

constexpr int ColorgrammeWidth = 700;
constexpr int ColorgrammeHeight = 220;

// An origin and a size, as the picture's layout is written (6-pixel cells every 8 pixels,
// 10-pixel hour slots) and its tests measure it; the rasteriser's PixelArea, which holds
// its edges instead, is made from it where a box is filled.
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
};

// The 6 x 6 square the map gives hour `hour` (0 at the top) of day `day` (1..31).
PixelBox ColorgrammeCellBox(int day, int hour);
// The map's whole black area: one 8-pixel column per day, one 8-pixel row per hour.
PixelBox ColorgrammeMapBox();

// The colorgramme of `month` for `station`. The histogram shows `current_day`, taken
// into 1..days_in_month, on a scale of that day's highest count, its hours without a
// count shaded; the map's colours are those of ColorgrammeCellColour with the month's
// ColorgrammeScaleTop. The station's details that do not fit are left out, and a
// long value is cut.
RgbImage RenderColorgramme(const MonthCounts& month, const StationRecord& station, int current_day);

}  // namespace quarne
