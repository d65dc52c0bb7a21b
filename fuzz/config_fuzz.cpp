// QNC.CFG as the station reads it at every run start. A number that does not
// convert is run-time error 106; whatever reads without one, written back and read
// again, gives the same settings.

#include <cmath>

#include "files/config_file.h"
#include "fuzz_support.h"
#include "control/station_state.h"

using namespace quarne;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunReader({InvalidNumericFormat}, [&] {
    StationState state;
    ShortText raw_line;
    ReadConfigFrom(fuzz::BytesOf(data, size), state.settings, raw_line);
    state.settings.RawRecording = RawLineMeansRecording(raw_line);
    fuzz::Check(std::isfinite(state.settings.SamplingCount));

    StationState again;
    ShortText raw_again;
    ReadConfigFrom(ConfigFileBytes(state.settings), again.settings, raw_again);
    fuzz::Check(again.settings.PortName == state.settings.PortName);
    fuzz::Check(again.settings.SamplingCount == std::round(state.settings.SamplingCount));
    fuzz::Check(again.settings.Threshold == state.settings.Threshold);
    fuzz::Check(RawLineMeansRecording(raw_again) == state.settings.RawRecording);
    fuzz::Check(again.settings.BurstLine == state.settings.BurstLine);
    fuzz::Check(again.settings.ClockPollBlocks == state.settings.ClockPollBlocks);
    fuzz::Check(again.settings.Language == state.settings.Language);
  });
  return 0;
}
