// The sound-driven box's source, and the box fed from WAV files in virtual time.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boxes/audio_box.h"
#include "boxes/wav_replay.h"
#include "support/audio_fixtures.h"
#include "machine/backend.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::AddBurst;
using testing::PeakForSnr;
using testing::TempFolder;
using testing::ToneBurst;
using testing::WavBytes;
using testing::WhiteNoise;
using testing::WriteBytes;

// Tests the sound-driven box at three depths: the source text turned into settings, the whole box
// read through its modem status on a headless machine, and the edge feed on its own. Sound is
// synthesised, written as WAV bytes to a temporary folder and opened by path; one test also hands
// the same bytes over in memory. In the box tests a fresh machine comes first, then the box on
// port 1, then power through the modem control register. After that the reads themselves move the
// virtual clock, so a count of reads is also a span of time.
struct SourceCase {
  const char* source;
  bool from_wav;
  bool parses;
  // Compared with the WAV path when from_wav is set and with the device name otherwise; an empty
  // string means that no device was named.
  const char* device_or_file;
  // From here down the fields matter only in rows that parse, since the test returns before
  // looking at them in a refused row, which leaves them at zero.
  double band_low_hz, band_high_hz;
  std::uint32_t read_cost_us;
  bool loop;
};

class AudioBoxSettingsText : public ::testing::TestWithParam<SourceCase> {};

// The assertion works both ways: a refused text that parses stops the test just as a good text
// that fails does, so the settings are dereferenced only when they exist.
TEST_P(AudioBoxSettingsText, ParsesTheKeysItKnowsAndRefusesTheRest) {
  const SourceCase source = GetParam();
  std::string error;
  const std::optional<AudioBoxSettings> settings = ParseAudioBoxSettings(source.source, source.from_wav, error);
  ASSERT_EQ(settings.has_value(), source.parses) << source.source << ": " << error;
  if (!source.parses) {
    EXPECT_FALSE(error.empty());
    return;
  }
  EXPECT_EQ(source.from_wav ? settings->wav_path : settings->device_name, source.device_or_file);
  EXPECT_EQ(settings->chain.band.low_hz, source.band_low_hz);
  EXPECT_EQ(settings->chain.band.high_hz, source.band_high_hz);
  EXPECT_EQ(settings->read_cost_us, source.read_cost_us);
  EXPECT_EQ(settings->loop, source.loop);
}

// Commas both separate options and occur inside names. In "device=HDA Intel PCH, ALC892
// Analog,band=500-1500.5" the piece after the first comma has no key and stays in the name, while
// "device=USB,bnad=300-3000" is refused because a misspelt key still has the form of an option.
INSTANTIATE_TEST_SUITE_P(
    Sources, AudioBoxSettingsText,
    ::testing::Values(
        SourceCase{"", false, true, "", 300, 3000, 1, false},
        SourceCase{"device=USB Audio", false, true, "USB Audio", 300, 3000, 1, false},
        SourceCase{":band=400-2500", false, true, "", 400, 2500, 1, false},
        SourceCase{"device=HDA Intel PCH, ALC892 Analog,band=500-1500.5", false, true,
                 "HDA Intel PCH, ALC892 Analog", 500, 1500.5, 1, false},
        SourceCase{"read-us=4,rate=2500", false, true, "", 300, 3000, 4, false},
        SourceCase{"band=3000-300", false, false, "", 0, 0, 0, false},
        SourceCase{"band=300", false, false, "", 0, 0, 0, false},
        SourceCase{"band=300-30000", false, false, "", 0, 0, 0, false},
        SourceCase{"read-us=0", false, false, "", 0, 0, 0, false},
        SourceCase{"rate=-5", false, false, "", 0, 0, 0, false},
        SourceCase{"colour=red", false, false, "", 0, 0, 0, false},
        SourceCase{"device=USB,bnad=300-3000", false, false, "", 0, 0, 0, false},
        SourceCase{"loop", false, false, "", 0, 0, 0, false},
        SourceCase{"night.wav", true, true, "night.wav", 300, 3000, 1, false},
        SourceCase{"night.wav,loop", true, true, "night.wav", 300, 3000, 1, true},
        SourceCase{"a,b.wav,loop,read-us=2,band=700-1300", true, true, "a,b.wav", 700, 1300, 2, true},
        SourceCase{"night.wav,read-us=x", true, false, "", 0, 0, 0, false},
        // A bare trailing word other than loop is part of the file name; key=value is an option.
        SourceCase{"night,v2.wav", true, true, "night,v2.wav", 300, 3000, 1, false},
        SourceCase{"a=b,night.wav,loop", true, true, "a=b,night.wav", 300, 3000, 1, true},
        SourceCase{"night.wav,foo=1", true, false, "", 0, 0, 0, false},
        SourceCase{"night.wav,", true, false, "", 0, 0, 0, false},
        SourceCase{",loop", true, false, "", 0, 0, 0, false},
        SourceCase{"device=", false, false, "", 0, 0, 0, false},
        SourceCase{"device=USB,", false, false, "", 0, 0, 0, false},
        SourceCase{"", true, false, "", 0, 0, 0, false}));

// A headless machine whose port 1 holds the box of `source`.
SerialPortBackend& BoxOnFreshMachine(const std::string& source, bool from_wav) {
  testing::FreshHeadlessMachine();
  std::string error;
  std::unique_ptr<SerialPortBackend> box = MakeAudioBoxBackend(source, from_wav, error);
  EXPECT_NE(box, nullptr) << error;
  // Taken before the move below empties the pointer. The box itself stays where it is on the heap,
  // so the reference holds for as long as the machine keeps the box installed.
  SerialPortBackend& port = *box;
  InstallSerialBackend(1, std::move(box));
  return port;
}

// The rising edges of each `bin_us` over `duration_us` of reads.
std::vector<int> EdgesPerBin(SerialPortBackend& port, std::uint64_t duration_us, std::uint64_t bin_us) {
  // Whole bins only: 4,500,000 us in bins of 100,000 gives 45, and a remainder would get no bin,
  // hence the size check in the loop.
  std::vector<int> bins(duration_us / bin_us, 0);
  const std::uint64_t start_us = Backend().NowMicroseconds();
  // Nothing here advances the clock but the read, so even an unpowered box must charge time for
  // its reads or the loop would not end. An edge goes to the bin of the moment just before its
  // read.
  for (std::uint64_t elapsed_us = 0; elapsed_us < duration_us; elapsed_us = Backend().NowMicroseconds() - start_us)
    if (port.ReadModemStatus() == 0x11 && elapsed_us / bin_us < bins.size()) ++bins[elapsed_us / bin_us];
  return bins;
}

// Sums the bins from `from` up to but not including `to`, stopping at the end of the vector. With
// seven bins, Total(bins, 4) adds bins 4, 5 and 6.
int Total(const std::vector<int>& bins, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  int total = 0;
  for (std::size_t i = from; i < bins.size() && i < to; ++i) total += bins[i];
  return total;
}

std::vector<float> NoiseWithABurst(double seconds, double rate_hz) {
  constexpr double NoiseRms = 0.05;
  std::vector<float> sound = WhiteNoise(seconds, rate_hz, NoiseRms, 21);
  AddBurst(sound, rate_hz, ToneBurst{3.0, 1.0, PeakForSnr(15.0, NoiseRms, rate_hz)});
  return sound;
}

// In the modem status register 0x10 is the CTS level and 0x01 its change since the last read. A
// rising edge therefore reads 0x11 once, and the rest of the pulse reads 0x10.
TEST(AudioWavReplay, ReadsGiveOnlyThePulsesEdgesAndTheirHighLevel) {
  TempFolder folder;
  WriteBytes(folder / "noise.wav", WavBytes(NoiseWithABurst(2.0, 8000), 8000));
  SerialPortBackend& port = BoxOnFreshMachine((folder / "noise.wav").string(), true);
  // Sets DTR and RTS, which power the box; without this the reads would show no pulses.
  WriteModemControl(Com1Base, 3);
  std::array<int, 256> tally{};
  // At the default 1 us a read, a million reads cover about the first second of the file, well
  // before the burst's start at 3 s.
  for (int i = 0; i < 1'000'000; ++i) ++tally[port.ReadModemStatus()];
  // About 10 pulses per millisecond, each high for a tenth of its period.
  EXPECT_NEAR(tally[0x11], 10'000, 500);
  // Ten pulses a millisecond have a period of 100 us, and a tenth of that is 10 us high: one read
  // of 0x11, then nine of 0x10. The tolerance amounts to one read per pulse.
  EXPECT_NEAR(tally[0x10], 9 * tally[0x11], tally[0x11]);
  // The three values must account for every read, so a stray bit or a falling edge reported as a
  // change would show here.
  EXPECT_EQ(tally[0x11] + tally[0x10] + tally[0x00], 1'000'000);
}

TEST(AudioWavReplay, PowerSwitchesTheBoxAndEachPowerOnPlaysTheFileFromItsStart) {
  TempFolder folder;
  WriteBytes(folder / "burst.wav", WavBytes(NoiseWithABurst(5.0, 8000), 8000));
  SerialPortBackend& port = BoxOnFreshMachine((folder / "burst.wav").string(), true);
  EXPECT_EQ(Total(EdgesPerBin(port, 200'000, 10'000)), 0) << "never powered";

  WriteModemControl(Com1Base, 3);
  const std::vector<int> first = EdgesPerBin(port, 4'500'000, 100'000);
  WriteModemControl(Com1Base, 3);  // already on: the sound goes on
  EXPECT_GT(Total(EdgesPerBin(port, 100'000, 10'000)), 500);
  // Dropping both lines cuts the power. The reads of the next second still take time but must find
  // no edge.
  WriteModemControl(Com1Base, 0);
  EXPECT_EQ(Total(EdgesPerBin(port, 1'000'000, 10'000)), 0) << "switched off";
  WriteModemControl(Com1Base, 3);
  // Binned from the moment of power-on, as the first run was, so the two can be compared bin for
  // bin. Bin 31 covers 3.1 to 3.2 s, after the burst begins, and bin 25 covers 2.5 to 2.6 s,
  // before it.
  const std::vector<int> second = EdgesPerBin(port, 4'500'000, 100'000);
  // Some 4.6 s of the 5 s file had been played before the power went off, so a box that resumed
  // where it stopped could not give these counts again.
  EXPECT_EQ(first, second);
  // The burst at 3 s is heard at 3 s of box time.
  EXPECT_GT(second[31], 2 * second[25]);
}

TEST(AudioWavReplay, EightBitStereoAndSixteenBitMonoGiveTheSamePulses) {
  TempFolder folder;
  const std::vector<float> sound = NoiseWithABurst(5.0, 8000);
  WriteBytes(folder / "mono16.wav", WavBytes(sound, 8000, 16, 1));
  WriteBytes(folder / "stereo16.wav", WavBytes(sound, 8000, 16, 2));
  WriteBytes(folder / "mono8.wav", WavBytes(sound, 8000, 8, 1));
  std::vector<std::vector<int>> runs;
  for (const char* name : {"mono16.wav", "stereo16.wav", "mono8.wav"}) {
    // Each file gets its own machine and box, so no run inherits sound or pulses from the one
    // before.
    SerialPortBackend& port = BoxOnFreshMachine((folder / name).string(), true);
    WriteModemControl(Com1Base, 3);
    runs.push_back(EdgesPerBin(port, 5'000'000, 500'000));
  }
  EXPECT_EQ(runs[0], runs[1]) << "two equal channels mix to the same mono";
  // Eight bits round the samples more coarsely, which may move a few pulses. At about 10 pulses a
  // millisecond a bin holds some 5,000, and 3 percent allows 150.
  for (std::size_t bin = 0; bin < runs[0].size(); ++bin)
    EXPECT_NEAR(runs[2][bin], runs[0][bin], 0.03 * runs[0][bin]) << "8-bit, bin " << bin;
}

TEST(AudioWavReplay, AfterTheEndComesSilenceOrTheFileAgain) {
  TempFolder folder;
  WriteBytes(folder / "short.wav", WavBytes(WhiteNoise(3.0, 8000, 0.05, 4), 8000));
  for (const bool loop : {false, true}) {
    SerialPortBackend& port = BoxOnFreshMachine((folder / "short.wav").string() + (loop ? ",loop" : ""), true);
    WriteModemControl(Com1Base, 3);
    const std::vector<int> bins = EdgesPerBin(port, 7'000'000, 1'000'000);
    // Bin 2 is the last full second of the 3 s file, so the sound must keep its usual rate right
    // up to the end.
    EXPECT_NEAR(bins[2], 10'000, 300);
    if (loop) {
      // Bins 4 to 6 are three seconds at about 10,000 pulses each. Bin 3, the second straight
      // after the end, is left unjudged in both modes.
      EXPECT_NEAR(Total(bins, 4), 30'000, 900) << "looped";
    } else {
      EXPECT_EQ(Total(bins, 4), 0) << "silence after the end";
    }
  }
}

struct UnreadableCase {
  const char* name;
  std::string bytes;  // empty: no file at all
  // Only a part of the message is matched, so the wording around it can change freely.
  const char* reason_part;
};

class AudioWavUnreadable : public ::testing::TestWithParam<UnreadableCase> {};

// A file named on the command line that cannot be used is refused, as msr:'s is:
// the port would never count anything.
TEST_P(AudioWavUnreadable, IsAnErrorNamingTheFileAndTheReason) {
  const UnreadableCase unreadable = GetParam();
  TempFolder folder;
  const std::string path = (folder / "bad.wav").string();
  // With no bytes the path is left without a file, which is how the "missing" row comes about; a
  // file of zero length cannot be expressed in this table.
  if (!unreadable.bytes.empty()) WriteBytes(path, unreadable.bytes);
  testing::FreshHeadlessMachine();
  ::testing::internal::CaptureStderr();
  std::string error;
  std::unique_ptr<SerialPortBackend> port = MakeAudioBoxBackend(path, true, error);
  const std::string warning = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(port, nullptr);
  EXPECT_EQ(warning, "") << "the error is the caller's to print";
  // The message must fit on one line, without even a newline at its end.
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 0) << error;
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find(unreadable.reason_part), std::string::npos) << error;
}

// One second of silence in 32-bit samples with format tag 3, IEEE float: a well-formed WAV whose
// sample type is not accepted.
std::string FloatWav() { return WavBytes(std::vector<float>(8000, 0.0f), 8000, 32, 1, 3); }

// Every edge time the feed gives over `duration_us`, looked at each millisecond.
std::vector<std::uint64_t> FeedEdges(PulseEdgeFeed& feed, std::uint64_t duration_us) {
  std::vector<std::uint64_t> edges;
  feed.Start();
  // The feed writes to both; only the edge time is used here, because the loop asks at fixed steps
  // whatever next check the feed proposes.
  std::uint64_t next_check_us = 0, last_edge_us = 0;
  // One call adds at most one time however many pulses fell in its millisecond, so 5 s gives at
  // most 5,001 entries.
  for (std::uint64_t now_us = 0; now_us <= duration_us; now_us += 1000)
    if (feed.ConsumeEdgesUntil(now_us, next_check_us, last_edge_us)) edges.push_back(last_edge_us);
  return edges;
}

TEST(AudioWavReplay, TheBytesInMemoryReplayAsTheFileDoesAndAreRefusedAsItIs) {
  TempFolder folder;
  const std::string bytes = WavBytes(NoiseWithABurst(5.0, 8000), 8000);
  WriteBytes(folder / "burst.wav", bytes);
  const PulseChainSettings chain = AudioBoxSettings{}.chain;
  std::string reason;
  auto from_file = OpenWavReplay((folder / "burst.wav").string(), false, chain, reason);
  auto from_bytes = OpenWavReplayFromBytes(bytes, false, chain, reason);
  ASSERT_TRUE(from_file && from_bytes) << reason;
  const std::vector<std::uint64_t> edges = FeedEdges(*from_file, 5'000'000);
  EXPECT_GT(edges.size(), 1000u);
  EXPECT_EQ(FeedEdges(*from_bytes, 5'000'000), edges);

  // Nothing at all, plain text, an unsupported sample type, and a WAV cut off after 30 bytes,
  // before any samples.
  for (const std::string& refused : {std::string(), std::string("just some text\n"), FloatWav(), bytes.substr(0, 30)}) {
    // Emptied each time, so that a reason left by the previous refusal cannot pass for this one's.
    reason.clear();
    EXPECT_EQ(OpenWavReplayFromBytes(refused, false, chain, reason), nullptr) << refused.size() << " bytes";
    EXPECT_FALSE(reason.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Files, AudioWavUnreadable,
                         ::testing::Values(UnreadableCase{"missing", "", "No such file"},
                                           UnreadableCase{"not_a_wav", "just some text\n", "not a WAV file"},
                                           UnreadableCase{"float_samples", FloatWav(), "8- or 16-bit"}),
                         [](const ::testing::TestParamInfo<UnreadableCase>& param_info) {
                           // GoogleTest accepts only letters, digits and underscores in such
                           // names, which is why the rows are named like not_a_wav.
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace quarne
