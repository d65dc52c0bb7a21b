// The past days as the page reads them from the folder's day files, with the files
// layer's own reader of the format, and the echo log's last lines.

#include "status_page/day_history.h"

#include <gtest/gtest.h>

#include <string>

#include "files/day_file.h"
#include "status_page/json_members.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// 24 lines "H;COUNT" with `counts` for the first hours and "?" after.
std::string DayFile(const std::vector<std::string>& counts) {
  std::string file;
  for (int hour = 0; hour < 24; ++hour)
    file += std::to_string(hour) + ";" + (hour < static_cast<int>(counts.size()) ? counts[hour] : "?") + "\r\n";
  return file;
}

TEST(DayHistory, EveryDayFileNewestFirstWithItsHoursAndTotal) {
  TempFolder folder;
  WriteFile(folder / "31122025.sta", DayFile({"1", "2"}));
  WriteFile(folder / "01012026.sta", DayFile({"10", "?", "5"}));
  WriteFile(folder / "15122025.sta", DayFile({}));
  WriteFile(folder / "02012026.txt", DayFile({"99"}));   // not a day file
  WriteFile(folder / "RMOB0126.txt", DayFile({"99"}));
  const std::vector<PastDay> days = PastDaysIn(folder.path(), DayCountsFrom);
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days[0].date, "2026-01-01");
  EXPECT_EQ(days[1].date, "2025-12-31");
  EXPECT_EQ(days[2].date, "2025-12-15");
  EXPECT_EQ(days[0].file, "01012026.sta");
  EXPECT_EQ(days[0].total, 15);
  EXPECT_EQ(days[0].hours[0], 10);
  EXPECT_EQ(days[0].hours[1], std::nullopt);
  EXPECT_EQ(days[0].hours[2], 5);
  EXPECT_EQ(days[2].total, 0);
  EXPECT_EQ(days[2].hours[0], std::nullopt);
  EXPECT_TRUE(PastDaysIn(folder.path(), {}).empty()) << "no reader, no history";

  const std::string json = DaysJson(days);
  EXPECT_EQ(json.substr(0, 80), "[\n  {\"date\": \"2026-01-01\", \"file\": \"01012026.sta\", \"total\": 15, \"hours\": [10, nu");
  EXPECT_NE(json.find("\"hours\": [10, null, 5, null,"), std::string::npos) << json;
  EXPECT_EQ(DaysJson({}), "[]\n");
}

TEST(DayHistory, TheEchoLogsLastLinesLeaveOutItsHeaderAndALineNotYetEnded) {
  TempFolder folder;
  WriteFile(folder / "22122026.csv",
            "time,flux,dispersion,peak,threshold\r\n2026-12-22 00:01:02.03,5,2,40,10\r\n"
            "2026-12-22 00:05:00.00,6,2,41,10\r\n2026-12-22 00:09:00.00,7,3,42,10\r\n2026-12-22 00:1");
  EXPECT_EQ(LastEchoLines(folder.path(), "22122026.sta", 2),
            (std::vector<std::string>{"2026-12-22 00:05:00.00,6,2,41,10", "2026-12-22 00:09:00.00,7,3,42,10"}));
  EXPECT_EQ(LastEchoLines(folder.path(), "22122026.sta", 10).size(), 3u);
  EXPECT_TRUE(LastEchoLines(folder.path(), "23122026.sta", 10).empty()) << "no log that day";
}

}  // namespace
}  // namespace quarne
