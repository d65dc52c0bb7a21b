// A virtual month on the simulated sky, across every midnight and a change of month:
// every hour's count in the day files is the number of echoes the station counted
// in it, the monthly reports and the network's upload files hold the day files'
// counts, a loopback FTP server has them every hour, and a loopback MQTT broker has an
// hour message equal to its day file for every hour closed; the process's memory and
// open files stay flat.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/day_file.h"
#include "support/golden_text.h"
#include "support/mosquitto_broker.h"
#include "support/test_support.h"
#include "uplink/ftp_test_server.h"

namespace quarne {
namespace {

using testing::ReadFile;
using testing::SplitCrLfLines;
using testing::TempFolder;

constexpr int Days = 31;

struct ProcessUse {
  long rss_kb = 0;
  int open_files = 0;
};

ProcessUse UseOf(pid_t pid) {
  ProcessUse use;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) use.rss_kb = std::stol(line.substr(6));
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    ++use.open_files;
  return use;
}

// Runs the station for the month, looking at its memory and open files as it goes.
std::vector<ProcessUse> RunMonth(const std::filesystem::path& folder, const std::string& ftp_password) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("QUARNE_FTP_PASSWORD", ftp_password.c_str(), 1);
    std::freopen("/dev/null", "w", stdout);
    execl(QUARNE_BINARY, QUARNE_BINARY, "--headless", "--start", "2003-01-16T00:00:00", "--com",
          "1=sim:seed=31,echoes=200", "--script", "script", "--trace", "trace", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::vector<ProcessUse> uses;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    const ProcessUse use = UseOf(child);
    if (use.rss_kb > 0) uses.push_back(use);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the station ended in order";
  return uses;
}

// "echo DDMMYYYY HOUR N" lines of the trace: the echoes counted, by day and hour.
std::map<std::string, std::map<int, int>> CountedEchoes(const std::string& trace) {
  std::map<std::string, std::map<int, int>> counted;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string time, event, day;
    int hour = 0, number = 0;
    if (!(words >> time >> event) || event != "echo") continue;
    words >> day >> hour >> number;
    int& count = counted[day][hour];
    EXPECT_EQ(number, count + 1) << line << ": the echoes of an hour are numbered in turn";
    count = number;
  }
  return counted;
}

// The whole number after "KEY": in a JSON line; -1 without it.
int NumberOf(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\": ");
  return at == std::string::npos ? -1 : std::stoi(json.substr(at + key.size() + 4));
}
std::string TextOf(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\": \"");
  if (at == std::string::npos) return "";
  const std::size_t start = at + key.size() + 5;
  return json.substr(start, json.find('"', start) - start);
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

TEST(VirtualMonth, DayFilesHoldTheEchoesCountedAndReportsAndHourMessagesTheDayFiles) {
  TempFolder folder;
  testing::WriteFile(folder / "QNC.CFG", "COM1\r\n 12566\r\n10\r\nNO FILE\r\n0\r\n0\r\nGB\r\n");
  testing::WriteFile(folder / "sauve", "");
  testing::FtpServerOptions server_options;
  server_options.lifetime_seconds = 1200;
  testing::FtpTestServer server(server_options);
  testing::MosquittoBroker broker;
  const std::string topic = "quarne/Soak/hour";
  const testing::Subscriber heard(broker.port(), topic + "/#");
  testing::WriteFile(folder / "STATION.INI", "observer = Soak\nlongitude = -0.5792\nlatitude = 44.8378\n"
                                             "ftp_host = 127.0.0.1:" + std::to_string(server.port()) +
                                             "\nftp_user = " + server_options.user +
                                             "\nmqtt_host = 127.0.0.1:" + std::to_string(broker.port()) + "\n");
  testing::WriteFile(folder / "script", std::to_string(Days * 24 * 3600 + 600) + " close\n");
  const std::vector<ProcessUse> uses = RunMonth(folder.path(), server_options.password);

  const auto counted = CountedEchoes(ReadFile(folder / "trace"));
  // The hour messages as date (YYYY-MM-DD) -> hour -> how many and the count of each.
  constexpr int ClosedHours = Days * 24;  // the hour under way at the end is in its day file only
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (heard.Payloads(topic).size() < static_cast<std::size_t>(ClosedHours) &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::vector<std::string> hour_messages = heard.Payloads(topic);
  EXPECT_EQ(hour_messages.size(), static_cast<std::size_t>(ClosedHours)) << "one hour message per hour closed";
  std::map<std::string, std::map<int, std::vector<int>>> published;
  for (const std::string& message : hour_messages)
    published[TextOf(message, "date")][NumberOf(message, "hour")].push_back(NumberOf(message, "count"));
  int messages_checked = 0;
  int day_files = 0, total = 0;
  std::map<std::string, std::string> report_bytes;  // RMOBMMYY.txt -> its bytes
  std::map<std::string, std::string> upload_bytes;  // Soak_MMYYYYrmob.TXT -> its bytes
  for (int offset = 0; offset <= Days; ++offset) {
    std::tm date{};
    date.tm_year = 103, date.tm_mon = 0, date.tm_mday = 16 + offset, date.tm_hour = 12;
    std::mktime(&date);
    const std::string stamp = TwoDigits(date.tm_mday) + TwoDigits(date.tm_mon + 1) + "2003";
    const auto day_file = folder / (stamp + ".sta");
    ASSERT_TRUE(std::filesystem::exists(day_file)) << stamp;
    ++day_files;
    const std::vector<std::string> lines = SplitCrLfLines(ReadFile(day_file));
    ASSERT_EQ(lines.size(), 24u) << stamp;
    const DayCounts day_counts = DayCountsFrom(ReadFile(day_file), stamp + ".sta");
    const std::string iso_date = std::to_string(date.tm_year + 1900) + "-" + TwoDigits(date.tm_mon + 1) + "-" +
                                 TwoDigits(date.tm_mday);
    const std::string report = "RMOB" + TwoDigits(date.tm_mon + 1) + "03.txt";
    if (!report_bytes.count(report)) report_bytes[report] = ReadFile(folder / report);
    const std::string upload = "Soak_" + TwoDigits(date.tm_mon + 1) + "2003rmob.TXT";
    if (!upload_bytes.count(upload)) upload_bytes[upload] = ReadFile(folder / upload);
    for (int hour = 0; hour < 24; ++hour) {
      const std::string& line = lines[static_cast<std::size_t>(hour)];
      const std::string count = line.substr(line.find(';') + 1);
      const bool ran = offset < Days || hour == 0;  // the month ends ten minutes after midnight
      const bool closed = offset < Days;
      const auto day_messages = published.find(iso_date);
      const std::vector<int> hour_counts = day_messages == published.end() || !day_messages->second.count(hour)
                                               ? std::vector<int>{}
                                               : day_messages->second.at(hour);
      if (closed) {
        EXPECT_EQ(hour_counts.size(), 1u) << iso_date << " hour " << hour << ": one message for the hour";
        if (hour_counts.size() == 1) {
          EXPECT_EQ(std::optional<int>(hour_counts[0]), day_counts.hours[static_cast<std::size_t>(hour)].known())
              << iso_date << " hour " << hour << ": the hour message is its day file's line";
          ++messages_checked;
        }
      } else {
        EXPECT_TRUE(hour_counts.empty()) << iso_date << " hour " << hour << ": no hour closed there";
      }
      if (!ran) {
        EXPECT_EQ(count, "?") << stamp << " " << hour;
        EXPECT_EQ(testing::TableCell(upload_bytes[upload], date.tm_mday, hour), "??? ")
            << upload << " day " << date.tm_mday << " hour " << hour;
        continue;
      }
      EXPECT_TRUE(testing::CellShowsCount(upload_bytes[upload], date.tm_mday, hour, count)) << upload;
      const auto day = counted.find(stamp);
      const int echoes = day == counted.end() || !day->second.count(hour) ? 0 : day->second.at(hour);
      EXPECT_EQ(count, std::to_string(echoes)) << stamp << " hour " << hour;
      total += echoes;
      ASSERT_GT(SplitCrLfLines(report_bytes[report]).size(), static_cast<std::size_t>(date.tm_mday)) << report;
      EXPECT_TRUE(testing::CellShowsCount(report_bytes[report], date.tm_mday, hour, count)) << report;
    }
  }
  EXPECT_EQ(day_files, Days + 1);
  // The cells' format, as the month's goldens show it (QUARNE_UPDATE_GOLDEN=1 rewrites
  // them when the simulated sky changes).
  for (const auto& files : {report_bytes, upload_bytes})
    for (const auto& [name, bytes] : files)
      EXPECT_TRUE(testing::TextMatchesGolden("soak", "virtual_month-" + name, bytes));
  EXPECT_EQ(messages_checked, ClosedHours);
  int published_echoes = 0;
  for (const std::string& message : hour_messages) published_echoes += NumberOf(message, "count");
  std::printf("[ soak ] the broker had %zu hour messages, %d echoes in all\n", hour_messages.size(), published_echoes);
  // Every change of hour hands the files over; one still under way takes the next's place.
  for (const char* name : {"Soak_012003rmob.TXT", "Soak_012003.jpg", "Soak_022003rmob.TXT", "Soak_022003.jpg"})
    EXPECT_EQ(ReadFile(server.root() / name), ReadFile(folder / name)) << name << " as the station last wrote it";
  const std::size_t rounds = server.LogCount("received Soak_012003rmob.TXT") + server.LogCount("received Soak_022003rmob.TXT");
  EXPECT_GT(rounds, static_cast<std::size_t>(Days * 24 / 2)) << "the server had the files most hours";
  std::printf("[ soak ] the server received the upload file %zu times in %d hours\n", rounds, Days * 24);
  EXPECT_GT(total, 20 * 24 * Days) << "the sky of 200 echoes an hour gives a good share of them";

  ASSERT_GE(uses.size(), 40u) << "the month ran long enough to be looked at";
  const ProcessUse early = uses[uses.size() / 10], late = uses.back();
  // A look can fall while a day file is being written; a leaked file stays open at every look.
  const auto fewest_open = [](auto first, auto last) {
    return std::min_element(first, last, [](const ProcessUse& a, const ProcessUse& b) {
             return a.open_files < b.open_files;
           })->open_files;
  };
  const auto early_looks = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 10);
  EXPECT_EQ(fewest_open(uses.end() - 10, uses.end()), fewest_open(early_looks, early_looks + 10))
      << "no file left open";
  EXPECT_LT(late.rss_kb - early.rss_kb, 1024) << early.rss_kb << " kB early, " << late.rss_kb << " kB late";
  std::printf("[ soak ] %d echoes over %d days; %ld kB resident, %d files open\n", total, Days, late.rss_kb,
              late.open_files);
}

}  // namespace
}  // namespace quarne
