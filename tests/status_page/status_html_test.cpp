// The page's text: what it shows before, during and after acquisition, its links, and
// the station's texts escaped. How a browser renders it is tested end to end.

#include "status_page/status_html.h"

#include <gtest/gtest.h>

#include <string>

namespace quarne {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

StationSnapshot Acquiring() {
  StationSnapshot s;
  s.published = 3;
  s.port = "COM1";
  s.day_stamp = "22122026";
  s.day_file = "22122026.sta";
  s.monthly_report = "RMOB1226.txt";
  s.current_hour = 9;
  s.hour_count = 17;
  s.today[8] = 31;
  s.today[9] = 17;
  s.signal = true;
  return s;
}

PageFacts FreshFacts() { return PageFacts{2.0, 4'100'000'000u, {}, {}, {}}; }

TEST(StatusHtml, TheHoursOfTheDayWithTheRunningOneMarked) {
  const std::string page = StatusHtml(Acquiring(), FreshFacts());
  EXPECT_TRUE(Has(page, "<meta http-equiv=\"refresh\" content=\"10\">"));
  EXPECT_TRUE(Has(page, "<p class=\"big\" id=\"hour-count\">17</p>"));
  EXPECT_TRUE(Has(page, "<li data-hour=\"8\" data-count=\"31\">08 h <b>31</b></li>"));
  EXPECT_TRUE(Has(page, "<li data-hour=\"9\" data-count=\"17\" class=\"now\">09 h <b>17</b></li>"));
  EXPECT_TRUE(Has(page, "<li data-hour=\"10\" data-count=\"\">10 h <b>?</b></li>"));
  EXPECT_TRUE(Has(page, "<img id=\"screen-image\" src=\"/screen.png\""));
  EXPECT_TRUE(Has(page, "<dd id=\"disk\">4.1 GB</dd>"));
  EXPECT_FALSE(Has(page, "id=\"state\"")) << "no warning while acquiring";
}

TEST(StatusHtml, TheStateIsSaidWhenThereIsNoBlockYetOrNoneForLong) {
  const std::string waiting = StatusHtml(StationSnapshot{}, PageFacts{});
  EXPECT_TRUE(Has(waiting, "id=\"state\">The station has not ended its first block yet"));
  EXPECT_FALSE(Has(waiting, "<img")) << "no screen copy to show yet";
  EXPECT_FALSE(Has(waiting, "data-hour"));
  EXPECT_TRUE(Has(waiting, "<dd id=\"disk\">unknown</dd>"));
  PageFacts calibrating;
  calibrating.screen_copied = true;
  EXPECT_TRUE(Has(StatusHtml(StationSnapshot{}, calibrating), "<img id=\"screen-image\""))
      << "the first calibration's screen, before any block";
  PageFacts old = FreshFacts();
  old.snapshot_age_s = 75.4;
  EXPECT_TRUE(Has(StatusHtml(Acquiring(), old), "id=\"state\">No block for 75 s"));
}

TEST(StatusHtml, LinksOnlyToTheFilesOfTodayAndTheMonthThatArePresent) {
  PageFacts facts = FreshFacts();
  facts.station_files = {"21122026.sta", "22122026.sta", "Dupont_112026rmob.TXT", "Dupont_122026.jpg",
                         "Dupont_122026rmob.TXT", "RMOB1126.txt"};
  const std::string page = StatusHtml(Acquiring(), facts);
  EXPECT_TRUE(Has(page, "<a href=\"/files/22122026.sta\">"));
  EXPECT_TRUE(Has(page, "<a href=\"/files/Dupont_122026rmob.TXT\">"));
  EXPECT_TRUE(Has(page, "<a href=\"/files/Dupont_122026.jpg\">"));
  for (const char* absent : {"RMOB1226.txt\"", "21122026.sta", "Dupont_112026rmob.TXT", "RMOB1126.txt"})
    EXPECT_FALSE(Has(page, std::string("/files/") + absent)) << absent;
}

TEST(StatusHtml, ARecordProblemIsAWarningWhileThereIsOne) {
  EXPECT_FALSE(Has(StatusHtml(Acquiring(), FreshFacts()), "id=\"record\""));
  StationSnapshot s = Acquiring();
  s.record_problem = "STATION.INI line 3: unknown key \"<obs>\"";
  const std::string page = StatusHtml(s, FreshFacts());
  EXPECT_TRUE(Has(page, "<p class=\"warning\" id=\"record\">STATION.INI needs mending: until then the station keeps "
                        "its clock and uploads nothing. STATION.INI line 3: unknown key &quot;&lt;obs&gt;&quot;</p>"))
      << page;
}

TEST(StatusHtml, TheStationsTextsAreEscaped) {
  StationSnapshot s = Acquiring();
  s.port = "<b>&\"'";
  const std::string page = StatusHtml(s, FreshFacts());
  EXPECT_FALSE(Has(page, "<b>&"));
  EXPECT_TRUE(Has(page, "&lt;b&gt;&amp;&quot;&#39;"));
}

}  // namespace
}  // namespace quarne
