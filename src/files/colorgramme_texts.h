#pragma once
// The words and numbers the colorgramme shows, as UTF-8 (drawn through code page 437).

#include <optional>
#include <string>
#include <vector>

#include "station/station_record.h"

namespace quarne {

struct StationDetail {
  std::string label;  // "Observer"
  std::string value;  // "Dupont"
};

// The station's details in the order shown: observer, country, city, position,
// frequency, antenna, its pointing, receiver, preamplifier, method, remarks. Those the
// record leaves empty are left out.
std::vector<StationDetail> ColorgrammeStationDetails(const StationRecord& station);

// "48.853°N, 2.349°W"; either alone when the other is unknown, "" for neither.
std::string PositionText(std::optional<double> latitude, std::optional<double> longitude);
// "Dec 2026"; a month outside 1..12 gives the year alone.
std::string MonthTitle(int month, int year);
// "Dec 17".
std::string DayTitle(int month, int day);
// A value of the scale as labelled: whole above 10 or when whole, else one decimal
// ("0.5", "7.3", "123").
std::string ScaleValueText(double value);

}  // namespace quarne
