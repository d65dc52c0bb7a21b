#include "boxes/source_keys.h"

#include <algorithm>

namespace quarne {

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
    list += key.name;
    if (!key.value_form.empty()) list += "=" + std::string(key.value_form);
  }
  return list + ")";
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

}  // namespace quarne
