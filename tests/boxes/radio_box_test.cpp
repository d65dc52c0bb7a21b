/*
 * Parses option texts for a radio source with ParseRadioBoxSettings and checks the fields filled
 * in, then hands bad sources to MakeSerialBackend and checks how they are refused. The parser's
 * flag goes with the half of the settings the tests read: false for `sdr`, true for `iq`, whose
 * text begins with a file name. Reasons for a failure come back in the `error` string, which the
 * parsing tests print and the refusal test searches. The refusals are a table run by one
 * parameterised test, so another bad source needs only another row.
 */
#include "boxes/radio_box.h"

#include <gtest/gtest.h>

#include <string>

#include "boxes/serial_backends.h"
#include "support/test_support.h"

namespace quarne {
namespace {

TEST(RadioBoxSettings, SdrKeysTakeScientificFrequenciesGainModesAndDeviceArgumentsWithCommas) {
  std::string error;
  // The device value holds a comma and equals signs of its own: `serial=00000042` must stay in
  // `device_args`, while `freq=` must end that value and count as a key of the box.
  const auto settings = ParseRadioBoxSettings(
      "device=driver=rtlsdr,serial=00000042,freq=143.049e6,rate=2.4e6,gain=30.5,ppm=-1.5,read-us=3", false, error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->sdr.device_args, "driver=rtlsdr,serial=00000042");
  EXPECT_DOUBLE_EQ(settings->sdr.tuned_hz, 143049000.0);
  EXPECT_DOUBLE_EQ(settings->sdr.rate_hz, 2400000.0);
  EXPECT_EQ(settings->sdr.gain_mode, SdrGainMode::Fixed);
  EXPECT_DOUBLE_EQ(settings->sdr.gain_db, 30.5);
  EXPECT_DOUBLE_EQ(settings->sdr.ppm, -1.5);
  EXPECT_EQ(settings->read_cost_us, 3u);

  const auto plain = ParseRadioBoxSettings("freq=143049000", false, error);
  ASSERT_TRUE(plain) << error;
  EXPECT_EQ(plain->sdr.device_args, "");
  EXPECT_DOUBLE_EQ(plain->sdr.rate_hz, 0.0) << "the device's own rate near 250 kS/s";
  EXPECT_EQ(plain->sdr.gain_mode, SdrGainMode::MiddleOfRange) << "automatic gain stays off unless asked";
  EXPECT_EQ(ParseRadioBoxSettings(":freq=1e8,gain=auto", false, error)->sdr.gain_mode, SdrGainMode::Automatic);
}

TEST(RadioBoxSettings, TheBandHeardFollowsTheBeatNoteUnlessGiven) {
  std::string error;
  // With no band given, the edges lie 500 Hz either side of the beat note: 2000 gives 1500 to
  // 2500. For a beat of 400 that would put the low edge at -100, and 100 is expected instead. A
  // band given wins, whether it stands before or after `beat=`.
  struct Case {
    const char* text;
    double low_hz, high_hz;
  } cases[] = {
      {"freq=1e8", 500.0, 1500.0},
      {"freq=1e8,beat=2000", 1500.0, 2500.0},
      {"freq=1e8,beat=400", 100.0, 900.0},
      {"freq=1e8,beat=2000,band=800-1200", 800.0, 1200.0},
      {"freq=1e8,band=800-1200,beat=2000", 800.0, 1200.0},
  };
  for (const Case& c : cases) {
    const auto settings = ParseRadioBoxSettings(c.text, false, error);
    ASSERT_TRUE(settings) << c.text << ": " << error;
    EXPECT_DOUBLE_EQ(settings->sdr.chain.band.low_hz, c.low_hz) << c.text;
    EXPECT_DOUBLE_EQ(settings->sdr.chain.band.high_hz, c.high_hz) << c.text;
    EXPECT_DOUBLE_EQ(settings->sdr.chain.floor_rate_hz, DefaultAudioFloorRateHz) << c.text;
  }
}

TEST(RadioBoxSettings, IqRecordingNamesMayHoldCommasAndTheOptionsComeLast) {
  std::string error;
  // The first comma is part of the file name and the second ends it, since `loop` is an option;
  // `loop` stands alone while the others are key=value.
  const auto settings = ParseRadioBoxSettings("night,v2.sigmf-meta,loop,freq=143.0495e6,beat=1500", true, error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->iq.path, "night,v2.sigmf-meta");
  EXPECT_TRUE(settings->iq.loop);
  EXPECT_DOUBLE_EQ(settings->iq.freq_hz, 143049500.0);
  EXPECT_DOUBLE_EQ(settings->iq.chain.band.low_hz, 1000.0);

  const auto raw = ParseRadioBoxSettings("dawn.cu8,rate=250000,freq=143049000", true, error);
  ASSERT_TRUE(raw) << error;
  EXPECT_EQ(raw->iq.path, "dawn.cu8");
  EXPECT_FALSE(raw->iq.loop);
  EXPECT_DOUBLE_EQ(raw->iq.rate_hz, 250000.0);
}

struct RefusedRadioSource {
  const char* source;
  const char* named;  // a part the one-line error must hold
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; a failing case is then named by its source text.
void PrintTo(const RefusedRadioSource& c, std::ostream* out) { *out << '"' << c.source << '"'; }

class RefusedRadioSourceTest : public ::testing::TestWithParam<RefusedRadioSource> {};

TEST_P(RefusedRadioSourceTest, IsRefusedBeforeTheStationStartsWithOneLine) {
  testing::FreshHeadlessMachine();
  ::testing::internal::CaptureStderr();
  std::string error;
  EXPECT_EQ(MakeSerialBackend(1, GetParam().source, error), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "refused, not warned about";
  EXPECT_NE(error.find(GetParam().named), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// A row checks one part of the error, so `colour=red` stands twice: once for the unknown key, once
// for the keys offered instead. `gain` is a key of `sdr` but must be unknown to `iq`.
INSTANTIATE_TEST_SUITE_P(
    Sources, RefusedRadioSourceTest,
    ::testing::Values(RefusedRadioSource{"sdr", "freq= must say the frequency tuned"},
                      RefusedRadioSource{"sdr:device=driver=rtlsdr", "freq= must say"},
                      RefusedRadioSource{"sdr:freq=143.049MHz", "freq=143.049MHz is not a frequency"},
                      RefusedRadioSource{"sdr:freq=-5", "freq=-5"},
                      RefusedRadioSource{"sdr:freq=inf", "freq=inf"},
                      RefusedRadioSource{"sdr:freq=1e8,gain=loud", "gain=loud is not a gain"},
                      RefusedRadioSource{"sdr:freq=1e8,ppm=5000", "ppm=5000"},
                      RefusedRadioSource{"sdr:freq=1e8,beat=0", "beat=0"},
                      RefusedRadioSource{"sdr:freq=1e8,band=1500-500", "band=1500-500"},
                      RefusedRadioSource{"sdr:freq=1e8,colour=red", "unknown key \"colour\""},
                      RefusedRadioSource{"sdr:freq=1e8,colour=red", "device=ARGS"},
                      RefusedRadioSource{"sdr:freq=1e8,rate=", "rate= needs a value"},
                      RefusedRadioSource{"iq:", "a recording must follow"},
                      RefusedRadioSource{"iq:night.cu8,gain=30", "unknown key \"gain\""},
                      RefusedRadioSource{"iq:night.cu8,rate=fast", "rate=fast is not a sample rate"},
                      RefusedRadioSource{"iq:night.cu8,loop=yes", "loop takes no value"}));

}  // namespace
}  // namespace quarne
