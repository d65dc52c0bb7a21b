#include "files/colorgramme_texts.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace quarne {

namespace {

constexpr std::string_view MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string_view MonthName(int month) { return month >= 1 && month <= 12 ? MonthNames[month - 1] : ""; }

// 3 decimals: about 100 m, as precise as a station's position needs to be shown.
std::string DegreesText(double degrees, char positive, char negative) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f\u00b0%c", std::fabs(degrees), degrees < 0 ? negative : positive);
  return text;
}

std::string Joined(const std::string& first, std::string_view separator, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + std::string(separator) + second;
}

std::string PointingText(const StationRecord& station) {
  const std::string azimuth = station.azimuth.empty() ? "" : "az " + station.azimuth;
  const std::string elevation = station.elevation.empty() ? "" : "el " + station.elevation;
  return Joined(azimuth, ", ", elevation);
}

}  // namespace

std::string PositionText(std::optional<double> latitude, std::optional<double> longitude) {
  const std::string north = latitude ? DegreesText(*latitude, 'N', 'S') : "";
  const std::string east = longitude ? DegreesText(*longitude, 'E', 'W') : "";
  return Joined(north, ", ", east);
}

std::vector<StationDetail> ColorgrammeStationDetails(const StationRecord& station) {
  const std::vector<StationDetail> all = {
      {"Observer", station.observer},
      {"Country", station.country},
      {"City", station.city},
      {"Position", PositionText(station.latitude, station.longitude)},
      {"Frequency", station.frequency.empty() ? "" : station.frequency + " Hz"},
      {"Antenna", station.antenna},
      {"Pointing", PointingText(station)},
      {"Receiver", station.receiver},
      {"Preamp", station.preamplifier},
      {"Method", station.method},
      {"Remarks", station.remarks},
  };
  std::vector<StationDetail> shown;
  for (const StationDetail& detail : all) {
    if (!detail.value.empty()) shown.push_back(detail);
  }
  return shown;
}

std::string MonthTitle(int month, int year) {
  return Joined(std::string(MonthName(month)), " ", std::to_string(year));
}

std::string DayTitle(int month, int day) { return Joined(std::string(MonthName(month)), " ", std::to_string(day)); }

std::string ScaleValueText(double value) {
  char text[32];
  const bool whole = std::fabs(value - std::round(value)) < 0.05;
  std::snprintf(text, sizeof text, whole || value >= 10 ? "%.0f" : "%.1f", value);
  return text;
}

}  // namespace quarne
