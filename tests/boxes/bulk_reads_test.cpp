// A box answering a sample's reads in one call gives, tally for tally, what as many
// single reads give: for each box that answers in bulk, over a run of samples with
// the pauses between them that the station makes.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boxes/audio_box.h"
#include "boxes/serial_msr_file.h"
#include "boxes/sim_box.h"
#include "machine/backend.h"
#include "machine/serial_port.h"
#include "machine/trace.h"
#include "support/audio_fixtures.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using Tally = std::array<std::uint16_t, 256>;
using BoxMaker = std::function<std::unique_ptr<SerialPortBackend>()>;

// Runs each box twice through the same schedule of samples and pauses, once with single reads and
// once with bulk tallies, and demands equal results. A maker builds a new box for each run,
// TakeSamples records the tallies, the final virtual time and the trace, and SameRuns reports the
// first difference. The two runs share no box, and each begins on a fresh machine, so a mismatch
// comes from the way of reading. Both ways must move the clock alike, or the later samples would
// fall at different moments.
struct SampleRun {
  std::vector<Tally> tallies;  // one a sample, counted afresh for each
  std::uint64_t end_us = 0;    // the virtual time after the last sample
  std::string trace;
};

// Powers a fresh box at 10:30 on a fresh machine, then takes `samples` samples of
// `reads` reads each, `gap_us` apart (the station's work between two samples), in
// the way `mode` says.
SampleRun TakeSamples(const BoxMaker& make_box, std::uint64_t reads, int samples, std::uint64_t gap_us,
                SampleReads mode) {
  testing::FreshHeadlessMachine();
  testing::TempFolder folder;
  // Opened before the box is made, so that whatever its construction traces is compared too.
  OpenTrace((folder / "trace").c_str());
  std::unique_ptr<SerialPortBackend> box = make_box();
  // The box is driven directly and not installed on a port, so power is given by the same call a
  // port would make.
  box->WriteModemControl(3);
  Backend().Delay(1000);
  SampleRun run;
  for (int sample = 0; sample < samples; ++sample) {
    // Counts are 16 bits wide and wrap: 70,000 reads of one value leave 70,000 - 65,536 = 4,464.
    // The bulk path has to wrap in the same way.
    Tally tally{};
    if (mode == SampleReads::InBulk) {
      box->TallyModemStatus(reads, tally.data());
    } else {
      for (std::uint64_t read = 0; read < reads; ++read) ++tally[box->ReadModemStatus()];
    }
    run.tallies.push_back(tally);
    // With a gap of 60 us the pauses run 60, 120, 180 and start over. As the long pause comes
    // every seventh sample, the whole pattern repeats only after 21, which puts sample starts at
    // varied points within a pulse.
    Backend().SpendMicroseconds(gap_us * (1 + sample % 3));  // not always the same pause
    if (sample % 7 == 6) Backend().Delay(400);                // now and then a long one
  }
  run.end_us = Backend().NowMicroseconds();
  // Closed before the file is read back, so that nothing is still waiting to be written, and
  // before the folder goes away on return.
  CloseTrace();
  run.trace = testing::ReadFile(folder / "trace");
  return run;
}

::testing::AssertionResult SameRuns(const SampleRun& one_by_one, const SampleRun& in_bulk) {
  // Checked first, because a box that charges the wrong time for a bulk call also shifts every
  // later sample, and the tallies would then show only the consequence.
  if (one_by_one.end_us != in_bulk.end_us)
    return ::testing::AssertionFailure() << "the time spent differs: " << one_by_one.end_us << " us one by one, "
                                         << in_bulk.end_us << " us in bulk";
  // Both runs take the same number of samples, so one index serves for both. The earliest
  // differing sample is named, as later ones may differ merely because of it.
  for (std::size_t s = 0; s < one_by_one.tallies.size(); ++s) {
    for (std::size_t value = 0; value < 256; ++value) {
      if (one_by_one.tallies[s][value] != in_bulk.tallies[s][value]) {
        char status[8];
        std::snprintf(status, sizeof status, "0x%02zX", value);
        return ::testing::AssertionFailure() << "sample " << s << ", status " << status << ": "
                                             << one_by_one.tallies[s][value] << " one by one, "
                                             << in_bulk.tallies[s][value] << " in bulk";
      }
    }
  }
  if (one_by_one.trace != in_bulk.trace) return ::testing::AssertionFailure() << "the traces differ";
  return ::testing::AssertionSuccess();
}

struct BulkCase {
  std::string name;
  // Called once for each way of reading, so it must give an equal box in its starting state every
  // time.
  BoxMaker make_box;
  std::uint64_t reads;
  int samples;
  std::uint64_t gap_us;
};

// GoogleTest finds this by argument-dependent lookup and shows the name in place of the raw bytes
// of the struct.
void PrintTo(const BulkCase& c, std::ostream* out) { *out << c.name; }

class BulkReads : public ::testing::TestWithParam<BulkCase> {};

TEST_P(BulkReads, GiveWhatSingleReadsGive) {
  const BulkCase& c = GetParam();
  const SampleRun one_by_one = TakeSamples(c.make_box, c.reads, c.samples, c.gap_us, SampleReads::OneByOne);
  const SampleRun in_bulk = TakeSamples(c.make_box, c.reads, c.samples, c.gap_us, SampleReads::InBulk);
  EXPECT_TRUE(SameRuns(one_by_one, in_bulk));
}

// The bytes are captured by value, since the maker is kept in the test table long after this call
// has returned.
BoxMaker Msr(std::string bytes) {
  return [bytes] { return std::make_unique<MsrFilePort>(bytes); };
}

BoxMaker Absent() {
  return [] { return std::make_unique<AbsentPortBackend>(); };
}

// A WAV file of noise with a few echoes, written once for the run of the tests.
const std::string& EchoWavPath() {
  // Static, so the folder outlasts every test that opens the file. The path is initialised after
  // it, on the first call, and later calls reuse the same file.
  static testing::TempFolder folder;
  static const std::string path = [] {
    constexpr double rate_hz = 8000;
    std::vector<float> sound = testing::WhiteNoise(20.0, rate_hz, 0.05, 3);
    for (const double start_s : {2.0, 6.5, 11.0, 15.2}) {
      testing::AddBurst(sound, rate_hz, {start_s, 1.5, testing::PeakForSnr(20.0, 0.05, rate_hz), 1000.0});
    }
    const std::string file = (folder / "echoes.wav").string();
    testing::WriteBytes(file, testing::WavBytes(sound, static_cast<std::uint32_t>(rate_hz)));
    return file;
  }();
  return path;
}

// The keys are appended straight to the path, so they must be empty or begin with a comma. The WAV
// file is written only when a maker runs, not while the table is being built.
BoxMaker Wav(std::string keys) {
  return [keys] {
    std::string error;
    auto box = MakeAudioBoxBackend(EchoWavPath() + keys, true, error);
    EXPECT_NE(box, nullptr) << error;
    return box;
  };
}

BoxMaker Sim(std::string keys) {
  return [keys] {
    std::string error;
    const auto settings = ParseSimBoxSettings(keys, error);
    // Records the failure without stopping, and the default settings below then stand in, so an
    // empty optional is not dereferenced.
    EXPECT_TRUE(settings) << error;
    return std::make_unique<SimBox>(settings.value_or(SimBoxSettings{}));
  };
}

// One block of n bytes whose first is `counted`: EveryNth(3, '\x11', '\x00') is 11 00 00. n must
// be at least 1, since the first byte is always written.
std::string EveryNth(int n, char counted, char other) {
  std::string bytes(static_cast<std::size_t>(n), other);
  bytes[0] = counted;
  return bytes;
}

// Read counts above 65,535 can make a tally wrap. WavLooped spends 60,000 x 50 us = 3 s on each
// sample, so ten samples run past the end of the 20 s file and into its repeat. WavTypical spends
// at least 300 x 12.7 ms = 3.81 s, enough to reach the echo at 2 s.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BulkReads,
    ::testing::Values(
        BulkCase{"AbsentOne", Absent(), 1, 3, 50}, BulkCase{"AbsentWraps", Absent(), 70000, 3, 50},
        BulkCase{"MsrOneByte", Msr("\x11"), 127, 5, 50},
        BulkCase{"MsrShortPattern", Msr("\x11\x10\x00\x01\x13"), 12700, 9, 50},
        BulkCase{"MsrTalliesWrap", Msr(EveryNth(3, '\x11', '\x00')), 200000, 4, 50},
        BulkCase{"MsrLongFile", Msr(EveryNth(10007, '\x11', '\x10') + EveryNth(99, '\x11', '\x00')), 60000, 12, 80},
        BulkCase{"MsrOneRead", Msr("\x11\x00"), 1, 5, 50},
        BulkCase{"WavTypical", Wav(""), 12700, 300, 60}, BulkCase{"WavFewReads", Wav(""), 127, 40, 60},
        BulkCase{"WavDearReads", Wav(",read-us=7"), 2000, 40, 60},
        BulkCase{"WavTalliesWrap", Wav(""), 70000, 10, 60},
        BulkCase{"WavLooped", Wav(",loop,band=700-1300,read-us=50"), 60000, 10, 500},
        BulkCase{"SimOneRead", Sim("seed=1"), 1, 2000, 60}, BulkCase{"SimFewReads", Sim("seed=2"), 127, 2000, 60},
        BulkCase{"SimCalibrated", Sim("seed=3,echoes=2000"), 12700, 3000, 60},
        BulkCase{"SimLongest", Sim("seed=4,echoes=2000"), 60000, 600, 60},
        BulkCase{"SimTalliesWrap", Sim("seed=5,echoes=2000"), 200000, 200, 60},
        BulkCase{"SimSaturating", Sim("seed=6,echoes=20000"), 12700, 3000, 60},
        BulkCase{"SimWeak", Sim("seed=7,signal=weak"), 60000, 300, 60},
        BulkCase{"SimNoBox", Sim("seed=8,signal=none"), 12700, 50, 60},
        BulkCase{"SimDearReads", Sim("seed=9,echoes=2000,read-us=7"), 1814, 3000, 60},
        BulkCase{"SimFastPulses", Sim("seed=10,echoes=500,rate=300000"), 12700, 500, 60},
        BulkCase{"SimSlowReads", Sim("seed=11,echoes=100,read-us=300000,rate=10"), 3, 200, 60}),
    [](const ::testing::TestParamInfo<BulkCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace quarne
