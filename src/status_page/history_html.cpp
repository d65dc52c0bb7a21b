#include "status_page/history_html.h"

#include <algorithm>
#include <cstdio>

#include "status_page/hour_chart_svg.h"
#include "status_page/page_frame.h"
#include "status_page/page_texts.h"
#include "status_page/text_escapes.h"

namespace quarne {

namespace texts = page_texts;

namespace {

constexpr int CellWidth = 15, CellHeight = 8, GridLeft = 26, GridTop = 4;

int DaysInMonth(int month, int year) {
  static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : Days[std::clamp(month, 1, 12) - 1];
}

// Blue for few, through green and yellow, to red for the month's most.
std::string CellColour(int count, int highest) {
  const double share = highest > 0 ? static_cast<double>(count) / highest : 0.0;
  char colour[32];
  std::snprintf(colour, sizeof colour, "hsl(%d,90%%,%d%%)", static_cast<int>(240 * (1.0 - share)),
                count > 0 ? 50 : 25);
  return colour;
}

std::string MonthSvg(const std::vector<const PastDay*>& by_day, int days_in_month) {
  int highest = 0;
  for (const PastDay* day : by_day)
    if (day)
      for (const auto& count : day->hours) highest = std::max(highest, count.value_or(0));
  const int width = GridLeft + CellWidth * days_in_month + 2, height = GridTop + CellHeight * HoursPerDay + 18;
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "<svg class=\"month\" id=\"month-chart\" viewBox=\"0 0 %d %d\" role=\"img\">",
                width, height);
  std::string svg = buffer;
  for (int hour = 0; hour < HoursPerDay; hour += 6) {
    std::snprintf(buffer, sizeof buffer, "<text x=\"%d\" y=\"%d\" class=\"label\">%s</text>", GridLeft / 2,
                  GridTop + hour * CellHeight + 10, TwoDigits(hour).c_str());
    svg += buffer;
  }
  for (int day = 1; day <= days_in_month; ++day) {
    const PastDay* past = by_day[static_cast<std::size_t>(day)];
    const int x = GridLeft + (day - 1) * CellWidth;
    for (int hour = 0; hour < HoursPerDay; ++hour) {
      // Assigned rather than chosen by ?:, which GCC 12 for arm64 takes for a read uninitialised.
      std::optional<int> count;
      if (past) count = past->hours[static_cast<std::size_t>(hour)];
      const std::string fill = count ? " fill=\"" + CellColour(*count, highest) + "\"" : " class=\"cell-none\"";
      std::snprintf(buffer, sizeof buffer, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"", x,
                    GridTop + hour * CellHeight, CellWidth - 1, CellHeight - 1);
      svg += buffer + fill + "><title>" + std::to_string(day) + " " + TwoDigits(hour) + " " +
             std::string(texts::HourUnit) + ": " + (count ? std::to_string(*count) : std::string(texts::NoCountMark)) +
             "</title></rect>";
    }
    if (day == 1 || day % 5 == 0) {
      std::snprintf(buffer, sizeof buffer, "<text x=\"%d\" y=\"%d\" class=\"label\">%d</text>", x + CellWidth / 2,
                    GridTop + HoursPerDay * CellHeight + 14, day);
      svg += buffer;
    }
  }
  return svg + "</svg>";
}

std::string DayLink(const PastDay& day) {
  return "<a href=\"/day/" + HtmlText(day.file.substr(0, 8)) + "\">" + HtmlText(day.date) + "</a>";
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    cells.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return cells;
    start = comma + 1;
  }
}

std::string HourList(const PastDay& day) {
  std::string list = "<ol class=\"hours\" id=\"hours\">";
  for (int hour = 0; hour < HoursPerDay; ++hour) {
    const auto& count = day.hours[static_cast<std::size_t>(hour)];
    const std::string text = count ? std::to_string(*count) : std::string(texts::NoCountMark);
    list += "<li data-hour=\"" + std::to_string(hour) + "\">" + TwoDigits(hour) + " " + HtmlText(texts::HourUnit) +
            " <b>" + HtmlText(text) + "</b></li>";
  }
  return list + "</ol>";
}

}  // namespace

std::string MonthSection(const std::vector<PastDay>& days, std::string_view day_stamp, std::string_view picture) {
  if (day_stamp.size() != 8) return "";
  const int month = std::atoi(std::string(day_stamp.substr(2, 2)).c_str());
  const int year = std::atoi(std::string(day_stamp.substr(4, 4)).c_str());
  const int days_in_month = DaysInMonth(month, year);
  std::vector<const PastDay*> by_day(static_cast<std::size_t>(days_in_month) + 1, nullptr);
  const std::string month_part(day_stamp.substr(2, 6));
  for (const PastDay& day : days)
    if (day.file.substr(2, 6) == month_part) {
      const int d = std::atoi(day.file.substr(0, 2).c_str());
      if (d >= 1 && d <= days_in_month) by_day[static_cast<std::size_t>(d)] = &day;
    }
  std::string section = "<section id=\"month\"><h2>" + HtmlText(texts::MonthHeading) + " · " +
                        std::string(day_stamp.substr(4, 4)) + "-" + std::string(day_stamp.substr(2, 2)) + "</h2>" +
                        MonthSvg(by_day, days_in_month) + "<p>" + HtmlText(texts::MonthLegend) + "</p>";
  if (!picture.empty())
    section += "<img id=\"month-picture\" src=\"/files/" + HtmlText(picture) + "\" alt=\"" +
               HtmlText(texts::MonthPictureAlt) + "\">";
  return section + "</section>\n";
}

std::string PastDaysSection(const std::vector<PastDay>& days) {
  std::string section = "<section id=\"days\"><h2>" + HtmlText(texts::DaysHeading) + "</h2>";
  if (days.empty()) {
    section += "<p>" + HtmlText(texts::NoDaysYet) + "</p>";
  } else {
    section += "<ul class=\"days\">";
    for (const PastDay& day : days)
      section += "<li>" + DayLink(day) + " " + std::to_string(day.total) + "</li>";
    section += "</ul>";
  }
  return section + "<p><a href=\"/days.json\">" + HtmlText(texts::DaysJsonText) + "</a> · <a href=\"/files/\">" +
         HtmlText(texts::AllFilesText) + "</a></p></section>\n";
}

std::string EchoTable(const std::vector<std::string>& lines, std::string_view heading, std::string_view id) {
  if (lines.empty()) return "";
  std::string table = "<section id=\"" + std::string(id) + "\"><h2>" + HtmlText(heading) + "</h2><table><tr><th>" +
                      HtmlText(texts::EchoTimeHeading) + "</th><th>" + HtmlText(texts::FluxLabel) + "</th><th>" +
                      HtmlText(texts::ScatteringLabel) + "</th><th>" + HtmlText(texts::EchoPeakHeading) +
                      "</th><th>" + HtmlText(texts::ThresholdLabel) + "</th></tr>";
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    table += "<tr>";
    std::vector<std::string> cells = Split(*line);
    // The day is the page's: the time of day alone keeps the table within a phone's width.
    if (!cells.empty() && cells[0].find(' ') != std::string::npos) cells[0] = cells[0].substr(cells[0].find(' ') + 1);
    for (const std::string& cell : cells) table += "<td>" + HtmlText(cell) + "</td>";
    table += "</tr>";
  }
  return table + "</table></section>\n";
}

std::string DayHtml(const PastDay& day, const std::vector<std::string>& echoes) {
  std::string page = PageStart(std::string(texts::Title) + " · " + day.date, 0) + "<header><h1>" +
                     HtmlText(texts::DayTitle) + HtmlText(day.date) + "</h1><p><a href=\"/\">" +
                     HtmlText(texts::BackToStation) + "</a></p></header>\n";
  page += "<section id=\"day\"><h2>" + HtmlText(texts::DayTotal) + "<span id=\"day-total\">" +
          std::to_string(day.total) + "</span></h2>" + HourChartSvg(day.hours, -1) + HourList(day) + "<p>" +
          HtmlText(texts::NoCountLegend) + "</p><p><a href=\"/files/" + HtmlText(day.file) + "\">" +
          HtmlText(day.file) + "</a>";
  if (!echoes.empty())
    page += " · <a href=\"/files/" + HtmlText(day.file.substr(0, 8)) + ".csv\">" + HtmlText(day.file.substr(0, 8)) +
            ".csv</a>";
  page += "</p></section>\n" + EchoTable(echoes, texts::DayEchoesHeading, "echoes");
  return page + PageEnd(texts::Title);
}

std::string FilesIndexHtml(const std::vector<std::string>& names) {
  std::string page = PageStart(texts::FilesIndexTitle, 0) + "<header><h1>" + HtmlText(texts::FilesIndexTitle) +
                     "</h1><p><a href=\"/\">" + HtmlText(texts::BackToStation) + "</a></p></header>\n<section><ul id=\"files\">";
  if (names.empty()) page += "<li>" + HtmlText(texts::NoFilesYet) + "</li>";
  for (const std::string& name : names)
    page += "<li><a href=\"/files/" + HtmlText(name) + "\">" + HtmlText(name) + "</a></li>";
  return page + "</ul></section>\n" + PageEnd(texts::Title);
}

}  // namespace quarne
