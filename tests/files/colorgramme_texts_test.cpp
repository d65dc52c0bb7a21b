// What the colorgramme writes: the station's details, its position in degrees, the
// titles and the scale's labels.

#include "files/colorgramme_texts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quarne {
namespace {

TEST(PositionText, GivesEachHemisphereItsLetter) {
  struct Case {
    std::optional<double> latitude, longitude;
    const char* text;
  };
  const Case cases[] = {
      {48.8534, 2.3488, "48.853°N, 2.349°E"},
      {-33.8688, -70.6693, "33.869°S, 70.669°W"},
      {0.0, 0.0, "0.000°N, 0.000°E"},
      {51.5, std::nullopt, "51.500°N"},
      {std::nullopt, -0.1278, "0.128°W"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PositionText(c.latitude, c.longitude), c.text);
}

TEST(ColorgrammeStationDetails, ShowsWhatTheRecordGivesInItsOrder) {
  StationRecord station;
  station.observer = "Dupont";
  station.city = "Lyon";
  station.latitude = 45.76;
  station.frequency = "143050000";
  station.elevation = "30";
  station.receiver = "SDR";
  station.preamplifier = "none";
  station.ftp.password = "secret";
  std::vector<std::string> lines;
  for (const StationDetail& detail : ColorgrammeStationDetails(station)) {
    lines.push_back(detail.label + "=" + detail.value);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Observer=Dupont", "City=Lyon", "Position=45.760°N",
                                             "Frequency=143050000 Hz", "Pointing=el 30", "Receiver=SDR",
                                             "Preamp=none"}));
}

TEST(ColorgrammeStationDetails, AnEmptyRecordShowsNothing) {
  EXPECT_TRUE(ColorgrammeStationDetails(StationRecord{}).empty());
}

TEST(ColorgrammeTitles, NameTheMonthInThreeLetters) {
  EXPECT_EQ(MonthTitle(12, 2026), "Dec 2026");
  EXPECT_EQ(MonthTitle(1, 2027), "Jan 2027");
  EXPECT_EQ(MonthTitle(13, 2026), "2026");
  EXPECT_EQ(DayTitle(2, 17), "Feb 17");
}

TEST(ScaleValueText, IsWholeUnlessASmallValueHasAFraction) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},       {0.5, "0.5"}, {1, "1"},       {7.3, "7.3"},     {9.96, "10"},
      {10.4, "10"},   {58.57, "59"}, {29.285, "29"}, {1234.0, "1234"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleValueText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace quarne
