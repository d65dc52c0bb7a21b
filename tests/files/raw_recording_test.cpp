#include "files/raw_recording.h"

#include "control/acquisition_commands.h"
#include "control/hour_change.h"
#include "screen/recording_indicator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/day_file.h"
#include "files/files_test_support.h"
#include "machine/graphics.h"
#include "screen/screen_expectations.h"
#include "support/golden_image.h"

namespace quarne {
namespace {

using testing::LocalTime;
using testing::PixelsEqual;
using testing::SplitCrLfLines;
using testing::TextShows;

class RawRecording : public testing::StationFolder {
 protected:
  void SetUp() override {
    StationFolder::SetUp();
    state.day.DayPrefix = "050103";
    state.settings.Language = "GB";
  }
  void TearDown() override { CloseRawFile(state.raw); }

  // One block as the acquisition loop takes it: the samples recorded, the block
  // end, and with `echo` an echo counted and indexed.
  void TakeBlock(std::int16_t value, bool echo) {
    for (int i = 0; i < state.samples.BlockLength; ++i) {
      state.raw.BlockStartPosition = state.raw.RawPosition;
      RecordSample(state.raw, state.settings.RawRecording, value);
    }
    RawBlockEnd(state.raw, state.samples.BlockLength);
    if (echo) {
      ++state.hour.EchoCount;
      WriteEchoIndexLine(state.raw, state.settings.RawRecording, state.hour.EchoCount);
    }
  }
  std::uintmax_t Size(const std::string& name) const { return std::filesystem::file_size(folder / name); }
  std::string ConfigLine4() const { return SplitCrLfLines(Read("QNC.CFG"))[3]; }

  // The RAW box: white, a black border, and the "X" while recording.
  static testing::Picture Box(bool with_mark) {
    testing::Picture box(11, 11, White);
    for (int i = 0; i < 11; ++i) {
      box.Set(i, 0, Black);
      box.Set(i, 10, Black);
      box.Set(0, i, Black);
      box.Set(10, i, Black);
    }
    if (with_mark) testing::PaintText(box, 2, 2, "X", Black);
    return box;
  }
  // The status line shows `text` in black and nothing else.
  static ::testing::AssertionResult StatusLineShows(const std::string& text) {
    const int cells = static_cast<int>(Utf8ToCp437(text).size());
    auto shown = TextShows(110, 75, text, Black, LightGrey);
    if (!shown) return shown;
    auto rest = PixelsEqual(110 + 8 * cells, 65, 608, 85, LightGrey);
    if (!rest) return rest;
    auto above = PixelsEqual(110, 65, 110 + 8 * cells - 1, 74, LightGrey);
    if (!above) return above;
    return PixelsEqual(110, 83, 110 + 8 * cells - 1, 85, LightGrey);
  }
};

TEST_F(RawRecording, HourStartNamesTheFilesAndStartsThemWhenRecording) {
  state.raw.RawPosition = 999;
  RawHourStart(state.raw, state.day, state.settings.RawRecording, 7);
  EXPECT_EQ(state.raw.RawFile, "05010307.RAW");
  EXPECT_EQ(state.raw.EchoIndexFile, "05010307.NDX");
  EXPECT_EQ(state.raw.RawFileHandle, nullptr);
  EXPECT_TRUE(Files().empty()) << "nothing is created while recording is off";

  Write("05010312.RAW", "an earlier recording of the hour");
  Write("05010312.NDX", "1;       0;     255\r\n");
  state.settings.RawRecording = true;
  RawHourStart(state.raw, state.day, state.settings.RawRecording, 12);
  EXPECT_EQ(state.raw.RawFile, "05010312.RAW");
  EXPECT_NE(state.raw.RawFileHandle, nullptr);
  EXPECT_EQ(state.raw.RawPosition, 0.0);
  EXPECT_EQ(Read("05010312.RAW"), "");
  EXPECT_EQ(Read("05010312.NDX"), "");
}

TEST_F(RawRecording, EverySampleIsOneByteOnDiskAtOnce) {
  state.settings.RawRecording = true;
  RawHourStart(state.raw, state.day, state.settings.RawRecording, 10);
  const struct {
    std::int16_t sample;
    char byte;
  } cases[] = {{0, '\x00'}, {1, '\x01'}, {127, '\x7F'}, {255, '\xFF'}, {256, '\x00'}, {0x1FE, '\xFE'}};
  std::string expected;
  for (const auto& c : cases) {
    RecordSample(state.raw, state.settings.RawRecording, c.sample);
    expected += c.byte;
    // Read while the file is still open: nothing is held back in a buffer.
    EXPECT_EQ(Read("05010310.RAW"), expected) << c.sample;
  }
  CloseRawFile(state.raw);
  EXPECT_EQ(state.raw.RawFileHandle, nullptr);
  EXPECT_EQ(Read("05010310.RAW"), expected);
}

TEST_F(RawRecording, NothingIsWrittenWhileRecordingIsOff) {
  RawHourStart(state.raw, state.day, state.settings.RawRecording, 10);
  TakeBlock(100, true);
  TakeBlock(100, true);
  EXPECT_EQ(state.hour.EchoCount, 2);
  EXPECT_EQ(state.raw.RawPosition, 510.0) << "positions advance whether recording or not";
  EXPECT_TRUE(Files().empty());
}

TEST_F(RawRecording, IndexLinesGiveTheEchoNumberAndTheBlocksPositions) {
  state.settings.RawRecording = true;
  RawHourStart(state.raw, state.day, state.settings.RawRecording, 10);
  TakeBlock(50, true);
  TakeBlock(51, false);
  TakeBlock(52, true);
  EXPECT_EQ(Read("05010310.NDX"), "1;       0;     255\r\n2;     510;     765\r\n");
  EXPECT_EQ(Size("05010310.RAW"), 765u);
  EXPECT_EQ(Read("05010310.RAW").substr(510, 1), "\x34") << "the third block starts at its index position";
}

TEST_F(RawRecording, IndexNumbersContinueTheHoursCount) {
  state.settings.RawRecording = true;
  RawHourStart(state.raw, state.day, state.settings.RawRecording, 10);
  state.hour.EchoCount = 7;  // the hour had 7 echoes before this start
  TakeBlock(50, true);
  EXPECT_EQ(Read("05010310.NDX"), "8;       0;     255\r\n");
}

TEST_F(RawRecording, PositionsOfMoreThanEightDigitsWidenTheirField) {
  state.settings.RawRecording = true;
  RawHourStart(state.raw, state.day, state.settings.RawRecording, 10);
  state.raw.RawPosition = 99999999;
  state.raw.BlockStartPosition = state.raw.RawPosition;
  RawBlockEnd(state.raw, state.samples.BlockLength);
  state.hour.EchoCount = 12;
  WriteEchoIndexLine(state.raw, state.settings.RawRecording, state.hour.EchoCount);
  EXPECT_EQ(Read("05010310.NDX"), "12;99999999;100000254\r\n");
}

TEST_F(RawRecording, SwitchingOffAndOnStartsTheHoursFilesAgain) {
  state.settings.RawRecording = true;
  RawHourStart(state.raw, state.day, state.settings.RawRecording, 10);
  TakeBlock(50, true);
  TakeBlock(50, true);

  SwitchRawRecording(state);
  EXPECT_FALSE(state.settings.RawRecording);
  EXPECT_EQ(state.raw.RawFileHandle, nullptr);
  EXPECT_EQ(ConfigLine4(), "NO FILE");
  EXPECT_TRUE(testing::ScreenShows(325, 290, Box(false)));
  EXPECT_TRUE(StatusLineShows("Acquisition without recording in RAW file          "));
  EXPECT_EQ(GetColor(), LightGreen);
  TakeBlock(60, true);
  EXPECT_EQ(Size("05010310.RAW"), 510u);
  EXPECT_EQ(SplitCrLfLines(Read("05010310.NDX")).size(), 2u);

  SwitchRawRecording(state);
  EXPECT_TRUE(state.settings.RawRecording);
  EXPECT_NE(state.raw.RawFileHandle, nullptr);
  EXPECT_EQ(state.raw.RawPosition, 0.0);
  EXPECT_EQ(ConfigLine4(), "RAW");
  EXPECT_EQ(Read("05010310.RAW"), "") << "only what follows the last switch to on is kept";
  EXPECT_EQ(Read("05010310.NDX"), "");
  EXPECT_TRUE(testing::ScreenShows(325, 290, Box(true)));
  EXPECT_TRUE(StatusLineShows("FILE in Progress ► 05010310.RAW"));
  EXPECT_EQ(GetColor(), LightGreen);
  TakeBlock(70, true);
  EXPECT_EQ(Read("05010310.NDX"), "4;       0;     255\r\n");
  EXPECT_EQ(Read("05010310.RAW"), std::string(255, '\x46'));
}

TEST_F(RawRecording, IndicatorTextsInFrench) {
  state.settings.Language = "FR";
  state.raw.RawFile = "05010310.RAW";
  DrawRecordingIndicator(state.settings, state.raw, true);
  EXPECT_TRUE(StatusLineShows("Acquisition sans Enregistrement dans un fichier RAW"));
  EXPECT_TRUE(testing::ScreenShows(325, 290, Box(false)));
  state.settings.RawRecording = true;
  DrawRecordingIndicator(state.settings, state.raw, false);
  EXPECT_TRUE(StatusLineShows("FICHIER en cours ► 05010310.RAW"));
  EXPECT_TRUE(testing::ScreenShows(325, 290, Box(true)));
}

TEST_F(RawRecording, HourStartKeepsWhatTheBoxShows) {
  state.raw.RawFile = "05010310.RAW";
  state.settings.RawRecording = true;
  DrawRecordingIndicator(state.settings, state.raw, true);
  SetColor(Red);
  Line(326, 291, 326, 291);  // inside the box, clear of the "X"
  DrawRecordingIndicator(state.settings, state.raw, false);
  EXPECT_TRUE(testing::TextShows(327, 292, "X", Black, White));
  EXPECT_EQ(GetPixel(326, 291), Red) << "without the box, the box is not repainted";
}

TEST_F(RawRecording, HourChangeClosesTheOldHourAndStartsTheNewOneEmpty) {
  StartMachine(LocalTime(2003, 1, 5, 10, 59, 0));
  Write("sauve", "05012003\r\n");
  Write("05012003.sta", testing::DayFileBytes());
  state.settings.RawRecording = true;
  StartHour(state);
  TakeBlock(50, true);
  TakeBlock(50, true);

  StartMachine(LocalTime(2003, 1, 5, 11, 0, 2));
  WriteCountToDayFile(state.day, state.hour);
  StartHour(state);
  state.hour.EchoCount = 0;
  EXPECT_EQ(state.raw.RawFile, "05010311.RAW");
  EXPECT_EQ(Size("05010310.RAW"), 510u);
  EXPECT_EQ(Read("05010311.RAW"), "");
  EXPECT_EQ(Read("05010311.NDX"), "");
  TakeBlock(50, true);
  EXPECT_EQ(Read("05010311.NDX"), "1;       0;     255\r\n");
  EXPECT_EQ(Size("05010311.RAW"), 255u);
  EXPECT_EQ(Size("05010310.RAW"), 510u) << "the old hour's file was closed";
}

TEST_F(RawRecording, AcquisitionStartCreatesTheFilesAfreshAndSavesTheSetting) {
  state.settings.RawRecording = true;
  RawHourStart(state.raw, state.day, state.settings.RawRecording, 10);
  TakeBlock(50, true);
  DrawRecordingIndicator(state.settings, state.raw, true);  // as every acquisition start draws it
  RawAcquisitionStart(state.raw, state.settings, false);
  EXPECT_EQ(Read("05010310.RAW"), "");
  EXPECT_EQ(Read("05010310.NDX"), "");
  EXPECT_EQ(state.raw.RawPosition, 0.0);
  EXPECT_EQ(ConfigLine4(), "RAW");
  EXPECT_TRUE(testing::ScreenShows(325, 290, Box(true)));
  EXPECT_TRUE(StatusLineShows("FILE in Progress ► 05010310.RAW"));
  TakeBlock(50, true);
  EXPECT_EQ(Read("05010310.NDX"), "2;       0;     255\r\n");

  CloseRawFile(state.raw);
  state.settings.RawRecording = false;
  state.raw.RawPosition = 765;
  DrawRecordingIndicator(state.settings, state.raw, true);
  RawAcquisitionStart(state.raw, state.settings, false);
  EXPECT_EQ(state.raw.RawPosition, 0.0);
  EXPECT_EQ(ConfigLine4(), "NO FILE");
  EXPECT_TRUE(StatusLineShows("Acquisition without recording in RAW file          "));
}

TEST_F(RawRecording, RecordingGoesOnInTheSameFilesAfterARecalibration) {
  state.settings.RawRecording = true;
  RawHourStart(state.raw, state.day, state.settings.RawRecording, 10);
  TakeBlock(50, true);
  std::FILE* const handle = state.raw.RawFileHandle;

  RawAcquisitionStart(state.raw, state.settings, true);
  EXPECT_EQ(state.raw.RawFileHandle, handle);
  EXPECT_EQ(state.raw.RawPosition, 255.0);
  EXPECT_EQ(ConfigLine4(), "RAW");
  TakeBlock(60, true);
  EXPECT_EQ(Read("05010310.NDX"), "1;       0;     255\r\n2;     255;     510\r\n");
  EXPECT_EQ(Read("05010310.RAW"), std::string(255, '\x32') + std::string(255, '\x3C'));

  // A file closed meanwhile is reopened at its end.
  CloseRawFile(state.raw);
  RawAcquisitionStart(state.raw, state.settings, true);
  TakeBlock(70, true);
  EXPECT_EQ(Size("05010310.RAW"), 765u);
  EXPECT_EQ(SplitCrLfLines(Read("05010310.NDX")).back(), "3;     510;     765");
}

using RawRecordingDeathTest = RawRecording;

TEST_F(RawRecordingDeathTest, FullDiskStopsWithError101AndKeepsWhatWasRecorded) {
  state.settings.RawRecording = true;
  RawHourStart(state.raw, state.day, state.settings.RawRecording, 10);
  TakeBlock(50, true);
  CloseRawFile(state.raw);
  std::filesystem::create_symlink("/dev/full", folder / "05010311.RAW");
  RawHourStart(state.raw, state.day, state.settings.RawRecording, 11);
  EXPECT_EXIT(RecordSample(state.raw, state.settings.RawRecording, 1), ::testing::ExitedWithCode(101),
              "Runtime error 101: Disk write error: 05010311.RAW");
  EXPECT_EQ(Size("05010310.RAW"), 255u);
}

TEST_F(RawRecordingDeathTest, MissingIndexFileAtAppendIsError2) {
  state.settings.RawRecording = true;
  RawHourStart(state.raw, state.day, state.settings.RawRecording, 10);
  std::filesystem::remove(folder / "05010310.NDX");
  state.hour.EchoCount = 1;
  EXPECT_EXIT(WriteEchoIndexLine(state.raw, state.settings.RawRecording, state.hour.EchoCount),
              ::testing::ExitedWithCode(2), "Runtime error 2: File not found: 05010310.NDX");
}

}  // namespace
}  // namespace quarne
