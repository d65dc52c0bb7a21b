#include "files/config_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "files/files_test_support.h"
#include "control/station_state.h"

namespace quarne {
namespace {

using testing::CrLfLines;
using testing::SplitCrLfLines;

class ConfigFile : public testing::StationFolder {
 protected:
  // ReadConfig on `bytes` with the language unset, as at program start.
  ShortText ReadFrom(const std::string& bytes, const char* language = "}") {
    Write("QNC.CFG", bytes);
    state = StationState{};
    state.settings.Language = language;
    ShortText raw_line;
    ReadConfig(state.settings, raw_line);
    return raw_line;
  }
};

TEST_F(ConfigFile, SevenLinesRoundTrip) {
  state.settings.PortName = "COM2";
  state.settings.SamplingCount = 128;
  state.settings.Threshold = 12;
  state.settings.RawRecording = true;
  state.settings.BurstLine = -3;
  state.settings.ClockPollBlocks = 4;
  state.settings.Language = "FR";
  WriteConfig(state.settings);
  const std::string written = Read("QNC.CFG");
  EXPECT_EQ(written, "COM2\r\n   128\r\n12\r\nRAW\r\n-3\r\n4\r\nFR\r\n");

  const ShortText raw_line = ReadFrom(written);
  EXPECT_EQ(state.settings.PortName, "COM2");
  EXPECT_EQ(state.settings.SamplingCount, 128.0);
  EXPECT_EQ(state.settings.Threshold, 12);
  EXPECT_EQ(raw_line, "RAW");
  EXPECT_EQ(state.settings.BurstLine, -3);
  EXPECT_EQ(state.settings.ClockPollBlocks, 4);
  EXPECT_EQ(state.settings.Language, "FR");

  state.settings.RawRecording = false;
  WriteConfig(state.settings);
  EXPECT_EQ(SplitCrLfLines(Read("QNC.CFG"))[3], "NO FILE");
  EXPECT_EQ(Files(), std::vector<std::string>{"QNC.CFG"}) << "no temporary file is left";
}

TEST_F(ConfigFile, SamplingCountIsRightAlignedInSixRounded) {
  const struct {
    double count;
    std::string line;
  } cases[] = {{128, "   128"}, {60000, " 60000"}, {127.5, "   128"}, {-2.5, "    -3"},
               {0, "     0"},  {0.4, "     0"},  {1234567, "1234567"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    state.settings.SamplingCount = c.count;
    WriteConfig(state.settings);
    EXPECT_EQ(SplitCrLfLines(Read("QNC.CFG"))[1], c.line);
  }
}

TEST_F(ConfigFile, WriteConfigRequestAndTheEmptyFile) {
  WriteConfigRequest("*");
  EXPECT_EQ(Read("QNC.CFG"), "*\r\n");
  WriteConfigRequest(" ");
  EXPECT_EQ(Read("QNC.CFG"), " \r\n");
  WriteEmptyConfig();
  EXPECT_TRUE(Exists("QNC.CFG"));
  EXPECT_EQ(Read("QNC.CFG"), "");
  EXPECT_EQ(Files(), std::vector<std::string>{"QNC.CFG"});
}

TEST_F(ConfigFile, OnlyRawOrLowerCaseRawSwitchesRecordingOn) {
  const struct {
    std::string line;
    bool on;
  } cases[] = {{"RAW", true}, {"raw", true}, {"Raw", false}, {"RAW ", false},
               {" RAW", false}, {"NO FILE", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.line + "\"");
    const ShortText raw_line = ReadFrom(CrLfLines({"COM1", "200", "10", c.line, "0", "0", "GB"}));
    EXPECT_EQ(raw_line, c.line) << "line 4 is taken to its end, spaces included";
    EXPECT_EQ(RawLineMeansRecording(raw_line), c.on);
  }
}

TEST_F(ConfigFile, SixLinesLeaveTheLanguageEmptyUntilTheNextWrite) {
  ReadFrom(CrLfLines({"COM4", "   500", "9", "NO FILE", "0", "1"}));
  EXPECT_EQ(state.settings.Language, "");
  state.settings.Language = "GB";
  WriteConfig(state.settings);
  EXPECT_EQ(Read("QNC.CFG"), "COM4\r\n   500\r\n9\r\nNO FILE\r\n0\r\n1\r\nGB\r\n");
}

// What ReadConfig leaves of a file: the seven settings, line 4 as read, and whether
// it switches recording on.
struct ReadSettings {
  std::string port;
  double sampling_count = 0.0;
  int threshold = 0;
  std::string raw_line;
  bool recording = false;
  int burst = 0;
  int clock_poll_blocks = 0;
  std::string language;
  bool operator==(const ReadSettings&) const = default;
};

void PrintTo(const ReadSettings& s, std::ostream* out) {
  *out << "{port \"" << s.port << "\", sampling " << s.sampling_count << ", threshold " << s.threshold
       << ", line 4 \"" << s.raw_line << "\"" << (s.recording ? " (recording)" : "") << ", burst " << s.burst
       << ", clock poll " << s.clock_poll_blocks << ", language \"" << s.language << "\"}";
}

struct ReadCase {
  const char* name;
  std::string bytes;
  ReadSettings read;
  const char* language_before = "}";  // none chosen yet, as at program start
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

const std::string P255(255, 'P'), L255(255, 'L');

const ReadCase ReadCases[] = {
    // The short forms read as the first use's state; line 7 is read past the end.
    {"AskAgain", "*\r\n", {"*", 0, 0, "", false, 0, 0, ""}},
    {"NoPort", " \r\n", {" ", 0, 0, "", false, 0, 0, ""}},
    {"EmptyFile", "", {"", 0, 0, "", false, 0, 0, ""}},
    {"AskAgainWithoutLineEnd", "*", {"*", 0, 0, "", false, 0, 0, ""}},
    {"NoPortKeepsAChosenLanguage", " \r\n", {" ", 0, 0, "", false, 0, 0, "GB"}, "GB"},
    // A number field takes one token and skips the rest of its line.
    {"NumbersTakeOneToken",
     CrLfLines({"COM3 x", "  250 calibrated", "\t7 echoes", "raw", "+2\tburst", "-1 abc", "GB"}),
     {"COM3 x", 250, 7, "raw", true, 2, -1, "GB"}},
    {"NumberWithAnExponent", CrLfLines({"COM1", "1.5e2", "3", "RAW", "0", "0", "FR"}),
     {"COM1", 150, 3, "RAW", true, 0, 0, "FR"}},
    // A blank line 2 shifts every later number.
    {"BlankLineTwo", CrLfLines({"COM1", "", "300", "12", "RAW", "1", "2", "FR"}),
     {"COM1", 300, 12, "RAW", true, 1, 2, "FR"}},
    {"SixLines", CrLfLines({"COM4", "   500", "9", "NO FILE", "0", "1"}), {"COM4", 500, 9, "NO FILE", false, 0, 1, ""}},
    {"LinesEndedByLineFeedAlone", "COM2\n   128\n12\nraw\n1\n3\nFR\n", {"COM2", 128, 12, "raw", true, 1, 3, "FR"}},
    // Text fields keep their first 255 characters; the rest of line 1 is skipped.
    {"LongTextFields", CrLfLines({std::string(300, 'P'), "101", "5", "RAW", "0", "0", std::string(256, 'L')}),
     {P255, 101, 5, "RAW", true, 0, 0, L255}},
    // A file ending inside the numbers reads zeros.
    {"EndAfterTheSamplingCount", "COM1\r\n   640", {"COM1", 640, 0, "", false, 0, 0, ""}},
    {"EndInBlankLines", "COM1\r\n  \r\n\t\r\n", {"COM1", 0, 0, "", false, 0, 0, ""}},
};

class ConfigFileRead : public ConfigFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ConfigFileRead, ReadsTheSettingsTheFileHolds) {
  const ReadCase& c = GetParam();
  const ShortText raw_line = ReadFrom(c.bytes, c.language_before);
  const ReadSettings read{state.settings.PortName.str(),   state.settings.SamplingCount,
                          state.settings.Threshold,        raw_line.str(),
                          RawLineMeansRecording(raw_line), state.settings.BurstLine,
                          state.settings.ClockPollBlocks,  state.settings.Language.str()};
  EXPECT_EQ(read, c.read);
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigFileRead, ::testing::ValuesIn(ReadCases),
                         [](const auto& test) { return std::string(test.param.name); });

using ConfigFileDeathTest = ConfigFile;

TEST_F(ConfigFileDeathTest, TokenThatIsNotANumberIsError106) {
  const struct {
    std::string bytes;
  } cases[] = {
      {CrLfLines({"COM1", "12a", "5"})},          {CrLfLines({"COM1", "abc"})},
      {CrLfLines({"COM1", "1.", "5"})},           {CrLfLines({"COM1", "1e", "5"})},
      {CrLfLines({"COM1", "200", "1.5"})},        {CrLfLines({"COM1", "200", "40000"})},
      {CrLfLines({"COM1", "200", "5", "RAW", "--1"})}, {CrLfLines({"COM1", "200", "5", "RAW", "0", "+-1"})},
      // A seven-line file with a blank line 2: line 4 becomes the threshold's.
      {CrLfLines({"COM1", "", "12", "RAW", "1", "2", "FR"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EXIT(ReadFrom(c.bytes), ::testing::ExitedWithCode(106),
                "Runtime error 106: Invalid numeric format: QNC.CFG");
  }
}

TEST_F(ConfigFileDeathTest, MissingFileIsError2) {
  EXPECT_EXIT(
      {
        ShortText raw_line;
        ReadConfig(state.settings, raw_line);
      },
      ::testing::ExitedWithCode(2), "Runtime error 2: File not found: QNC.CFG");
}

}  // namespace
}  // namespace quarne
