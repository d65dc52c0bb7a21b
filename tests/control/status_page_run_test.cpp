// The status page of the built station, run headless on the simulated box: what it
// serves against the station's own files and screen, the page in a real browser, and
// requests while acquiring that change nothing the station writes.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "control/station_process.h"
#include "machine/graphics.h"
#include "status_page/json_members.h"
#include "status_page/png_pixels.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using namespace std::chrono_literals;
using testing::JsonMembers;
using testing::ReadFile;
using testing::StationProcess;
using testing::TempFolder;
using testing::WriteFile;

// COM1 answered, the sampling count known (no calibration), threshold 10, English.
constexpr const char* AnsweredConfig = "COM1\r\n 12566\r\n10\r\nNO FILE\r\n0\r\n0\r\nGB\r\n";
constexpr const char* Start = "2026-12-22T00:30:00";

void MakeStation(const TempFolder& folder, const std::string& script) {
  WriteFile(folder / "QNC.CFG", AnsweredConfig);
  WriteFile(folder / "sauve", "");
  WriteFile(folder / "script.txt", script);
}

// "[null, 14, 0]" as {"null", "14", "0"}.
std::vector<std::string> ListItems(std::string list) {
  std::vector<std::string> items;
  if (list.size() < 2) return items;
  list = list.substr(1, list.size() - 2);
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t comma = std::min(list.find(", ", start), list.size());
    items.push_back(list.substr(start, comma - start));
    start = comma + 2;
  }
  return items;
}

// The count text of each of the day file's 24 lines.
std::vector<std::string> DayFileCounts(const std::string& bytes) {
  std::vector<std::string> counts;
  for (const std::string& line : testing::SplitCrLfLines(bytes))
    if (const std::size_t semicolon = line.find(';'); semicolon != std::string::npos)
      counts.push_back(line.substr(semicolon + 1));
  return counts;
}

std::map<std::string, std::string> StatusOf(httplib::Client& client) {
  const auto reply = client.Get("/status.json");
  if (!reply || reply->status != 200) return {};
  return JsonMembers(reply->body);
}

// Paused, the snapshot stays that of the last block end before the pause.
std::map<std::string, std::string> WaitUntilPaused(httplib::Client& client) {
  std::map<std::string, std::string> before;
  const auto give_up = std::chrono::steady_clock::now() + 120s;
  while (std::chrono::steady_clock::now() < give_up) {
    auto now = StatusOf(client);
    if (now["published"] != "0" && now["current_hour"] == "10" && now["published"] == before["published"]) return now;
    before = now;
    std::this_thread::sleep_for(300ms);
  }
  return {};
}

// Chromium, headless, with a profile of its own; what it writes on standard output.
std::string Chromium(const std::string& arguments, const std::filesystem::path& profile) {
  const std::filesystem::path out = profile / "chromium-out";
  const std::string command = "timeout 120 /usr/bin/chromium --headless --no-sandbox --disable-gpu --no-first-run "
                              "--user-data-dir=" + (profile / "profile").string() + " " + arguments + " > " +
                              out.string() + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return "";
  return ReadFile(out);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::uint32_t RgbOf(Colour colour) {
  const RgbColour& c = VgaPalette[colour];
  return static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
}

int PixelsOf(const testing::RgbPicture& picture, Colour colour) {
  int n = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) n += picture.At(x, y) == RgbOf(colour) ? 1 : 0;
  return n;
}

TEST(StatusPageRun, ThePageShowsTheStationsOwnCountsScreenAndHealthAndSigtermEndsItInOrder) {
  TempFolder folder;
  TempFolder browser;
  // 10:58: a screen shot of the station itself, then the pause that holds the snapshot still.
  MakeStation(folder, "37680 shot station.png\n37680 key Alt+T\n");
  StationProcess station({"--headless", "--com", "1=sim", "--http", "127.0.0.1:0", "--start", Start, "--script",
                          "script.txt"},
                         folder.path());
  const int port = station.PagePort(60s);
  ASSERT_GT(port, 0) << station.Err();
  httplib::Client client("127.0.0.1", port);
  // Watched from the start, the screen is copied at every block end up to the pause.
  ASSERT_TRUE(client.Get("/screen.png"));
  auto status = WaitUntilPaused(client);
  ASSERT_FALSE(status.empty()) << "the station never paused in hour 10: " << station.Err();

  // The day file holds the hours done; the running hour is the live count.
  const std::vector<std::string> file = DayFileCounts(ReadFile(folder / "22122026.sta"));
  const std::vector<std::string> today = ListItems(status["today"]);
  ASSERT_EQ(file.size(), 24u);
  ASSERT_EQ(today.size(), 24u) << status["today"];
  for (int hour = 0; hour < 10; ++hour) {
    EXPECT_NE(file[hour], "?") << hour;
    EXPECT_EQ(today[hour], file[hour]) << "hour " << hour;
  }
  EXPECT_EQ(file[10], "?") << "the running hour is written at its end";
  EXPECT_EQ(today[10], status["hour_count"]);
  for (int hour = 11; hour < 24; ++hour) EXPECT_EQ(today[hour], "null") << hour;
  EXPECT_EQ(status["sampling_count"], "12566");
  EXPECT_EQ(status["threshold"], "10");
  EXPECT_EQ(status["signal"], "\"ok\"");
  EXPECT_EQ(status["port"], "\"COM1\"");
  EXPECT_EQ(status["day"], "\"2026-12-22\"");
  EXPECT_EQ(status["day_file"], "\"22122026.sta\"");
  EXPECT_EQ(status["utc"], "false");
  EXPECT_NE(status["last_echo"], "null");
  const int uptime = std::stoi(status["uptime_s"]);
  EXPECT_GE(uptime, 37680 - 10) << "the last block end before the pause, in virtual time";
  EXPECT_LE(uptime, 37680);
  EXPECT_GT(std::stod(status["disk_free_bytes"]), 0);

  // The screen as the station drew it: the chart panel only changes at block ends.
  const auto png = client.Get("/screen.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
  const testing::RgbPicture screen = testing::DecodePng(png->body);
  const testing::RgbPicture shot = testing::DecodePng(ReadFile(folder / "station.png"));
  ASSERT_EQ(screen.width, 640);
  ASSERT_EQ(screen.height, 480);
  ASSERT_EQ(shot.width, 640);
  int differing = 0;
  for (int y = 369; y <= 471; ++y)
    for (int x = 29; x <= 609; ++x) differing += screen.At(x, y) != shot.At(x, y) ? 1 : 0;
  EXPECT_EQ(differing, 0) << "the hour chart of the served screen is the station's";

  // The page in a real browser: the day's counts and the screen.
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  const std::string dom = Chromium("--dump-dom " + url, browser.path());
  ASSERT_TRUE(Has(dom, "</html>")) << dom.substr(0, 200);
  for (int hour = 0; hour < 10; ++hour)
    EXPECT_TRUE(Has(dom, "<li data-hour=\"" + std::to_string(hour) + "\" data-count=\"" + file[hour] + "\">"))
        << hour;
  EXPECT_TRUE(Has(dom, "<li data-hour=\"10\" data-count=\"" + status["hour_count"] + "\" class=\"now\">"));
  EXPECT_TRUE(Has(dom, "<p class=\"big\" id=\"hour-count\">" + status["hour_count"] + "</p>"));
  EXPECT_TRUE(Has(dom, "<img id=\"screen-image\" src=\"/screen.png\""));
  EXPECT_TRUE(Has(dom, "<a href=\"/files/22122026.sta\">"));
  // Beside the built program, out of the sources.
  const std::filesystem::path picture =
      std::filesystem::path(QUARNE_BINARY).parent_path() / "status-page-screenshot.png";
  Chromium("--screenshot=" + picture.string() + " --window-size=1200,2000 " + url, browser.path());
  const testing::RgbPicture page = testing::DecodePng(ReadFile(picture));
  ASSERT_EQ(page.width, 1200) << picture;
  EXPECT_GT(PixelsOf(page, Cyan), 10000) << "the station's screen was drawn in the page";
  std::printf("[ page ] %s\n", picture.c_str());

  const auto post = client.Post("/", "x", "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);

  EXPECT_EQ(station.Terminate(30s), 0) << station.Err();
  EXPECT_TRUE(Has(station.Out(), "BY from QUARNE")) << "the exit screen";
  const std::vector<std::string> written = DayFileCounts(ReadFile(folder / "22122026.sta"));
  ASSERT_EQ(written.size(), 24u);
  EXPECT_EQ(written[10], status["hour_count"]) << "the running hour written at the end";
  for (int hour = 0; hour < 10; ++hour) EXPECT_EQ(written[hour], file[hour]) << hour;
  const std::string err = station.Err();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The record's problem in the snapshot the loop publishes, as long as the run lasts;
// neither the page nor its JSON ever holds the upload's password.
TEST(StatusPageRun, ARecordProblemShowsOnThePageAndInTheJsonAndThePasswordNowhere) {
  const std::string password = "pw-Kq7-unique";
  const std::string account = "observer = Test_1\nftp_host = 127.0.0.1:9\nftp_user = u\nftp_password = " + password + "\n";
  const struct {
    std::string record;
    std::string problem;  // as JSON; "null": none
  } cases[] = {
      {account + "remarks = caf\xC3\xA9\n",
       R"x("STATION.INI line 5: the value of remarks holds a byte outside plain ASCII (write letters without accents)")x"},
      {account, "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    TempFolder folder;
    MakeStation(folder, "600 key Alt+T\n");
    WriteFile(folder / "STATION.INI", c.record);
    chmod((folder / "STATION.INI").c_str(), 0600);
    StationProcess station({"--headless", "--com", "1=sim", "--http", "127.0.0.1:0", "--start", Start, "--script",
                            "script.txt"},
                           folder.path());
    const int port = station.PagePort(60s);
    ASSERT_GT(port, 0) << station.Err();
    httplib::Client client("127.0.0.1", port);
    std::map<std::string, std::string> status;
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while ((status = StatusOf(client))["published"] == "0" && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(5ms);
    EXPECT_EQ(status["record_problem"], c.problem);
    const auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(Has(page->body, "id=\"record\""), c.problem != "null");
    EXPECT_FALSE(Has(page->body, password));
    const auto json = client.Get("/status.json");
    ASSERT_TRUE(json);
    EXPECT_FALSE(Has(json->body, password));
    EXPECT_EQ(station.Terminate(30s), 0) << station.Err();
  }
}

std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadFile(entry.path());
  return files;
}

TEST(StatusPageRun, RequestsWhileAcquiringChangeNeitherTheCountsNorTheFilesNorTheTrace) {
  const std::string script = "86400 close\n";  // a whole virtual day, across midnight
  const std::vector<std::string> run = {"--headless", "--com", "1=sim", "--start", Start,
                                        "--script",   "script.txt", "--trace", "trace.txt"};
  TempFolder reference;
  MakeStation(reference, script);
  ASSERT_EQ(testing::RunQuarne(run, reference.path()).exit_status, 0);

  TempFolder served;
  MakeStation(served, script);
  std::vector<std::string> with_page = run;
  with_page.insert(with_page.end(), {"--http", "127.0.0.1:0"});
  StationProcess station(with_page, served.path());
  const int port = station.PagePort(60s);
  ASSERT_GT(port, 0) << station.Err();
  httplib::Client probe("127.0.0.1", port);
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (StatusOf(probe)["published"] == "0" && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(5ms);

  const std::vector<std::string> targets = {"/status.json", "/", "/screen.png", "/files/22122026.sta", "/status.json"};
  std::vector<std::future<std::vector<std::string>>> clients;  // each reply's status, and published for status.json
  for (int c = 0; c < 20; ++c) {
    clients.push_back(std::async(std::launch::async, [&, c] {
      httplib::Client client("127.0.0.1", port);
      std::vector<std::string> seen;
      for (int r = 0; r < 10; ++r) {
        const std::string& target = targets[static_cast<std::size_t>(c + r) % targets.size()];
        const auto reply = client.Get(target);
        seen.push_back(reply ? std::to_string(reply->status) : "none");
        if (reply && target == "/status.json") seen.push_back("published " + JsonMembers(reply->body)["published"]);
      }
      return seen;
    }));
  }
  int answered = 0;
  std::vector<long> published;
  for (auto& client : clients)
    for (const std::string& seen : client.get()) {
      if (seen.starts_with("published "))
        published.push_back(std::stol(seen.substr(10)));
      else
        answered += seen == "200" ? 1 : 0;
    }
  EXPECT_EQ(answered, 200);
  ASSERT_FALSE(published.empty());
  EXPECT_LT(*std::min_element(published.begin(), published.end()),
            *std::max_element(published.begin(), published.end()))
      << "the replies came while the station went on acquiring";
  ASSERT_EQ(station.Wait(120s), 0) << station.Err();

  const auto expected = FolderFiles(reference.path());
  const auto got = FolderFiles(served.path());
  EXPECT_TRUE(expected.count("23122026.sta")) << "the day went past midnight";
  EXPECT_EQ(got.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_TRUE(got.at(name) == bytes) << name << " differs";
  }
}

}  // namespace
}  // namespace quarne
