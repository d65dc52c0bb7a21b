#pragma once
// Complex baseband samples as radios and their recordings carry them, turned into
// complex floats of full scale 1.

#include <complex>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quarne {

using IqSample = std::complex<float>;

enum class IqSampleFormat {
  Cu8,     // unsigned 8-bit I then Q, 127.5 is zero (RTL-SDR dongles)
  Cs16Le,  // signed 16-bit little-endian I then Q
  Cf32Le,  // 32-bit IEEE float little-endian I then Q
};

std::size_t IqSampleBytes(IqSampleFormat format);

// The format of a SigMF datatype ("cu8", "ci16_le" or its SoapySDR spelling "cs16_le",
// "cf32_le"); empty for any other.
std::optional<IqSampleFormat> IqFormatOfSigmfDatatype(std::string_view datatype);

// `count` samples of `format` from `bytes` (count * IqSampleBytes(format) of them).
void ConvertIqSamples(IqSampleFormat format, const unsigned char* bytes, std::size_t count, IqSample* samples);

}  // namespace quarne
