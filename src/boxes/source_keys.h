#pragma once
// The options of a port source (`sim:`, `audio:`, `wav:`): comma-separated pieces,
// each `key=value` with a key the kind knows and a value that is not empty. Every
// refusal names the piece and lists the kind's keys, so one line says what to write.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarne {

// A key and how its value is written, as the key list shows it ("band=LO-HI").
// An empty `value_form` is a flag: the bare word alone ("loop").
struct SourceKey {
  std::string_view name;
  std::string_view value_form;
};

struct SourceOption {
  std::string_view key;
  std::string_view value;
};

// "a,b,,c" as "a", "b", "", "c"; "" as one empty piece.
std::vector<std::string_view> SplitSourcePieces(std::string_view text);

// "(seed=N, echoes=R, loop)".
std::string SourceKeyList(std::span<const SourceKey> keys);

// `piece` as key=value with a known key and a value, or a known flag alone; empty,
// with `error` set ("KIND: ... (keys)"), otherwise.
std::optional<SourceOption> ReadSourceOption(std::string_view kind, std::string_view piece,
                                             std::span<const SourceKey> keys, std::string& error);

}  // namespace quarne
