// /status.json read back by a real JSON parser.

#include "status_page/status_json.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "status_page/json_members.h"

namespace quarne {
namespace {

using testing::JsonMembers;

// 2027-01-15T08:00:00Z.
constexpr std::int64_t AtEight = 1'800'000'000;

StationSnapshot FilledSnapshot() {
  StationSnapshot s;
  s.published = 42;
  s.wall_clock_s = AtEight;
  s.uptime_s = 93784;
  s.port = "COM1";
  s.day_stamp = "15012027";
  s.day_file = "15012027.sta";
  s.monthly_report = "RMOB0127.txt";
  s.current_hour = 8;
  s.hour_count = 7;
  s.hour_clicks = 2;
  s.hour_aircraft = 1;
  s.today[0] = 12;
  s.today[5] = 0;
  s.today[7] = 1234;
  s.today[8] = 7;
  s.sampling_count = 12566;
  s.threshold = 10;
  s.flux = 127;
  s.dispersion = 3;
  s.signal = true;
  s.last_echo_s = AtEight - 75;
  return s;
}

PageFacts Fresh() { return PageFacts{1.5, 18'446'744'073'709'551'615u, {}, {}, {}}; }

TEST(StatusJson, EveryFieldAsTheSnapshotHoldsIt) {
  const auto members = JsonMembers(StatusJson(FilledSnapshot(), Fresh()));
  const std::map<std::string, std::string> expected = {
      {"published", "42"},
      {"acquiring", "true"},
      {"snapshot_age_s", "1.5"},
      {"time", R"("2027-01-15T08:00:00Z")"},
      {"utc", "false"},
      {"day", R"("2027-01-15")"},
      {"current_hour", "8"},
      {"hour_count", "7"},
      {"hour_clicks", "2"},
      {"hour_aircraft", "1"},
      {"today", "[12, null, null, null, null, 0, null, 1234, 7, null, null, null, null, null, null, null, null, "
                "null, null, null, null, null, null, null]"},
      {"port", R"("COM1")"},
      {"sampling_count", "12566"},
      {"threshold", "10"},
      {"flux", "127"},
      {"dispersion", "3"},
      {"signal", R"("ok")"},
      {"raw_recording", "false"},
      {"last_echo", R"("2027-01-15T07:58:45Z")"},
      {"uptime_s", "93784"},
      {"disk_free_bytes", "18446744073709551615"},
      {"day_file", R"("15012027.sta")"},
      {"monthly_report", R"("RMOB0127.txt")"},
      {"record_problem", "null"},
  };
  EXPECT_EQ(members, expected);
}

TEST(StatusJson, TheFiguresThatChangeTheirForm) {
  StationSnapshot s = FilledSnapshot();
  s.signal = false;
  s.last_echo_s.reset();
  s.universal_time = true;
  s.sampling_count = 12566.25;
  PageFacts facts = Fresh();
  facts.snapshot_age_s = StaleSnapshotSeconds + 1;
  facts.disk_free_bytes.reset();
  auto members = JsonMembers(StatusJson(s, facts));
  EXPECT_EQ(members["signal"], R"("lost")");
  EXPECT_EQ(members["last_echo"], "null");
  EXPECT_EQ(members["utc"], "true");
  EXPECT_EQ(members["sampling_count"], "12566.25");
  EXPECT_EQ(members["acquiring"], "false") << "an old snapshot: the loop is elsewhere";
  EXPECT_EQ(members["disk_free_bytes"], "null");
}

TEST(StatusJson, BeforeTheFirstPublicationTheStationsFiguresAreNull) {
  PageFacts facts;
  facts.disk_free_bytes = 5000;
  const auto members = JsonMembers(StatusJson(StationSnapshot{}, facts));
  ASSERT_EQ(members.size(), JsonMembers(StatusJson(FilledSnapshot(), Fresh())).size()) << "the same members";
  EXPECT_EQ(members.at("published"), "0");
  EXPECT_EQ(members.at("acquiring"), "false");
  EXPECT_EQ(members.at("disk_free_bytes"), "5000");
  for (const auto& [name, value] : members) {
    if (name == "published" || name == "acquiring" || name == "disk_free_bytes" || name == "today") continue;
    EXPECT_EQ(value, "null") << name;
  }
  std::string nulls = "[null";
  for (int hour = 1; hour < 24; ++hour) nulls += ", null";
  EXPECT_EQ(members.at("today"), nulls + "]");
}

TEST(StatusJson, ARecordProblemIsShownWhileThereIsOne) {
  StationSnapshot s = FilledSnapshot();
  s.record_problem = "STATION.INI line 3: the value of remarks holds a byte outside plain ASCII \"\"";
  EXPECT_EQ(JsonMembers(StatusJson(s, Fresh())).at("record_problem"),
            R"("STATION.INI line 3: the value of remarks holds a byte outside plain ASCII \"\"")");
}

TEST(StatusJson, TextsFromOutsideStayValidJson) {
  StationSnapshot s = FilledSnapshot();
  s.port = std::string_view("\"\\\x01\x82</script>", 13);
  const auto members = JsonMembers(StatusJson(s, Fresh()));
  ASSERT_FALSE(members.empty()) << StatusJson(s, Fresh());
  EXPECT_EQ(members.at("port"), R"("\"\\\u0001\u0082</script>")");
}

}  // namespace
}  // namespace quarne
