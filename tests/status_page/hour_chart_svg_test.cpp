// The day's chart: one group per hour, bars in proportion to the day's highest count.

#include "status_page/hour_chart_svg.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

namespace quarne {
namespace {

struct HourGroup {
  // What stands between the group's opening and closing tags, without the tags.
  std::string svg;
  int bar_height = -1;  // -1: no bar
  std::string bar_class;
};

// Splits the chart into its hours by pattern, not by an XML parser, so it depends on how the chart
// is written out.
std::map<int, HourGroup> Groups(const std::string& svg) {
  std::map<int, HourGroup> groups;
  // The lazy match ends at the first closing tag, so a group must hold no other group, and since
  // the dot matches no line break, it must stand on one line. The `re` delimiter is needed because
  // the pattern itself contains a parenthesis followed by a quote.
  const std::regex group(R"re(<g data-hour="(\d+)">(.*?)</g>)re");
  // Height and class must be the last two attributes, in that order; a rect written otherwise
  // counts as no bar.
  const std::regex bar(R"re(<rect [^>]*height="(\d+)" class="([^"]+)"/>)re");
  for (std::sregex_iterator it(svg.begin(), svg.end(), group), end; it != end; ++it) {
    HourGroup g;
    g.svg = (*it)[2];
    std::smatch found;
    if (std::regex_search(g.svg, found, bar)) {
      g.bar_height = std::stoi(found[1]);
      g.bar_class = found[2];
    }
    // A repeated hour would replace the earlier one, so a map of 24 entries means 24 different
    // hours.
    groups[std::stoi((*it)[1])] = g;
  }
  return groups;
}

TEST(HourChartSvg, BarsInProportionAZeroMarkedAndHoursWithoutCountShownAsSuch) {
  std::array<std::optional<int>, HoursPerDay> today{};
  today[2] = 40;
  today[3] = 10;
  today[4] = 0;
  today[6] = 20;
  const auto groups = Groups(HourChartSvg(today, 6));
  ASSERT_EQ(groups.size(), 24u);
  // The highest count, 40, takes 120 units, or 3 for each echo: 10 gives 30 and 20 gives 60. A
  // count of 0 would give 0 but is drawn 1 high.
  EXPECT_EQ(groups.at(2).bar_height, 120) << "the day's highest is the tallest bar";
  EXPECT_EQ(groups.at(3).bar_height, 30);
  EXPECT_EQ(groups.at(4).bar_height, 1) << "a count of 0 still shows";
  EXPECT_EQ(groups.at(6).bar_height, 60);
  EXPECT_EQ(groups.at(6).bar_class, "bar now") << "the running hour";
  EXPECT_EQ(groups.at(2).bar_class, "bar");
  for (const int hour : {0, 1, 5, 7, 23}) {
    EXPECT_EQ(groups.at(hour).bar_height, -1) << hour;
    EXPECT_NE(groups.at(hour).svg.find(">?</text>"), std::string::npos) << hour;
    EXPECT_NE(groups.at(hour).svg.find("<title>"), std::string::npos) << hour;
  }
  EXPECT_NE(groups.at(2).svg.find(">40</text>"), std::string::npos);
}

TEST(HourChartSvg, ADayOfZerosOrOfNothingDrawsNoBarTallerThanItsMark) {
  std::array<std::optional<int>, HoursPerDay> zeros{};
  zeros.fill(0);
  // Here the highest count is 0, so there is no proportion to work out, and each bar keeps the
  // height of 1.
  for (const auto& [hour, group] : Groups(HourChartSvg(zeros, 0))) EXPECT_EQ(group.bar_height, 1) << hour;
  for (const auto& [hour, group] : Groups(HourChartSvg({}, 0))) EXPECT_EQ(group.bar_height, -1) << hour;
}

}  // namespace
}  // namespace quarne
