#include "files/config_file.h"

#include <gtest/gtest.h>

#include <string>

#include "files/files_test_support.h"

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

TEST_F(ConfigFile, ShortFormsReadAsTheFirstUseState) {
  const struct {
    std::string bytes, port;
  } cases[] = {{"*\r\n", "*"}, {" \r\n", " "}, {"", ""}, {"*", "*"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.bytes + "\"");
    const ShortText raw_line = ReadFrom(c.bytes);
    EXPECT_EQ(state.settings.PortName, c.port);
    EXPECT_EQ(state.settings.SamplingCount, 0.0);
    EXPECT_EQ(state.settings.Threshold, 0);
    EXPECT_EQ(raw_line, "");
    EXPECT_FALSE(RawLineMeansRecording(raw_line));
    EXPECT_EQ(state.settings.BurstLine, 0);
    EXPECT_EQ(state.settings.ClockPollBlocks, 0);
    EXPECT_EQ(state.settings.Language, "") << "line 7 read past the end";
  }
  ReadFrom(" \r\n", "GB");
  EXPECT_EQ(state.settings.Language, "GB") << "a chosen language is kept";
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

TEST_F(ConfigFile, NumberFieldsTakeOneTokenAndSkipTheRestOfTheLine) {
  ReadFrom(CrLfLines({"COM3 x", "  250 calibrated", "\t7 echoes", "raw", "+2\tburst", "-1 abc", "GB"}));
  EXPECT_EQ(state.settings.PortName, "COM3 x");
  EXPECT_EQ(state.settings.SamplingCount, 250.0);
  EXPECT_EQ(state.settings.Threshold, 7);
  EXPECT_EQ(state.settings.BurstLine, 2);
  EXPECT_EQ(state.settings.ClockPollBlocks, -1);
  EXPECT_EQ(state.settings.Language, "GB");

  ReadFrom(CrLfLines({"COM1", "1.5e2", "3", "RAW", "0", "0", "FR"}));
  EXPECT_EQ(state.settings.SamplingCount, 150.0);
}

TEST_F(ConfigFile, BlankLineTwoShiftsEveryLaterNumber) {
  const ShortText raw_line = ReadFrom(CrLfLines({"COM1", "", "300", "12", "RAW", "1", "2", "FR"}));
  EXPECT_EQ(state.settings.SamplingCount, 300.0);
  EXPECT_EQ(state.settings.Threshold, 12);
  EXPECT_EQ(raw_line, "RAW");
  EXPECT_EQ(state.settings.BurstLine, 1);
  EXPECT_EQ(state.settings.ClockPollBlocks, 2);
  EXPECT_EQ(state.settings.Language, "FR");
}

TEST_F(ConfigFile, SixLinesLeaveTheLanguageEmptyUntilTheNextWrite) {
  ReadFrom(CrLfLines({"COM4", "   500", "9", "NO FILE", "0", "1"}));
  EXPECT_EQ(state.settings.PortName, "COM4");
  EXPECT_EQ(state.settings.ClockPollBlocks, 1);
  EXPECT_EQ(state.settings.Language, "");
  state.settings.Language = "GB";
  WriteConfig(state.settings);
  EXPECT_EQ(Read("QNC.CFG"), "COM4\r\n   500\r\n9\r\nNO FILE\r\n0\r\n1\r\nGB\r\n");
}

TEST_F(ConfigFile, LinesEndedByLineFeedAloneReadTheSame) {
  const ShortText raw_line = ReadFrom("COM2\n   128\n12\nraw\n1\n3\nFR\n");
  EXPECT_EQ(state.settings.PortName, "COM2");
  EXPECT_EQ(state.settings.SamplingCount, 128.0);
  EXPECT_EQ(state.settings.Threshold, 12);
  EXPECT_EQ(raw_line, "raw");
  EXPECT_EQ(state.settings.BurstLine, 1);
  EXPECT_EQ(state.settings.ClockPollBlocks, 3);
  EXPECT_EQ(state.settings.Language, "FR");
}

TEST_F(ConfigFile, TextFieldsKeepTheirFirst255Characters) {
  ReadFrom(CrLfLines({std::string(300, 'P'), "101", "5", "RAW", "0", "0", std::string(256, 'L')}));
  EXPECT_EQ(state.settings.PortName, std::string(255, 'P'));
  EXPECT_EQ(state.settings.SamplingCount, 101.0) << "the rest of line 1 was skipped";
  EXPECT_EQ(state.settings.Language, std::string(255, 'L'));
}

TEST_F(ConfigFile, FileEndingInsideTheNumbersReadsZeros) {
  ReadFrom("COM1\r\n   640");
  EXPECT_EQ(state.settings.SamplingCount, 640.0);
  EXPECT_EQ(state.settings.Threshold, 0);
  ReadFrom("COM1\r\n  \r\n\t\r\n");
  EXPECT_EQ(state.settings.SamplingCount, 0.0);
}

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
