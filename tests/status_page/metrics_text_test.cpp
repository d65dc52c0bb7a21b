// /metrics: each family with its HELP and TYPE, the snapshot's figures as samples.

#include "status_page/metrics_text.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace quarne {
namespace {

// Sample lines as name{labels} -> value, and the TYPE of each family.
struct Parsed {
  std::map<std::string, std::string> samples, types;
  int help = 0;
};

Parsed Parse(const std::string& text) {
  Parsed parsed;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("# HELP ")) {
      ++parsed.help;
    } else if (line.starts_with("# TYPE ")) {
      const std::string rest = line.substr(7);
      parsed.types[rest.substr(0, rest.find(' '))] = rest.substr(rest.find(' ') + 1);
    } else {
      parsed.samples[line.substr(0, line.rfind(' '))] = line.substr(line.rfind(' ') + 1);
    }
  }
  return parsed;
}

TEST(MetricsText, TheFiguresWithTheirTypesAndHelp) {
  StationSnapshot s;
  s.published = 3;
  s.hour_count = 9;
  s.echoes_since_start = 1234;
  s.signal = true;
  s.sampling_count = 12566;
  s.threshold = 12;
  s.uptime_s = 3600;
  s.uploads_sent = 4;
  s.uploads_failed = 1;
  const Parsed m = Parse(MetricsText(s, PageFacts{1.5, 4'100'000'000u, {}, {}, {}}));
  const std::map<std::string, std::string> expected = {
      {"quarne_echoes_total", "1234"},        {"quarne_hour_echoes", "9"},
      {"quarne_signal_ok", "1"},              {"quarne_sampling_count", "12566"},
      {"quarne_threshold", "12"},             {"quarne_uptime_seconds", "3600"},
      {"quarne_uploads_total{result=\"ok\"}", "4"}, {"quarne_uploads_total{result=\"failed\"}", "1"},
      {"quarne_disk_free_bytes", "4100000000"}, {"quarne_snapshot_age_seconds", "1.5"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(m.samples.at(name), value) << name;
  EXPECT_EQ(m.types.at("quarne_echoes_total"), "counter");
  EXPECT_EQ(m.types.at("quarne_uploads_total"), "counter");
  EXPECT_EQ(m.types.at("quarne_hour_echoes"), "gauge");
  EXPECT_EQ(m.help, static_cast<int>(m.types.size())) << "a HELP line for every family";
  for (const auto& [name, value] : m.samples) {
    const std::string family = name.substr(0, name.find('{'));
    EXPECT_EQ(m.types.count(family), 1u) << name << " has a TYPE";
  }
  s.signal = false;
  EXPECT_EQ(Parse(MetricsText(s, {})).samples.at("quarne_signal_ok"), "0");
}

TEST(MetricsText, BeforeTheFirstBlockOnlyTheDiskSpace) {
  const Parsed m = Parse(MetricsText(StationSnapshot{}, PageFacts{std::nullopt, 1000u, {}, {}, {}}));
  EXPECT_EQ(m.samples, (std::map<std::string, std::string>{{"quarne_disk_free_bytes", "1000"}}));
}

}  // namespace
}  // namespace quarne
