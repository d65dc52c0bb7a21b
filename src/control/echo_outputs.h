#pragma once
// Where the echo rule's findings go. The loop hands every block's result, every block
// end and every hour written to a list of outputs, each on its own: the hour's count,
// the echo log, the RAW echo index, the screen, the service log, the status page's
// snapshot. A new output joins the list; the loop stays as it is. Loop thread only;
// an output never allocates per block of its own accord.

#include <memory>

#include "station/block_result.h"
#include "control/station_state.h"

namespace quarne {

struct HourWritten {
  // The change of hour: the hour is over and the next starts right after. Otherwise
  // the count so far was written (Com, a recalibration that failed) and the hour goes on.
  bool hour_ended = false;
};

class EchoOutput {
 public:
  virtual ~EchoOutput() = default;
  // The block just analysed, its figures already in `state`; in the list's order, so
  // that the hour's count has grown before the outputs after it read it.
  virtual void OnBlock(StationState& state, const BlockResult& result) = 0;
  // The block end done (clock read, any change of hour) and acquisition going on.
  virtual void OnBlockEnd(const StationState&) {}
  // The hour's count so far to be written.
  virtual void OnHourWritten(StationState&, HourWritten) {}
};

// The list starts with the outputs every station has, in this order: the echo log
// (its hour written before the day file), the hour's count, the echo index, the
// screen, the service log, the snapshot. `output` comes after those already there.
void AddEchoOutput(std::unique_ptr<EchoOutput> output);
// `output` taken off the list and destroyed.
void RemoveEchoOutput(const EchoOutput* output);

void HandBlockToOutputs(StationState& state, const BlockResult& result);
void HandBlockEndToOutputs(const StationState& state);
void HandHourWrittenToOutputs(StationState& state, HourWritten written);

// The standard outputs, each made by its own module.
std::unique_ptr<EchoOutput> MakeHourCountOutput();   // control/hour_count_output.cpp
std::unique_ptr<EchoOutput> MakeEchoLogOutput();     // control/echo_logging.cpp
std::unique_ptr<EchoOutput> MakeEchoIndexOutput();   // control/echo_index_output.cpp
std::unique_ptr<EchoOutput> MakeScreenOutput();      // control/screen_output.cpp
std::unique_ptr<EchoOutput> MakeServiceLogOutput();  // control/unattended.cpp
std::unique_ptr<EchoOutput> MakeSnapshotOutput();    // control/snapshot_publication.cpp

}  // namespace quarne
