#include "status_page/hour_chart_svg.h"

#include <algorithm>
#include <cstdio>

#include "status_page/page_texts.h"

namespace quarne {

namespace {

constexpr int Slot = 20;            // one hour's width
constexpr int BarWidth = 16;
constexpr int Left = 5;
constexpr int Base = 150;           // the bars stand on it
constexpr int TallestBar = 120;     // the day's highest count
constexpr int Width = Left * 2 + Slot * HoursPerDay;
constexpr int Height = 172;

int HighestCount(const std::array<std::optional<int>, HoursPerDay>& today) {
  int highest = 0;
  for (const auto& count : today)
    if (count) highest = std::max(highest, *count);
  return highest;
}

std::string Text(int x, int y, const char* css_class, std::string_view text) {
  char head[96];
  std::snprintf(head, sizeof head, "<text x=\"%d\" y=\"%d\" class=\"%s\">", x, y, css_class);
  return head + std::string(text) + "</text>";
}

std::string HourBar(int hour, std::optional<int> count, int highest, bool running) {
  char buffer[160];
  const int x = Left + hour * Slot + (Slot - BarWidth) / 2;
  const int middle = Left + hour * Slot + Slot / 2;
  char label[8];
  std::snprintf(label, sizeof label, "%02d", hour);
  const std::string count_text = count ? std::to_string(*count) : std::string(page_texts::NoCountMark);
  std::string bar = "<g data-hour=\"" + std::to_string(hour) + "\"><title>" + label + " " +
                    std::string(page_texts::HourUnit) + ": " + count_text + "</title>";
  if (count) {
    const int height = highest > 0 ? static_cast<int>(static_cast<long long>(*count) * TallestBar / highest) : 0;
    std::snprintf(buffer, sizeof buffer, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" class=\"%s\"/>", x,
                  Base - std::max(height, 1), BarWidth, std::max(height, 1), running ? "bar now" : "bar");
    bar += buffer;
    bar += Text(middle, Base - height - 3, "count", count_text);
  } else {
    bar += Text(middle, Base - 3, "none", count_text);
  }
  // A phone's width has room for every other hour's label only.
  const char* label_class = running ? (hour % 2 ? "hour odd now" : "hour now") : (hour % 2 ? "hour odd" : "hour");
  bar += Text(middle, Base + 17, label_class, label);
  return bar + "</g>";
}

}  // namespace

std::string HourChartSvg(const std::array<std::optional<int>, HoursPerDay>& today, int running_hour) {
  char head[160];
  std::snprintf(head, sizeof head,
                "<svg class=\"chart\" viewBox=\"0 0 %d %d\" role=\"img\">"
                "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" class=\"axis\"/>",
                Width, Height, Left, Base, Width - Left, Base);
  std::string svg = head;
  const int highest = HighestCount(today);
  for (int hour = 0; hour < HoursPerDay; ++hour)
    svg += HourBar(hour, today[static_cast<std::size_t>(hour)], highest, hour == running_hour);
  return svg + "</svg>";
}

}  // namespace quarne
