#include "status_page/status_html.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "station/day_file_name.h"
#include "status_page/folder_space.h"
#include "status_page/history_html.h"
#include "status_page/hour_chart_svg.h"
#include "status_page/page_frame.h"
#include "status_page/page_texts.h"
#include "status_page/text_escapes.h"
#include "status_page/time_texts.h"

namespace quarne {

namespace texts = page_texts;

namespace {

std::string Entry(std::string_view id, std::string_view label, const std::string& value_html) {
  return "<dt>" + HtmlText(label) + "</dt><dd id=\"" + std::string(id) + "\">" + value_html + "</dd>";
}

std::string Head(const StationSnapshot& s) {
  std::string title(texts::Title);
  if (s.published > 0)
    title += " · " + s.port.str() + " · " + std::to_string(s.hour_count) + " · " + TwoDigits(s.current_hour) + " " +
             std::string(texts::HourUnit);
  return PageStart(title, PageRefreshSeconds);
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

std::string UploadHtml(const StationSnapshot& s) {
  const std::string outcome = s.last_upload_sent ? "<span class=\"ok\">" + HtmlText(texts::UploadSent) + "</span>"
                                                 : "<span class=\"lost\">" + HtmlText(texts::UploadFailed) + "</span>";
  return outcome + " " + HtmlText(StationClockText(*s.last_upload_s, s.universal_time)) + "<br>" +
         HtmlText(s.last_upload.view()) + "<br>" + std::to_string(s.uploads_sent) + HtmlText(texts::UploadCounts) +
         std::to_string(s.uploads_failed);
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
  if (s.published > 0 && s.last_upload_s) entries += Entry("upload", texts::UploadLabel, UploadHtml(s));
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
  return !name.ends_with(DayFileSuffix) && !name.starts_with("RMOB") && name.find(month_year) != std::string_view::npos;
}

std::string FilesSection(const StationSnapshot& s, const PageFacts& facts) {
  std::string links;
  if (Present(facts, s.day_file.view())) links += FileLink(s.day_file.view(), texts::DayFileText);
  const std::string echo_log = s.day_stamp.str() + ".csv";
  if (Present(facts, echo_log)) links += FileLink(echo_log, texts::EchoLogFileText);
  if (Present(facts, s.monthly_report.view())) links += FileLink(s.monthly_report.view(), texts::MonthlyReportText);
  for (const std::string& name : facts.station_files)
    if (IsNetworkFileOfMonth(name, s.day_stamp.view())) links += FileLink(name, texts::NetworkFileText);
  if (links.empty()) links = "<li>" + HtmlText(texts::NoFilesYet) + "</li>";
  return "<section id=\"files\"><h2>" + HtmlText(texts::FilesHeading) + "</h2><ul>" + links +
         "</ul><p><a href=\"/files/\">" + HtmlText(texts::AllFilesText) + "</a></p></section>\n";
}

// The network's picture of the running month, when the station has drawn one.
std::string MonthPicture(const StationSnapshot& s, const PageFacts& facts) {
  for (const std::string& name : facts.station_files)
    if (name.ends_with("rmob.png") && IsNetworkFileOfMonth(name, s.day_stamp.view())) return name;
  return "";
}

}  // namespace

std::string StatusHtml(const StationSnapshot& s, const PageFacts& facts) {
  std::string page = Head(s) + "<header><h1>" + HtmlText(texts::Title) + "</h1>" + ClockLine(s) + "</header>\n" +
                     StateWarning(s, facts) + RecordWarning(s);
  if (s.published > 0)
    page += RunningHourSection(s) + DaySection(s) + EchoTable(facts.last_echoes, texts::LastEchoesHeading, "echoes");
  page += HealthSection(s, facts);
  // The screen shows the first calibration too, before any block has ended.
  if (s.published > 0 || facts.screen_copied) page += ScreenSection();
  if (s.published > 0) page += MonthSection(facts.days, s.day_stamp.view(), MonthPicture(s, facts));
  page += PastDaysSection(facts.days);
  if (s.published > 0) page += FilesSection(s, facts);
  return page + PageEnd(texts::RefreshNote);
}

}  // namespace quarne
