#include "boxes/source_keys.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quarne {

namespace {

std::string KeyForm(const SourceKey& key) {
  return std::string(key.name) + (key.value_form.empty() ? "" : "=" + std::string(key.value_form));
}

}  // namespace

std::vector<std::string_view> SplitSourcePieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  while (true) {
    const std::size_t comma = text.find(',');
    pieces.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return pieces;
    text.remove_prefix(comma + 1);
  }
}

std::string SourceKeyList(std::span<const SourceKey> keys) {
  std::string list = "(";
  for (const SourceKey& key : keys) {
    if (list.size() > 1) list += ", ";
    list += KeyForm(key);
  }
  return list + ")";
}

std::string SourceForm(std::string_view kind, std::string_view lead, std::span<const SourceKey> keys) {
  std::string first(lead), others;
  for (const SourceKey& key : keys) {
    std::string& part = key.required ? first : others;
    part += (part.empty() ? "" : ",") + KeyForm(key);
  }
  std::string form(kind);
  if (!first.empty()) form += ":" + first;
  if (!others.empty()) form += "[" + std::string(first.empty() ? ":" : ",") + others + "]";
  return form;
}

std::optional<SourceOption> ReadSourceOption(std::string_view kind, std::string_view piece,
                                             std::span<const SourceKey> keys, std::string& error) {
  const std::string prefix = std::string(kind) + ": ";
  const std::size_t equals = piece.find('=');
  const std::string_view name = piece.substr(0, equals);
  const auto key = std::find_if(keys.begin(), keys.end(), [&](const SourceKey& k) { return k.name == name; });
  const bool is_flag = key != keys.end() && key->value_form.empty();
  if (equals == std::string_view::npos && !is_flag) {
    error = prefix + "\"" + std::string(piece) + "\" is not key=value";
  } else if (key == keys.end()) {
    error = prefix + "unknown key \"" + std::string(name) + "\"";
  } else if (is_flag && equals != std::string_view::npos) {
    error = prefix + std::string(piece) + ": " + std::string(name) + " takes no value";
  } else if (!is_flag && equals + 1 == piece.size()) {
    error = prefix + std::string(piece) + " needs a value";
  } else {
    return SourceOption{name, is_flag ? std::string_view{} : piece.substr(equals + 1)};
  }
  error += " " + SourceKeyList(keys);
  return std::nullopt;
}

bool ReadDeviceOptions(std::string_view kind, std::string_view text, std::span<const SourceKey> keys,
                       const std::function<bool(std::string_view piece)>& continues_device, std::string& device,
                       const SourceOptionTaker& take, std::string& error) {
  if (text.empty()) return true;
  bool after_device = false;
  for (const std::string_view piece : SplitSourcePieces(text)) {
    if (after_device && !piece.empty() && continues_device(piece)) {
      device += "," + std::string(piece);
      continue;
    }
    const std::optional<SourceOption> option = ReadSourceOption(kind, piece, keys, error);
    if (!option || !take(*option)) return false;
    after_device = option->key == "device";
  }
  return true;
}

std::optional<std::string> ReadFileAndOptions(std::string_view kind, std::string_view text,
                                              std::span<const SourceKey> keys, const SourceOptionTaker& take,
                                              std::string& error) {
  const auto is_flag = [&](std::string_view piece) {
    return std::any_of(keys.begin(), keys.end(), [&](const SourceKey& k) { return k.name == piece && k.value_form.empty(); });
  };
  std::vector<std::string_view> pieces = SplitSourcePieces(text);
  while (pieces.size() > 1) {
    const std::string_view piece = pieces.back();
    if (!piece.empty() && !is_flag(piece) && piece.find('=') == std::string_view::npos) break;
    const std::optional<SourceOption> option = ReadSourceOption(kind, piece, keys, error);
    if (!option || !take(*option)) return std::nullopt;
    pieces.pop_back();
  }
  std::string name;
  for (std::size_t i = 0; i < pieces.size(); ++i) name += (i == 0 ? "" : ",") + std::string(pieces[i]);
  return name;
}

bool ReadWholeValue(std::string_view text, std::uint32_t& value) {
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  return problem == std::errc{} && end == text.data() + text.size() && !text.empty();
}

namespace {

bool ReadFloating(std::string_view text, double& value, std::chars_format format) {
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value, format);
  return problem == std::errc{} && end == text.data() + text.size() && !text.empty() && std::isfinite(value);
}

}  // namespace

bool ReadDecimalValue(std::string_view text, double& value) {
  return ReadFloating(text, value, std::chars_format::fixed);
}

bool ReadNumberValue(std::string_view text, double& value) {
  return ReadFloating(text, value, std::chars_format::general);
}

bool ReadBandValue(std::string_view text, AudioBand& band) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  double low_hz = 0.0, high_hz = 0.0;
  if (!ReadDecimalValue(text.substr(0, dash), low_hz) || !ReadDecimalValue(text.substr(dash + 1), high_hz))
    return false;
  if (!(low_hz > 0.0 && low_hz < high_hz && high_hz <= HighestBandEdgeHz)) return false;
  band = AudioBand{low_hz, high_hz};
  return true;
}

}  // namespace quarne
