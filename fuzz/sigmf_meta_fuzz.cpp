// The SigMF metadata reader on any text (up to lengths that reach its nesting limit):
// a refusal says why, in one short line about the metadata; what it accepts is usable
// (a positive finite rate the receiver takes, a finite centre, a start on a whole
// sample), a receiver is built for its rate wherever the band fits, and written back
// as metadata it reads the same again.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include <sys/types.h>

#include "boxes/iq_receiver.h"
#include "boxes/iq_recording.h"
#include "boxes/radio_box.h"
#include "fuzz_support.h"

namespace {

using quarne::fuzz::Check;

const char* DatatypeName(quarne::IqSampleFormat format) {
  switch (format) {
    case quarne::IqSampleFormat::Cu8: return "cu8";
    case quarne::IqSampleFormat::Cs16Le: return "ci16_le";
    case quarne::IqSampleFormat::Cf32Le: return "cf32_le";
  }
  return "";
}

std::string WrittenBack(const quarne::IqRecordingInfo& info) {
  const nlohmann::json meta = {
      {"global", {{"core:datatype", DatatypeName(info.format)}, {"core:sample_rate", info.sample_rate_hz}}},
      {"captures",
       {{{"core:frequency", info.centre_hz}, {"core:sample_start", info.first_byte / quarne::IqSampleBytes(info.format)}}}},
  };
  return meta.dump();
}

}  // namespace

// What liquid-dsp keeps of each half-band filter it designs (as in
// scripts/leak-suppressions.txt), here too when the target runs on its own.
extern "C" const char* __lsan_default_suppressions() { return "leak:qs1dsearch_create\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  const std::optional<quarne::IqRecordingInfo> info = quarne::ParseSigmfMeta(quarne::fuzz::BytesOf(data, size), reason);
  if (!info) {
    // The library's own message quotes a little of the text at most.
    Check(reason.starts_with("its metadata") && reason.find('\n') == std::string::npos && reason.size() < 400);
    return 0;
  }
  Check(reason.empty() && info->data_path.empty());
  Check(info->sample_rate_hz > 0.0 && info->sample_rate_hz <= quarne::HighestIqSampleRateHz &&
        std::isfinite(info->centre_hz));

  // Tuned at the centre with the default beat note's band: what fits is built.
  const quarne::IqReceiverSettings receiver{info->sample_rate_hz, 0.0, quarne::BeatBand(quarne::DefaultBeatHz)};
  if (quarne::IqReceiverSettingsFit(receiver, reason)) {
    Check(quarne::IqReceiver::Create(receiver, reason) != nullptr);
  }
  reason.clear();
  Check(info->first_byte % quarne::IqSampleBytes(info->format) == 0);
  Check(info->first_byte <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()));

  const std::optional<quarne::IqRecordingInfo> again = quarne::ParseSigmfMeta(WrittenBack(*info), reason);
  Check(again && again->format == info->format && again->sample_rate_hz == info->sample_rate_hz &&
        again->centre_hz == info->centre_hz && again->first_byte == info->first_byte);
  return 0;
}
