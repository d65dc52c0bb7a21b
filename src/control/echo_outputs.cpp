#include "control/echo_outputs.h"

#include <utility>
#include <vector>

namespace quarne {

namespace {

std::vector<std::unique_ptr<EchoOutput>> StandardOutputs() {
  std::vector<std::unique_ptr<EchoOutput>> outputs;
  outputs.push_back(MakeEchoLogOutput());
  outputs.push_back(MakeHourCountOutput());
  outputs.push_back(MakeEchoIndexOutput());
  outputs.push_back(MakeScreenOutput());
  outputs.push_back(MakeServiceLogOutput());
  outputs.push_back(MakeSnapshotOutput());
  return outputs;
}

std::vector<std::unique_ptr<EchoOutput>>& Outputs() {
  static std::vector<std::unique_ptr<EchoOutput>> outputs = StandardOutputs();
  return outputs;
}

}  // namespace

void AddEchoOutput(std::unique_ptr<EchoOutput> output) { Outputs().push_back(std::move(output)); }

void RemoveEchoOutput(const EchoOutput* output) {
  std::erase_if(Outputs(), [output](const std::unique_ptr<EchoOutput>& listed) { return listed.get() == output; });
}

void HandBlockToOutputs(StationState& state, const BlockResult& result) {
  for (const auto& output : Outputs()) output->OnBlock(state, result);
}

void HandBlockEndToOutputs(const StationState& state) {
  for (const auto& output : Outputs()) output->OnBlockEnd(state);
}

void HandHourWrittenToOutputs(StationState& state, HourWritten written) {
  for (const auto& output : Outputs()) output->OnHourWritten(state, written);
}

}  // namespace quarne
