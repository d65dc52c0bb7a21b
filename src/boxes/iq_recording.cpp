// A night of IQ passes 2 GB: offsets of 64 bits on 32-bit systems too.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "boxes/iq_recording.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "boxes/iq_receiver.h"
#include "machine/input_file.h"

namespace quarne {

namespace {

using Json = nlohmann::json;

static_assert(sizeof(off_t) >= 8, "IQ recordings need 64-bit file offsets");

constexpr std::string_view MetaSuffix = ".sigmf-meta";
constexpr std::string_view DataSuffix = ".sigmf-data";
constexpr std::string_view SigmfBaseSuffix = ".sigmf";
constexpr const char* TakenDatatypes = "cu8, ci16_le, cs16_le, cf32_le";
constexpr const char* RecordingForms = "a .sigmf-meta or .sigmf-data, or a raw .cu8, .cs16 or .cf32 file";

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// A value as the metadata spells it, cut short: a reason is one line. Only the
// start of a long text is quoted, and an array or an object is only named.
std::string Quoted(const Json& value) {
  constexpr std::size_t Longest = 40;
  if (value.is_array()) return "(an array)";
  if (value.is_object()) return "(an object)";
  if (!value.is_string()) return value.dump(-1, ' ', true, Json::error_handler_t::replace);
  const std::string& text = value.get_ref<const std::string&>();
  if (text.size() <= Longest) return Json(text).dump(-1, ' ', true, Json::error_handler_t::replace);
  const std::string quoted = Json(text.substr(0, Longest)).dump(-1, ' ', true, Json::error_handler_t::replace);
  return quoted.substr(0, quoted.size() - 1) + "...\"";
}

// Thrown by the parser's callback at the first array or object nested too deep.
struct NestedTooDeep {};

// The library's message without its "[json.exception.parse_error.101] " in front,
// cut short: it quotes what it last read, which may be a whole unterminated text.
std::string WithoutExceptionName(std::string_view message) {
  constexpr std::size_t Longest = 160;
  const std::size_t end = message.find("] ");
  if (message.starts_with("[json.exception.") && end != std::string_view::npos) message.remove_prefix(end + 2);
  if (message.size() <= Longest) return std::string(message);
  return std::string(message.substr(0, Longest)) + "...";
}

std::string Hertz(double value_hz) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g Hz", value_hz);
  return text;
}

// The member `name` of `object`, or null when `object` is not an object or lacks it.
const Json* Member(const Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

std::optional<IqSampleFormat> DatatypeOf(const Json& global, std::string& reason) {
  const Json* datatype = Member(global, "core:datatype");
  if (datatype == nullptr) {
    reason = "its metadata has no core:datatype";
    return std::nullopt;
  }
  std::optional<IqSampleFormat> format;
  if (datatype->is_string()) format = IqFormatOfSigmfDatatype(datatype->get_ref<const std::string&>());
  if (!format) reason = "its metadata's core:datatype " + Quoted(*datatype) + " is none of those taken: " + TakenDatatypes;
  return format;
}

std::optional<double> SampleRateOf(const Json& global, std::string& reason) {
  const Json* rate = Member(global, "core:sample_rate");
  if (rate == nullptr) {
    reason = "its metadata has no core:sample_rate";
    return std::nullopt;
  }
  const double rate_hz = rate->is_number() ? rate->get<double>() : 0.0;
  if (!(rate_hz > 0.0) || !std::isfinite(rate_hz)) {
    reason = "its metadata's core:sample_rate " + Quoted(*rate) + " is not a positive number of hertz";
    return std::nullopt;
  }
  if (rate_hz > HighestIqSampleRateHz) {
    reason = "its metadata's core:sample_rate " + Quoted(*rate) + " is above the " + Hertz(HighestIqSampleRateHz) +
             " the receiver takes";
    return std::nullopt;
  }
  return rate_hz;
}

const Json* FirstCapture(const Json& meta, std::string& reason) {
  const Json* captures = Member(meta, "captures");
  if (captures == nullptr || !captures->is_array() || captures->empty() || !(*captures)[0].is_object()) {
    reason = "its metadata has no captures";
    return nullptr;
  }
  return &(*captures)[0];
}

std::optional<double> CentreOf(const Json& capture, std::string& reason) {
  const Json* frequency = Member(capture, "core:frequency");
  if (frequency == nullptr) {
    reason = "its metadata has no core:frequency in its first capture";
    return std::nullopt;
  }
  const double centre_hz = frequency->is_number() ? frequency->get<double>() : std::nan("");
  if (!std::isfinite(centre_hz)) {
    reason = "its metadata's core:frequency " + Quoted(*frequency) + " is not a number of hertz";
    return std::nullopt;
  }
  return centre_hz;
}

// Where the first sample starts, in bytes; core:sample_start counts samples.
std::optional<std::uint64_t> FirstByteOf(const Json& capture, IqSampleFormat format, std::string& reason) {
  const Json* start = Member(capture, "core:sample_start");
  if (start == nullptr) return 0;
  const std::uint64_t sample_bytes = IqSampleBytes(format);
  // Kept to what a file offset can hold.
  const std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) / sample_bytes;
  if (!start->is_number_unsigned() || start->get<std::uint64_t>() > largest) {
    reason = "its metadata's core:sample_start " + Quoted(*start) + " is not a whole number of samples";
    return std::nullopt;
  }
  return start->get<std::uint64_t>() * sample_bytes;
}

std::string CannotRead(const std::string& path, const std::string& problem) {
  return "cannot read " + path + " (" + problem + ")";
}

// Opens the data file, once, and checks that it holds a sample after the first byte.
bool OpenData(IqRecordingInfo& info, std::string& reason) {
  std::string problem;
  OwnedFile file = OpenRegularFile(info.data_path, problem);
  if (!file) {
    reason = CannotRead(info.data_path, problem);
    return false;
  }
  struct stat status {};
  if (::fstat(fileno(file.get()), &status) != 0) {
    reason = CannotRead(info.data_path, std::strerror(errno));
    return false;
  }
  const auto bytes = static_cast<std::uint64_t>(status.st_size);
  const std::uint64_t sample_bytes = IqSampleBytes(info.format);
  if (bytes < info.first_byte || (bytes - info.first_byte) / sample_bytes < 1) {
    reason = info.data_path + " holds no sample";
    if (info.first_byte > 0) reason += " after its first " + std::to_string(info.first_byte) + " bytes";
    return false;
  }
  info.data_file = std::move(file);
  return true;
}

bool SameRate(double a_hz, double b_hz) { return std::abs(a_hz - b_hz) <= 1e-9 * std::max(a_hz, b_hz); }

std::optional<IqRecordingInfo> FindSigmf(const std::string& base, double given_rate_hz, std::string& reason) {
  const std::string meta_path = base + std::string(MetaSuffix);
  std::string problem;
  const std::optional<std::string> meta =
      ReadRegularFile(meta_path, LargestSigmfMetaBytes, "SigMF metadata is read", problem);
  if (!meta) {
    reason = CannotRead(meta_path, problem);
    return std::nullopt;
  }
  std::optional<IqRecordingInfo> info = ParseSigmfMeta(*meta, reason);
  if (!info) return std::nullopt;
  if (given_rate_hz != 0.0 && !SameRate(given_rate_hz, info->sample_rate_hz)) {
    reason = "its metadata gives a sample rate of " + Hertz(info->sample_rate_hz) + ", not the rate= " +
             Hertz(given_rate_hz) + " given";
    return std::nullopt;
  }
  info->data_path = base + std::string(DataSuffix);
  return info;
}

std::optional<IqSampleFormat> RawFormatOfName(const std::string& path, std::string& extension) {
  const std::string lower = Lowercase(path);
  for (const auto& [name, format] : {std::pair{".cu8", IqSampleFormat::Cu8}, std::pair{".cs16", IqSampleFormat::Cs16Le},
                                     std::pair{".cf32", IqSampleFormat::Cf32Le}}) {
    if (EndsWith(lower, name)) {
      extension = name;
      return format;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<IqRecordingInfo> ParseSigmfMeta(std::string_view json, std::string& reason) {
  Json meta;
  try {
    meta = Json::parse(json, [](int depth, Json::parse_event_t event, Json&) {
      const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
      if (opens && depth >= DeepestSigmfNesting) throw NestedTooDeep{};
      return true;
    });
  } catch (const Json::exception& error) {
    reason = "its metadata is not JSON (" + WithoutExceptionName(error.what()) + ")";
    return std::nullopt;
  } catch (const NestedTooDeep&) {
    reason = "its metadata nests deeper than " + std::to_string(DeepestSigmfNesting) + " levels";
    return std::nullopt;
  }
  const Json* global = Member(meta, "global");
  if (global == nullptr || !global->is_object()) {
    reason = "its metadata has no global";
    return std::nullopt;
  }
  IqRecordingInfo info;
  const std::optional<IqSampleFormat> format = DatatypeOf(*global, reason);
  if (!format) return std::nullopt;
  info.format = *format;
  const std::optional<double> rate_hz = SampleRateOf(*global, reason);
  if (!rate_hz) return std::nullopt;
  info.sample_rate_hz = *rate_hz;
  const Json* capture = FirstCapture(meta, reason);
  if (capture == nullptr) return std::nullopt;
  const std::optional<double> centre_hz = CentreOf(*capture, reason);
  if (!centre_hz) return std::nullopt;
  info.centre_hz = *centre_hz;
  const std::optional<std::uint64_t> first_byte = FirstByteOf(*capture, info.format, reason);
  if (!first_byte) return std::nullopt;
  info.first_byte = *first_byte;
  return info;
}

std::optional<IqRecordingInfo> FindIqRecording(const std::string& path, double given_rate_hz, double given_centre_hz,
                                               std::string& reason) {
  std::optional<IqRecordingInfo> info;
  std::string extension;
  if (EndsWith(path, MetaSuffix) || EndsWith(path, DataSuffix)) {
    info = FindSigmf(path.substr(0, path.size() - MetaSuffix.size()), given_rate_hz, reason);
  } else if (EndsWith(path, SigmfBaseSuffix)) {
    info = FindSigmf(path.substr(0, path.size() - SigmfBaseSuffix.size()), given_rate_hz, reason);
  } else if (const std::optional<IqSampleFormat> format = RawFormatOfName(path, extension)) {
    // A file that is not there is named as such before what it would need.
    IqRecordingInfo raw{path, *format, given_rate_hz, given_centre_hz, 0, nullptr};
    if (!OpenData(raw, reason)) return std::nullopt;
    if (!(given_rate_hz > 0.0) || !std::isfinite(given_rate_hz) || given_centre_hz == 0.0 ||
        !std::isfinite(given_centre_hz)) {
      reason = "a raw " + extension + " recording needs rate= and freq=";
      return std::nullopt;
    }
    return raw;
  } else {
    reason = "an IQ recording is " + std::string(RecordingForms);
    return std::nullopt;
  }
  if (!info || !OpenData(*info, reason)) return std::nullopt;
  return info;
}

std::unique_ptr<IqFileReader> IqFileReader::Open(const IqRecordingInfo& info, std::string& reason) {
  std::shared_ptr<std::FILE> file = info.data_file;
  if (!file) {
    std::string problem;
    file = OpenRegularFile(info.data_path, problem);
    if (!file) {
      reason = CannotRead(info.data_path, problem);
      return nullptr;
    }
  }
  if (info.first_byte > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
      ::fseeko(file.get(), static_cast<off_t>(info.first_byte), SEEK_SET) != 0) {
    reason = "cannot reach byte " + std::to_string(info.first_byte) + " of " + info.data_path;
    return nullptr;
  }
  return std::unique_ptr<IqFileReader>(new IqFileReader(std::move(file), info));
}

IqFileReader::IqFileReader(std::shared_ptr<std::FILE> file, const IqRecordingInfo& info)
    : file_(std::move(file)), info_(info) {
  info_.data_file.reset();  // file_ holds it
}

IqFileReader::~IqFileReader() = default;

std::size_t IqFileReader::Read(IqSample* samples, std::size_t count) {
  const std::size_t sample_bytes = IqSampleBytes(info_.format);
  if (count > bytes_capacity_samples_) {
    bytes_ = std::make_unique<unsigned char[]>(count * sample_bytes);
    bytes_capacity_samples_ = count;
  }
  // Whole samples only: a partial one at the end of the file is left unread.
  const std::size_t got = std::fread(bytes_.get(), sample_bytes, count, file_.get());
  ConvertIqSamples(info_.format, bytes_.get(), got, samples);
  return got;
}

void IqFileReader::Rewind() {
  std::clearerr(file_.get());
  ::fseeko(file_.get(), static_cast<off_t>(info_.first_byte), SEEK_SET);
}

}  // namespace quarne
