// QNC.CFG as the station reads it at every run start. A number that does not
// convert is run-time error 106; whatever reads without one, written back and read
// again, gives the same settings.

#include <cmath>

#include "files/config_file.h"
#include "fuzz_support.h"

using namespace quarne;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunReader({InvalidNumericFormat}, [&] {
    StationState state;
    ShortText raw_line;
    ReadConfigFrom(fuzz::BytesOf(data, size), state, raw_line);
    state.RawRecording = RawLineMeansRecording(raw_line);
    fuzz::Check(std::isfinite(state.SamplingCount));

    StationState again;
    ShortText raw_again;
    ReadConfigFrom(ConfigFileBytes(state), again, raw_again);
    fuzz::Check(again.PortName == state.PortName);
    fuzz::Check(again.SamplingCount == std::round(state.SamplingCount));
    fuzz::Check(again.Threshold == state.Threshold);
    fuzz::Check(RawLineMeansRecording(raw_again) == state.RawRecording);
    fuzz::Check(again.BurstLine == state.BurstLine);
    fuzz::Check(again.ClockPollBlocks == state.ClockPollBlocks);
    fuzz::Check(again.Language == state.Language);
  });
  return 0;
}
