// A whole station run across changes of hour, day and month writes the same files
// and the same trace whether each sample's reads are made in one call or one by one.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::RunQuarne;
using testing::TempFolder;

// Every file of a folder, by name, with its bytes.
std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    contents[entry.path().filename().string()] = testing::ReadFile(entry.path());
  return contents;
}

struct StationRunCase {
  std::string name;
  std::string source;        // what COM1 holds; "{wav}" and "{msr}" name files the test writes
  std::string sampling;      // QNC.CFG's sampling count, so the run acquires at once
  std::string start;         // local time of the start
  std::string script;
};

void PrintTo(const StationRunCase& c, std::ostream* out) { *out << c.name; }

const std::string& EchoWav() {
  static TempFolder folder;
  static const std::string path = [] {
    constexpr double rate_hz = 8000;
    std::vector<float> sound = testing::WhiteNoise(60.0, rate_hz, 0.05, 11);
    for (double start_s = 3.0; start_s < 58.0; start_s += 7.3)
      testing::AddBurst(sound, rate_hz, {start_s, 0.4 + start_s / 40.0, testing::PeakForSnr(15.0, 0.05, rate_hz)});
    const std::string file = (folder / "night.wav").string();
    testing::WriteBytes(file, testing::WavBytes(sound, static_cast<std::uint32_t>(rate_hz)));
    return file;
  }();
  return path;
}

const std::string& PulseReplay() {
  static TempFolder folder;
  static const std::string path = [] {
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += (i % 10 == 0 || (i > 3000 && i < 3400 && i % 5 == 0)) ? '\x11' : '\x10';
    const std::string file = (folder / "pulses.msr").string();
    testing::WriteBytes(file, bytes);
    return file;
  }();
  return path;
}

std::string Expanded(std::string source) {
  for (const auto& [name, path] : {std::pair<std::string, std::string>{"{wav}", EchoWav()}, {"{msr}", PulseReplay()}}) {
    if (const auto at = source.find(name); at != std::string::npos) source.replace(at, name.size(), path);
  }
  return source;
}

std::map<std::string, std::string> RunStation(const StationRunCase& c, bool per_read) {
  TempFolder folder;
  testing::WriteFile(folder / "QNC.CFG", "COM1\r\n" + c.sampling + "\r\n10\r\nRAW\r\n0\r\n0\r\nGB\r\n");
  testing::WriteFile(folder / "sauve", "");
  testing::WriteFile(folder / "script", c.script);
  std::vector<std::string> args = {"--headless", "--start", c.start, "--com", "1=" + Expanded(c.source),
                                   "--script", "script", "--trace", "trace"};
  if (per_read) args.push_back("--per-read");
  const testing::ProgramRun run = RunQuarne(args, folder.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  std::map<std::string, std::string> contents = FolderContents(folder.path());
  contents.erase("script");
  return contents;
}

class WholeRun : public ::testing::TestWithParam<StationRunCase> {};

TEST_P(WholeRun, WritesTheSameFilesAndTraceInBulkAsReadByRead) {
  const auto one_by_one = RunStation(GetParam(), true);
  const auto in_bulk = RunStation(GetParam(), false);
  ASSERT_GT(one_by_one.size(), 6u) << "day files, report, raw files, trace";
  EXPECT_GT(one_by_one.at("trace").size(), 100u);
  for (const auto& [name, bytes] : one_by_one) {
    ASSERT_TRUE(in_bulk.count(name)) << name << " is missing in bulk";
    EXPECT_TRUE(in_bulk.at(name) == bytes) << name << " differs (" << bytes.size() << " bytes read by read, "
                                           << in_bulk.at(name).size() << " in bulk)";
  }
  EXPECT_EQ(in_bulk.size(), one_by_one.size());
}

// Reads of 10 us keep the reads of an hour few enough for the read-by-read run.
INSTANTIATE_TEST_SUITE_P(
    Boxes, WholeRun,
    ::testing::Values(
        StationRunCase{"SimAcrossMidnightAndMonth", "sim:seed=5,echoes=600,read-us=10", "  1257",
                       "2003-01-31T23:40:00",
                       "300 click 330 295\n600 click 330 295\n900 click 559 328\n3000 key Alt+T\n3010 key Space\n"
                       "5400 close\n"},
        StationRunCase{"WavAcrossAnHour", "wav:{wav},loop,read-us=10", "  1270", "2003-01-05T10:40:00",
                       "900 click 559 328\n1500 close\n"},
        StationRunCase{"MsrAcrossAnHour", "msr:{msr}", "  1270", "2003-01-05T10:57:00", "480 close\n"}),
    [](const ::testing::TestParamInfo<StationRunCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace quarne
