// The RAW echo index: while recording, a line per echo naming the block's samples in
// the hour's raw file.

#include "control/echo_outputs.h"
#include "files/raw_recording.h"

namespace quarne {

namespace {

class EchoIndexOutput final : public EchoOutput {
 public:
  void OnBlock(StationState& state, const BlockResult& result) override {
    if (result.HasEcho() && state.settings.RawRecording)
      WriteEchoIndexLine(state.raw, state.settings.RawRecording, state.hour.EchoCount);
  }
};

}  // namespace

std::unique_ptr<EchoOutput> MakeEchoIndexOutput() { return std::make_unique<EchoIndexOutput>(); }

}  // namespace quarne
