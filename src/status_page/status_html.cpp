#include "status_page/status_html.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "status_page/folder_space.h"
#include "status_page/hour_chart_svg.h"
#include "status_page/page_texts.h"
#include "status_page/text_escapes.h"
#include "status_page/time_texts.h"

namespace quarne {

namespace texts = page_texts;

namespace {

constexpr std::string_view Style = R"css(
body{margin:0 auto;max-width:44rem;padding:0.5rem;background:#00003c;color:#eee;font:16px/1.4 sans-serif}
h1{font-size:1.3rem;margin:0.3rem 0}h2{font-size:1.05rem;margin:1rem 0 0.3rem;color:#7ef}
section{background:#0a0a5a;border:1px solid #fff;padding:0.4rem 0.6rem;margin:0.6rem 0}
.big{font-size:3rem;font-weight:bold;margin:0;color:#5f5}.warning{color:#f55;font-weight:bold}
.lost{color:#f55;font-weight:bold}.ok{color:#5f5;font-weight:bold}
dl{display:grid;grid-template-columns:max-content 1fr;gap:0.15rem 0.8rem;margin:0}dt{color:#aaa}dd{margin:0}
img{width:100%;height:auto;image-rendering:pixelated;display:block}
svg.chart{width:100%;height:auto}svg .bar{fill:#5f5}svg .bar.now{fill:#ff5}svg .axis{stroke:#fff}
svg text{font:8px sans-serif;fill:#eee;text-anchor:middle}svg .none{fill:#888}svg .hour.now{fill:#ff5}
ol.hours{display:flex;flex-wrap:wrap;list-style:none;padding:0;margin:0.3rem 0;gap:0.2rem}
ol.hours li{min-width:4.2rem;font-size:0.85rem}ol.hours li.now{color:#ff5}
a{color:#7ef}footer{font-size:0.8rem;color:#aaa}
)css";

std::string Entry(std::string_view id, std::string_view label, const std::string& value_html) {
  return "<dt>" + HtmlText(label) + "</dt><dd id=\"" + std::string(id) + "\">" + value_html + "</dd>";
}

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string Head(const StationSnapshot& s) {
  std::string title(texts::Title);
  if (s.published > 0)
    title += " · " + s.port.str() + " · " + std::to_string(s.hour_count) + " · " + TwoDigits(s.current_hour) + " " +
             std::string(texts::HourUnit);
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<meta http-equiv=\"refresh\" content=\"" +
         std::to_string(PageRefreshSeconds) + "\"><title>" + HtmlText(title) + "</title><style>" +
         std::string(Style) + "</style></head>\n<body>\n";
}

std::string ClockLine(const StationSnapshot& s) {
  if (s.published == 0) return "";
  const std::string_view zone = s.universal_time ? texts::UniversalTime : texts::LocalTime;
  return "<p id=\"clock\">" + HtmlText(texts::ClockLabel) + ": " +
         HtmlText(StationClockText(s.wall_clock_s, s.universal_time)) + " " + HtmlText(zone) + "</p>";
}

std::string StateWarning(const StationSnapshot& s, const PageFacts& facts) {
  if (s.published == 0) return "<p class=\"warning\" id=\"state\">" + HtmlText(texts::WaitingForFirstBlock) + "</p>";
  if (Acquiring(facts)) return "";
  const long long age = std::llround(facts.snapshot_age_s.value_or(0));
  return "<p class=\"warning\" id=\"state\">" + HtmlText(texts::NotAcquiringBefore) + std::to_string(age) +
         HtmlText(texts::NotAcquiringAfter) + "</p>";
}

std::string RecordWarning(const StationSnapshot& s) {
  if (s.record_problem.empty()) return "";
  return "<p class=\"warning\" id=\"record\">" + HtmlText(texts::RecordProblem) + HtmlText(s.record_problem.view()) +
         "</p>\n";
}

std::string SignalHtml(const StationSnapshot& s) {
  return s.signal ? "<span class=\"ok\">" + HtmlText(texts::SignalOk) + "</span>"
                  : "<span class=\"lost\">" + HtmlText(texts::SignalLost) + "</span>";
}

std::string RunningHourSection(const StationSnapshot& s) {
  return "<section id=\"hour\"><h2>" + HtmlText(texts::EchoesThisHour) + " · " + TwoDigits(s.current_hour) + " " +
         HtmlText(texts::HourUnit) + "</h2><p class=\"big\" id=\"hour-count\">" + std::to_string(s.hour_count) +
         "</p><p>" + HtmlText(texts::SignalLabel) + ": " + SignalHtml(s) + "</p></section>\n";
}

std::string HourList(const StationSnapshot& s) {
  std::string list = "<ol class=\"hours\" id=\"hours\">";
  for (int hour = 0; hour < HoursPerDay; ++hour) {
    const auto& count = s.today[static_cast<std::size_t>(hour)];
    const std::string count_text = count ? std::to_string(*count) : std::string(texts::NoCountMark);
    list += "<li data-hour=\"" + std::to_string(hour) + "\" data-count=\"" + (count ? count_text : "") + "\"" +
            (hour == s.current_hour ? " class=\"now\"" : "") + ">" + TwoDigits(hour) + " " +
            HtmlText(texts::HourUnit) + " <b>" + HtmlText(count_text) + "</b></li>";
  }
  return list + "</ol>";
}

std::string DaySection(const StationSnapshot& s) {
  return "<section id=\"day\"><h2>" + HtmlText(texts::TodayHeading) + "</h2>" +
         HourChartSvg(s.today, s.current_hour) + HourList(s) + "<p>" + HtmlText(texts::NoCountLegend) +
         "</p></section>\n";
}

std::string LastEchoHtml(const StationSnapshot& s) {
  if (!s.last_echo_s) return HtmlText(texts::NoEchoYet);
  return HtmlText(StationTimeOfDayText(*s.last_echo_s, s.universal_time));
}

std::string DiskHtml(const PageFacts& facts) {
  return HtmlText(facts.disk_free_bytes ? ByteCountText(*facts.disk_free_bytes) : std::string(texts::Unknown));
}

std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

std::string HealthSection(const StationSnapshot& s, const PageFacts& facts) {
  std::string entries;
  if (s.published > 0) {
    entries += Entry("signal", texts::SignalLabel, SignalHtml(s));
    entries += Entry("last-echo", texts::LastEchoLabel, LastEchoHtml(s));
    entries += Entry("uptime", texts::UptimeLabel, HtmlText(DurationText(s.uptime_s)));
    entries += Entry("port", texts::PortLabel, HtmlText(s.port.view()));
    entries += Entry("sampling", texts::SamplingLabel, HtmlText(NumberText(s.sampling_count)));
    entries += Entry("threshold", texts::ThresholdLabel, std::to_string(s.threshold));
    entries += Entry("flux", texts::FluxLabel, std::to_string(s.flux));
    entries += Entry("scattering", texts::ScatteringLabel, std::to_string(s.dispersion));
    entries += Entry("raw", texts::RawLabel, HtmlText(s.raw_recording ? texts::RawOn : texts::RawOff));
  }
  entries += Entry("disk", texts::DiskLabel, DiskHtml(facts));
  return "<section id=\"health\"><h2>" + HtmlText(texts::HealthHeading) + "</h2><dl>" + entries +
         "</dl></section>\n";
}

std::string ScreenSection() {
  return "<section id=\"screen\"><h2>" + HtmlText(texts::ScreenHeading) +
         "</h2><img id=\"screen-image\" src=\"/screen.png\" width=\"640\" height=\"480\" alt=\"" +
         HtmlText(texts::ScreenAlt) + "\"></section>\n";
}

bool Present(const PageFacts& facts, std::string_view name) {
  for (const std::string& file : facts.station_files)
    if (file == name) return true;
  return false;
}

std::string FileLink(std::string_view name, std::string_view what) {
  const std::string escaped = HtmlText(name);
  return "<li><a href=\"/files/" + escaped + "\">" + escaped + "</a> " + HtmlText(what) + "</li>";
}

// The network's files of the running month: "_MMYYYY" in their names.
bool IsNetworkFileOfMonth(std::string_view name, std::string_view day_stamp) {
  if (day_stamp.size() != 8) return false;
  const std::string month_year = "_" + std::string(day_stamp.substr(2, 6));
  return !name.ends_with(".sta") && !name.starts_with("RMOB") && name.find(month_year) != std::string_view::npos;
}

std::string FilesSection(const StationSnapshot& s, const PageFacts& facts) {
  std::string links;
  if (Present(facts, s.day_file.view())) links += FileLink(s.day_file.view(), texts::DayFileText);
  if (Present(facts, s.monthly_report.view())) links += FileLink(s.monthly_report.view(), texts::MonthlyReportText);
  for (const std::string& name : facts.station_files)
    if (IsNetworkFileOfMonth(name, s.day_stamp.view())) links += FileLink(name, texts::NetworkFileText);
  if (links.empty()) links = "<li>" + HtmlText(texts::NoFilesYet) + "</li>";
  return "<section id=\"files\"><h2>" + HtmlText(texts::FilesHeading) + "</h2><ul>" + links + "</ul></section>\n";
}

}  // namespace

std::string StatusHtml(const StationSnapshot& s, const PageFacts& facts) {
  std::string page = Head(s) + "<header><h1>" + HtmlText(texts::Title) + "</h1>" + ClockLine(s) + "</header>\n" +
                     StateWarning(s, facts) + RecordWarning(s);
  if (s.published > 0) page += RunningHourSection(s) + DaySection(s);
  page += HealthSection(s, facts);
  if (s.published > 0) page += ScreenSection() + FilesSection(s, facts);
  return page + "<footer>" + HtmlText(texts::RefreshNote) + "</footer>\n</body></html>\n";
}

}  // namespace quarne
