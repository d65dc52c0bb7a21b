#include "boxes/iq_samples.h"

#include <cstdint>
#include <cstring>

namespace quarne {

std::size_t IqSampleBytes(IqSampleFormat format) {
  switch (format) {
    case IqSampleFormat::Cu8: return 2;
    case IqSampleFormat::Cs16Le: return 4;
    case IqSampleFormat::Cf32Le: return 8;
  }
  return 8;
}

std::optional<IqSampleFormat> IqFormatOfSigmfDatatype(std::string_view datatype) {
  if (datatype == "cu8") return IqSampleFormat::Cu8;
  if (datatype == "ci16_le" || datatype == "cs16_le") return IqSampleFormat::Cs16Le;
  if (datatype == "cf32_le") return IqSampleFormat::Cf32Le;
  return std::nullopt;
}

namespace {

// The 256 values of an unsigned 8-bit sample, 127.5 being zero.
struct Cu8Values {
  float value[256];
  constexpr Cu8Values() : value() {
    for (int byte = 0; byte < 256; ++byte) value[byte] = (static_cast<float>(byte) - 127.5f) / 127.5f;
  }
};
constexpr Cu8Values Cu8{};

float Int16At(const unsigned char* bytes) {
  const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
  return static_cast<float>(value) / 32768.0f;
}

float Float32At(const unsigned char* bytes) {
  const std::uint32_t bits = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                             (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

void ConvertIqSamples(IqSampleFormat format, const unsigned char* bytes, std::size_t count, IqSample* samples) {
  switch (format) {
    case IqSampleFormat::Cu8:
      for (std::size_t i = 0; i < count; ++i)
        samples[i] = {Cu8.value[bytes[2 * i]], Cu8.value[bytes[2 * i + 1]]};
      return;
    case IqSampleFormat::Cs16Le:
      for (std::size_t i = 0; i < count; ++i) samples[i] = {Int16At(bytes + 4 * i), Int16At(bytes + 4 * i + 2)};
      return;
    case IqSampleFormat::Cf32Le:
      for (std::size_t i = 0; i < count; ++i) samples[i] = {Float32At(bytes + 8 * i), Float32At(bytes + 8 * i + 4)};
      return;
  }
}

}  // namespace quarne
