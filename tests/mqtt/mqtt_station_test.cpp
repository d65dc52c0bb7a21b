// The MQTT output end to end: the built station, with a station record naming a
// mosquitto broker this test starts on the loopback, publishes its hours as its day
// file has them, an echo message for each echo counted, and its status retained, with
// the will when it dies; it rides out a broker away, silent or refusing its login, and
// its password shows nowhere.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "control/station_process.h"
#include "support/mosquitto_broker.h"
#include "support/test_support.h"
#include "uplink/ftp_test_server.h"

namespace quarne {
namespace {

using namespace std::chrono_literals;
using testing::MosquittoBroker;
using testing::ReadFile;
using testing::StationProcess;
using testing::Subscriber;
using testing::TempFolder;
using testing::WriteFile;

const std::string StationConfig = "COM1\r\n 12566\r\n10\r\nNO FILE\r\n0\r\n0\r\nGB\r\n";
const std::string Password = "sky-4312-pw";
const std::string Topic = "quarne/Test_1";

// The whole number after "KEY": in a JSON line.
int NumberOf(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\": ");
  if (at == std::string::npos) return -1;
  return std::stoi(json.substr(at + key.size() + 4));
}
std::string TextOf(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\": \"");
  if (at == std::string::npos) return "";
  const std::size_t start = at + key.size() + 5;
  return json.substr(start, json.find('"', start) - start);
}

class MqttStation : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder_ / "QNC.CFG", StationConfig);
    WriteFile(folder_ / "sauve", "");
  }
  void WriteRecord(int port, const std::string& extra = "") {
    WriteFile(folder_ / "STATION.INI",
              "observer = Test_1\nmqtt_host = 127.0.0.1:" + std::to_string(port) + "\n" + extra);
    chmod((folder_ / "STATION.INI").c_str(), 0600);
  }
  // Three virtual hours from 22:30, in UT.
  testing::ProgramRun Run() {
    WriteFile(folder_ / "script", std::to_string(3 * 3600) + " close\n");
    return testing::RunQuarne({"--headless", "--start", "2003-01-31T22:30:00", "--com", "1=sim:seed=5,echoes=300",
                               "--script", "script", "--trace", "trace"},
                              folder_.path(), {{"TZ", "UTC"}});
  }
  // The count of `hour` in the day file DDMMYYYY.sta.
  int DayFileCount(const std::string& day_file, int hour) {
    std::istringstream lines(ReadFile(folder_ / day_file));
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with(std::to_string(hour) + ";")) return std::stoi(line.substr(line.find(';') + 1));
    return -1;
  }
  void ExpectPasswordNowhere(const std::string& err, const Subscriber& heard) {
    EXPECT_EQ(err.find(Password), std::string::npos) << err;
    EXPECT_EQ(heard.Text().find(Password), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      if (entry.path().filename() == "STATION.INI") continue;
      EXPECT_EQ(ReadFile(entry.path()).find(Password), std::string::npos) << entry.path();
    }
  }

  TempFolder folder_;
};

TEST_F(MqttStation, HoursEqualTheDayFileAndEchoesTheHoursCount) {
  MosquittoBroker broker;
  Subscriber heard(broker.port(), Topic + "/#");
  WriteRecord(broker.port());
  const testing::ProgramRun run = Run();
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "") << "a first connection is no news on the terminal";
  ASSERT_TRUE(heard.Heard(Topic + "/status", "\"stopped\"", 10s)) << heard.Text();

  const std::vector<std::string> hours = heard.Payloads(Topic + "/hour");
  ASSERT_EQ(hours.size(), 3u) << heard.Text() << "22:00, 23:00 and 00:00 closed; 01:00 runs on at the end";
  const std::map<std::string, std::string> day_files{{"2003-01-31", "31012003.sta"}, {"2003-02-01", "01022003.sta"}};
  std::map<std::pair<std::string, int>, int> echoes, last_count;
  for (const std::string& echo : heard.Payloads(Topic + "/echo")) {
    const auto key = std::make_pair(TextOf(echo, "date"), NumberOf(echo, "hour"));
    ++echoes[key];
    EXPECT_EQ(NumberOf(echo, "count"), echoes[key]) << echo << ": the hour's count so far";
    EXPECT_EQ(TextOf(echo, "time").size(), std::string("2003-01-31T22:31:07.25Z").size()) << echo;
    EXPECT_EQ(NumberOf(echo, "threshold"), 10);
    EXPECT_GT(NumberOf(echo, "dispersion"), 10) << echo;
  }
  for (const std::string& hour : hours) {
    SCOPED_TRACE(hour);
    const std::string date = TextOf(hour, "date");
    const int h = NumberOf(hour, "hour");
    EXPECT_EQ(TextOf(hour, "clock"), "local");
    EXPECT_EQ(NumberOf(hour, "count"), DayFileCount(day_files.at(date), h)) << "the day file's line";
    EXPECT_EQ(echoes[std::make_pair(date, h)], NumberOf(hour, "count")) << "an echo message per echo counted";
  }
  EXPECT_GT(NumberOf(hours[0], "count"), 0);
  const std::vector<std::string> status = heard.Payloads(Topic + "/status");
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(TextOf(status.front(), "state"), "counting");
  EXPECT_EQ(NumberOf(status.back(), "hour_count"), DayFileCount("01022003.sta", 1)) << status.back();
}

TEST_F(MqttStation, TheWillSaysOfflineAfterAKill) {
  MosquittoBroker broker;
  WriteRecord(broker.port());
  StationProcess station({"--service", "--com", "1=sim"}, folder_.path());
  Subscriber heard(broker.port(), Topic + "/#");
  ASSERT_TRUE(heard.Heard(Topic + "/status", "\"counting\"", 20s)) << heard.Text() << station.Err();
  EXPECT_EQ(station.Kill(5s), 128 + SIGKILL);
  ASSERT_TRUE(heard.Heard(Topic + "/status", "{\"state\": \"offline\"}", 10s)) << heard.Text();
  // Retained: a dashboard that looks later still sees it.
  Subscriber later(broker.port(), Topic + "/#");
  EXPECT_TRUE(later.Heard(Topic + "/status", "offline", 5s)) << later.Text();
}

TEST_F(MqttStation, ABrokerDownThenUpIsReachedOnceItIsUp) {
  const int port = testing::UnusedLoopbackPort();
  WriteRecord(port);
  StationProcess station({"--service", "--com", "1=sim"}, folder_.path());
  std::this_thread::sleep_for(3s);
  MosquittoBroker broker(port);
  Subscriber heard(broker.port(), Topic + "/#");
  // The retained status comes with the next try (the back-off is at 4 s by now) or within a minute's status.
  EXPECT_TRUE(heard.Heard(Topic + "/status", "\"counting\"", 20s)) << heard.Text() << station.Err();
  EXPECT_EQ(station.Terminate(10s), 0);
  EXPECT_TRUE(heard.Heard(Topic + "/status", "\"stopped\"", 5s)) << heard.Text();
  EXPECT_NE(station.Err().find("quarne: MQTT to 127.0.0.1:" + std::to_string(port) + " failed: "), std::string::npos)
      << station.Err();
}

TEST_F(MqttStation, ABrokerThatNeverAnswersLeavesTheStationCountingAndEndingInTime) {
  const auto start_without = std::chrono::steady_clock::now();
  const testing::ProgramRun without = Run();
  const auto took_without = std::chrono::steady_clock::now() - start_without;
  ASSERT_EQ(without.exit_status, 0);
  const std::string counted = ReadFile(folder_ / "01022003.sta");

  testing::SilentPort silent;
  WriteRecord(silent.port());
  const auto start = std::chrono::steady_clock::now();
  const testing::ProgramRun run = Run();
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFile(folder_ / "01022003.sta"), counted) << "the same counts as without a broker";
  // Beyond the run's own time, which an emulator stretches many times.
  EXPECT_LT(took - took_without, 3s + 5s) << "the end gives the messages 3 s, not the broker's silence";
  EXPECT_NE(run.err.find("quarne: MQTT to 127.0.0.1:" + std::to_string(silent.port()) + " stopped at the end: "),
            std::string::npos)
      << run.err;
}

TEST_F(MqttStation, ARefusedLoginIsOneLineAndThePasswordShowsNowhere) {
  MosquittoBroker broker(testing::UnusedLoopbackPort(), {{"station", Password}, {"watcher", "look"}});
  Subscriber heard(broker.port(), Topic + "/#", {"watcher", "look"});
  for (const bool right : {false, true}) {
    SCOPED_TRACE(right);
    WriteFile(folder_ / "pw", (right ? Password : Password + "-wrong") + "\n");
    chmod((folder_ / "pw").c_str(), 0600);
    WriteRecord(broker.port(), "mqtt_user = station\nmqtt_password_file = pw\n");
    const testing::ProgramRun run = Run();
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::string refused = "quarne: MQTT to 127.0.0.1:" + std::to_string(broker.port()) +
                                " failed: refused: Connection Refused: not authorised.; trying again\n";
    if (right) {
      EXPECT_EQ(run.err, "");
      EXPECT_TRUE(heard.Heard(Topic + "/status", "\"stopped\"", 10s)) << heard.Text();
    } else {
      EXPECT_NE(run.err.find(refused), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find(refused), run.err.rfind(refused)) << "once, not at every try";
      EXPECT_TRUE(heard.Payloads(Topic + "/hour").empty());
    }
    std::filesystem::remove(folder_ / "pw");
    ExpectPasswordNowhere(run.err, heard);
  }
}

}  // namespace
}  // namespace quarne
