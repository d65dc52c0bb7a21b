// The WAV reader on any bytes, then the replay's first tenth of a second: whatever
// the header claims, the frames read stay inside what was loaded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "boxes/audio_box.h"
#include "boxes/wav_replay.h"

namespace {

// SDL's loader allocates each chunk's length as the header gives it before reading
// what is there; such inputs would only measure the allocator.
// It takes a file that starts at "WAVE", without its RIFF header, as well.
bool ClaimsAHugeChunk(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint64_t HugeBytes = 16u << 20;
  const bool without_riff = size >= 4 && std::string_view(reinterpret_cast<const char*>(data), 4) == "WAVE";
  for (std::size_t at = without_riff ? 4 : 12; at + 8 <= size;) {
    const std::uint64_t length = data[at + 4] | (data[at + 5] << 8) | (data[at + 6] << 16) |
                                 (std::uint64_t{data[at + 7]} << 24);
    if (length > HugeBytes) return true;
    at += 8 + length + (length & 1);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ClaimsAHugeChunk(data, size)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string reason;
  const bool loop = size > 0 && (data[size - 1] & 1) != 0;
  auto feed = quarne::OpenWavReplayFromBytes(bytes, loop, quarne::AudioBoxSettings{}.chain, reason);
  if (!feed) {
    if (reason.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  feed->Start();
  std::uint64_t next_check_us = 0, last_edge_us = 0;
  for (std::uint64_t now_us = 0; now_us <= 100'000; now_us += 997) feed->ConsumeEdgesUntil(now_us, next_check_us, last_edge_us);
  feed->Stop();
  return 0;
}
