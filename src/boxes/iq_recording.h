#pragma once
// IQ recordings replayed as the radio's samples: SigMF (a .sigmf-meta and its
// .sigmf-data, named by either) or raw .cu8, .cs16 and .cf32 files. Streamed from
// the disk a piece at a time, since a night of IQ is many gigabytes.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "boxes/iq_samples.h"

namespace quarne {

struct IqRecordingInfo {
  std::string data_path;
  IqSampleFormat format = IqSampleFormat::Cu8;
  double sample_rate_hz = 0.0;
  double centre_hz = 0.0;
  std::uint64_t first_byte = 0;  // where the samples start in the data file
  // The data file, opened once when the recording was found; null before.
  std::shared_ptr<std::FILE> data_file;
};

// The largest SigMF metadata read: far more than any annotations of a night take.
constexpr std::size_t LargestSigmfMetaBytes = 4u << 20;
// The deepest nesting of arrays and objects taken in SigMF metadata (it uses three).
constexpr int DeepestSigmfNesting = 32;

// What SigMF metadata says: datatype, sample rate, and the first capture's centre
// frequency and start sample. Empty, with `reason` naming the missing or bad field,
// when it cannot be used; data_path is left empty.
std::optional<IqRecordingInfo> ParseSigmfMeta(std::string_view json, std::string& reason);

// `path` names a .sigmf-meta, a .sigmf-data or a raw file. For a raw file the
// sample rate and the centre frequency are the ones given (0: not given, an error);
// for SigMF the metadata's, and a given rate that differs is an error. Each file is
// opened once, and only when it is a regular file (never a FIFO, a folder or a
// device); the data file is kept open in data_file. Empty, with `reason` saying why,
// when the recording cannot be used.
std::optional<IqRecordingInfo> FindIqRecording(const std::string& path, double given_rate_hz,
                                               double given_centre_hz, std::string& reason);

class IqFileReader {
 public:
  // From info.data_file, or info.data_path opened when there is none. Empty, with
  // `reason`, when the data file cannot be opened or is not a regular file.
  static std::unique_ptr<IqFileReader> Open(const IqRecordingInfo& info, std::string& reason);
  ~IqFileReader();
  IqFileReader(const IqFileReader&) = delete;
  IqFileReader& operator=(const IqFileReader&) = delete;

  // Up to `count` samples, converted; fewer only at the end of the file (0 after it).
  // Allocates only when asked for more samples than ever before, so a caller that
  // always asks for the same count allocates on its first read only.
  std::size_t Read(IqSample* samples, std::size_t count);
  // From the first sample again.
  void Rewind();

 private:
  IqFileReader(std::shared_ptr<std::FILE> file, const IqRecordingInfo& info);
  std::shared_ptr<std::FILE> file_;
  IqRecordingInfo info_;
  // Raw bytes of one Read, reused; room for bytes_capacity_samples_ samples.
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t bytes_capacity_samples_ = 0;
};

}  // namespace quarne
