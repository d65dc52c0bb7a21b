// The server in this process, on the loopback, against a board the test fills and a
// station folder it writes: what each request gets, the screen's freshness, and the
// end of the serving.

#include "status_page/status_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "files/day_file.h"
#include "machine/graphics.h"
#include "status_page/json_members.h"
#include "status_page/png_pixels.h"
#include "status_page/raw_http.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using namespace std::chrono_literals;
using testing::JsonMembers;
using testing::RawReply;
using testing::RawRequest;
using testing::TempFolder;
using testing::WriteFile;

std::int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::uint32_t RgbOf(Colour colour) {
  const RgbColour& c = VgaPalette[colour];
  return static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
}

void PublishFigures(SnapshotBoard& board, std::int64_t published_steady_ns) {
  board.figures.Publish([&](StationSnapshot& s) {
    s = StationSnapshot{};
    s.published = 7;
    s.published_steady_ns = published_steady_ns;
    s.wall_clock_s = 1'800'000'000;
    s.uptime_s = 3600;
    s.port = "COM2";
    s.day_stamp = "22122026";
    s.day_file = "22122026.sta";
    s.monthly_report = "RMOB1226.txt";
    s.current_hour = 3;
    s.hour_count = 9;
    s.today[1] = 14;
    s.today[2] = 0;
    s.today[3] = 9;
    s.sampling_count = 12566;
    s.threshold = 12;
    s.signal = true;
  });
}

// The whole screen `background`, with `corner` at the top-left pixel, as the loop
// copies it while watched.
void PublishScreen(SnapshotBoard& board, Colour background, Colour corner) {
  board.screen_watch.Watch(SteadyNowNs(), std::chrono::nanoseconds(10min).count());
  board.screen.Publish([&](ScreenCopy& copy) {
    copy.pixels.fill(background);
    copy.pixels[0] = corner;
    ++copy.copies;
  });
}

class StatusServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"22122026.sta", "RMOB1226.txt", "Dupont_122026rmob.TXT", "Dupont_122026rmob.png",
                             "QNC.CFG", "sauve", "STATION.INI"})
      WriteFile(folder / name, std::string("the bytes of ") + name + "\r\n");
    std::filesystem::create_directory(folder / "sub");
    WriteFile(folder / "sub" / "02012026.sta", "below");
    WriteFile(outside / "03012026.sta", "outside");
    std::filesystem::create_symlink(outside / "03012026.sta", folder / "03012026.sta");
    PublishFigures(*board, SteadyNowNs());
  }
  int StartServer() {
    std::string error;
    const auto bound = server.Start({"127.0.0.1", 0}, error);
    EXPECT_TRUE(bound) << error;
    return bound.value_or(0);
  }

  TempFolder folder;
  TempFolder outside;
  std::shared_ptr<SnapshotBoard> board = std::make_shared<SnapshotBoard>();
  StatusServer server{board, folder.path(), DayCountsFrom};
};

TEST_F(StatusServerTest, StatusJsonIsTheBoardsFiguresAndTheFoldersSpace) {
  PublishScreen(*board, Blue, Red);
  httplib::Client client("127.0.0.1", StartServer());
  const auto reply = client.Get("/status.json");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(reply->get_header_value("Cache-Control"), "no-store");
  auto members = JsonMembers(reply->body);
  EXPECT_EQ(members["hour_count"], "9");
  EXPECT_EQ(members["current_hour"], "3");
  EXPECT_EQ(members["today"].substr(0, 22), "[null, 14, 0, 9, null,");
  EXPECT_EQ(members["sampling_count"], "12566");
  EXPECT_EQ(members["threshold"], "12");
  EXPECT_EQ(members["signal"], "\"ok\"");
  EXPECT_EQ(members["uptime_s"], "3600");
  EXPECT_EQ(members["acquiring"], "true");
  ASSERT_FALSE(members["disk_free_bytes"].empty());
  EXPECT_NE(members["disk_free_bytes"], "null");
  EXPECT_GT(std::stod(members["disk_free_bytes"]), 0);
}

struct RequestCase {
  std::string method, target;
  int status;
  std::string content_type;  // empty: not checked
};

TEST_F(StatusServerTest, EachRequestGetsItsStatusAndTypeAndNoOtherFileIsEverServed) {
  PublishScreen(*board, Blue, Red);
  const int port = StartServer();
  std::string absolute;  // the day file's whole path, every '/' escaped
  for (const char c : (folder / "22122026.sta").string()) absolute += c == '/' ? std::string("%2F") : std::string(1, c);
  const std::vector<RequestCase> cases = {
      {"GET", "/", 200, "text/html; charset=utf-8"},
      {"GET", "/status.json", 200, "application/json"},
      {"GET", "/status.json?fields=all", 200, "application/json"},
      {"GET", "/screen.png", 200, "image/png"},
      {"GET", "/files/22122026.sta", 200, "text/plain"},
      {"GET", "/files/RMOB1226.txt", 200, "text/plain"},
      {"GET", "/files/Dupont_122026rmob.TXT", 200, "text/plain"},
      {"GET", "/files/Dupont_122026rmob.png", 200, "image/png"},
      {"HEAD", "/status.json", 200, "application/json"},
      {"GET", "/nothing", 404, "text/plain"},
      {"GET", "/index.html", 404, ""},
      {"GET", "/status.json/", 404, ""},
      {"GET", "/files", 404, ""},
      {"GET", "/files/", 200, "text/html; charset=utf-8"},
      {"GET", "/metrics", 200, "text/plain; version=0.0.4; charset=utf-8"},
      {"GET", "/days.json", 200, "application/json"},
      {"GET", "/day/22122026", 200, "text/html; charset=utf-8"},
      {"GET", "/day/23122026", 404, "text/plain"},
      {"GET", "/day/03012026", 404, ""},
      {"GET", "/day/../QNC.CFG", 404, ""},
      {"GET", "/day/22122026.sta", 404, ""},
      {"GET", "/files/23122026.sta", 404, "text/plain"},
      {"GET", "/files/QNC.CFG", 404, ""},
      {"GET", "/files/sauve", 404, ""},
      {"GET", "/files/STATION.INI", 404, ""},
      {"GET", "/files/../QNC.CFG", 404, ""},
      {"GET", "/../QNC.CFG", 404, ""},
      {"GET", "/files/..%2fQNC.CFG", 404, ""},
      {"GET", "/files/%2e%2e%2fQNC.CFG", 404, ""},
      {"GET", "/files/%2E%2E/QNC.CFG", 404, ""},
      {"GET", "/files/..%5cQNC.CFG", 404, ""},
      {"GET", "/files/%2fetc%2fpasswd", 404, ""},
      {"GET", "/files//etc/passwd", 404, ""},
      {"GET", "/files/" + absolute, 404, ""},
      {"GET", "/files/./22122026.sta", 404, ""},
      {"GET", "/files/22122026.sta/", 404, ""},
      {"GET", "/files/22122026.sta%00", 404, ""},
      {"GET", "/files/22122026.sta%00.png", 404, ""},
      {"GET", "/files/%0022122026.sta", 404, ""},
      {"GET", "/files/sub%2f02012026.sta", 404, ""},
      {"GET", "/files/sub/02012026.sta", 404, ""},
      {"GET", "/files/03012026.sta", 404, ""},
      {"GET", "/files/" + std::string(4000, 'a') + ".sta", 404, ""},
      {"POST", "/", 405, "text/plain"},
      {"POST", "/nothing", 405, ""},
      {"PUT", "/status.json", 405, ""},
      {"DELETE", "/files/22122026.sta", 405, ""},
      {"PATCH", "/screen.png", 405, ""},
      {"OPTIONS", "/", 405, ""},
  };
  for (const RequestCase& c : cases) {
    const RawReply reply = RawRequest(port, c.method, c.target);
    const std::string request = c.method + ' ' + c.target.substr(0, 80);
    EXPECT_EQ(reply.status, c.status) << request;
    if (!c.content_type.empty()) {
      EXPECT_EQ(testing::HeaderValue(reply, "Content-Type"), c.content_type) << request;
    }
    for (const char* secret : {"QNC.CFG", "STATION.INI", "sauve", "below", "outside"}) {
      EXPECT_EQ(reply.body.find(std::string("the bytes of ") + secret), std::string::npos) << request;
    }
    if (c.status == 405) {
      EXPECT_EQ(testing::HeaderValue(reply, "Allow"), "GET, HEAD") << request;
    }
    if (c.method == "HEAD") {
      EXPECT_TRUE(reply.body.empty()) << request;
    }
  }
  EXPECT_EQ(RawRequest(port, "GET", "/files/22122026.sta").body, "the bytes of 22122026.sta\r\n");
  EXPECT_TRUE(std::filesystem::exists(folder / "22122026.sta")) << "DELETE deleted nothing";
}

TEST_F(StatusServerTest, ScreenPngIsTheCopyInThePalettesColours) {
  PublishScreen(*board, Blue, Red);
  const int port = StartServer();
  const testing::RgbPicture picture = testing::DecodePng(RawRequest(port, "GET", "/screen.png").body);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  EXPECT_EQ(picture.At(0, 0), RgbOf(Red));
  EXPECT_EQ(picture.At(1, 0), RgbOf(Blue));
  EXPECT_EQ(picture.At(639, 479), RgbOf(Blue));
}

TEST_F(StatusServerTest, AfterAWhileUnwatchedTheScreenWaitsForTheNextBlockEnd) {
  PublishScreen(*board, Blue, Red);
  board->screen_watch.Watch(0, 0);  // a copy from before the watch ended
  const int port = StartServer();
  // The loop: at its next block end after the request, a fresh copy.
  auto loop = std::async(std::launch::async, [&] {
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (!board->screen_watch.Watched(SteadyNowNs()) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms);
    PublishScreen(*board, Green, Yellow);
    board->screen_watch.UpToDate(SteadyNowNs());
  });
  const testing::RgbPicture fresh = testing::DecodePng(RawRequest(port, "GET", "/screen.png").body);
  loop.get();
  ASSERT_EQ(fresh.width, 640);
  EXPECT_EQ(fresh.At(0, 0), RgbOf(Yellow)) << "the copy of the block end after the request";
  EXPECT_EQ(fresh.At(5, 5), RgbOf(Green));
}

TEST_F(StatusServerTest, WhileTheLoopIsElsewhereTheLastCopyComesAtOnceAndWithoutAnyA503) {
  PublishFigures(*board, SteadyNowNs() - std::chrono::nanoseconds(5min).count());
  const int port = StartServer();
  EXPECT_EQ(RawRequest(port, "GET", "/screen.png").status, 503) << "no copy at all yet";
  PublishScreen(*board, Blue, Red);
  board->screen_watch.Watch(0, 0);  // unwatched again
  const auto asked = std::chrono::steady_clock::now();
  const testing::RgbPicture last = testing::DecodePng(RawRequest(port, "GET", "/screen.png").body);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s) << "no wait for a block that is not coming";
  EXPECT_EQ(last.At(0, 0), RgbOf(Red));
}

TEST_F(StatusServerTest, ConcurrentReadersGetWholeSnapshotsWhileTheLoopPublishes) {
  const int port = StartServer();
  std::atomic<bool> publishing{true};
  auto loop = std::async(std::launch::async, [&] {
    for (int n = 0; publishing; ++n) {
      board->figures.Publish([&](StationSnapshot& s) {
        s.published = static_cast<std::uint64_t>(n + 1);
        s.published_steady_ns = SteadyNowNs();
        s.current_hour = n % 24;
        s.hour_count = n;
        s.today.fill(std::nullopt);
        s.today[static_cast<std::size_t>(n % 24)] = n;
      });
      std::this_thread::yield();  // a loop flat out, but not one that starves the server of a small machine
    }
  });
  struct Replies {
    int answered = 0, whole = 0;
  };
  // The client library sets up state of its own at its first request, unseen by the
  // thread sanitizer (the library is not instrumented): one request first, alone.
  ASSERT_TRUE(httplib::Client("127.0.0.1", port).Get("/status.json"));
  std::vector<std::future<Replies>> clients;
  for (int c = 0; c < 20; ++c) {
    clients.push_back(std::async(std::launch::async, [port] {
      httplib::Client client("127.0.0.1", port);
      // Wide margins: a loaded machine under a sanitizer is slow, not wrong.
      client.set_connection_timeout(20);
      client.set_read_timeout(20);
      Replies replies;
      for (int r = 0; r < 10; ++r) {
        const auto reply = client.Get("/status.json");
        if (!reply || reply->status != 200) continue;
        ++replies.answered;
        // Read by pattern, not by a parser in a process of its own: twenty clients
        // starting one each on a loaded machine have seen forks fail.
        static const std::regex figures(
            R"re("current_hour": (\d+),\s*"hour_count": (\d+),\s*"today": (\[[^\]]*\]))re");
        std::smatch m;
        if (!std::regex_search(reply->body, m, figures)) continue;
        std::string expected = "[";
        for (int h = 0; h < 24; ++h)
          expected += (h > 0 ? ", " : "") + (std::to_string(h) == m[1].str() ? m[2].str() : std::string("null"));
        replies.whole += m[3].str() == expected + "]" ? 1 : 0;
      }
      return replies;
    }));
  }
  Replies all;
  for (auto& client : clients) {
    const Replies replies = client.get();
    all.answered += replies.answered;
    all.whole += replies.whole;
  }
  publishing = false;
  loop.get();
  EXPECT_EQ(all.answered, 200) << "every request answered";
  EXPECT_EQ(all.whole, all.answered) << "every reply whole: its hour, its count and its day from one publication";
}

TEST_F(StatusServerTest, StopEndsTheServingWhileAClientHoldsItsConnection) {
  const int port = StartServer();
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  ASSERT_TRUE(client.Get("/status.json"));
  const auto asked = std::chrono::steady_clock::now();
  server.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s) << "bounded by the keep-alive and read times";
  EXPECT_EQ(RawRequest(port, "GET", "/status.json").status, 0) << "nobody listens any more";
}

TEST_F(StatusServerTest, APortInUseIsSaidAndNothingListens) {
  const int port = StartServer();
  StatusServer second{board, folder.path()};
  std::string error;
  EXPECT_FALSE(second.Start({"127.0.0.1", port}, error));
  EXPECT_NE(error.find("cannot listen on http://127.0.0.1:" + std::to_string(port) + "/"), std::string::npos)
      << error;
}

}  // namespace
}  // namespace quarne
