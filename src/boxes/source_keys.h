#pragma once
// The options of a port source (`sim:`, `audio:`, `wav:`, `sdr:`, `iq:`): comma-separated
// pieces, each `key=value` with a key the kind knows and a value that is not empty, or a
// flag the kind knows alone. Every refusal names the piece and lists the kind's keys, so
// one line says what to write. Each kind's keys are listed here once: its parser accepts
// them, its refusals list them, and --help lists them through the table of port sources
// (boxes/serial_backends.h), which the manual page's test compares with the page.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "boxes/audio_envelope.h"

namespace quarne {

// A key and how its value is written, as the key list shows it ("band=LO-HI").
// An empty `value_form` is a flag: the bare word alone ("loop"). A required key is
// written before the others in the kind's form ("sdr:freq=HZ[,...]").
struct SourceKey {
  std::string_view name;
  std::string_view value_form;
  bool required = false;
};

inline constexpr SourceKey SimSourceKeys[] = {
    {"seed", "N"}, {"echoes", "R"}, {"signal", "normal|weak|none"}, {"read-us", "X"}, {"rate", "HZ"}};
inline constexpr SourceKey AudioSourceKeys[] = {{"device", "NAME"}, {"band", "LO-HI"}, {"read-us", "X"}, {"rate", "HZ"}};
inline constexpr SourceKey WavSourceKeys[] = {{"loop", ""}, {"band", "LO-HI"}, {"read-us", "X"}, {"rate", "HZ"}};
inline constexpr SourceKey SdrSourceKeys[] = {{"device", "ARGS"}, {"freq", "HZ", true}, {"rate", "HZ"},
                                              {"gain", "DB|auto"}, {"ppm", "X"},        {"beat", "HZ"},
                                              {"band", "LO-HI"},   {"read-us", "X"}};
inline constexpr SourceKey IqSourceKeys[] = {{"loop", ""},  {"rate", "HZ"},     {"freq", "HZ"},
                                             {"beat", "HZ"}, {"band", "LO-HI"}, {"read-us", "X"}};

struct SourceOption {
  std::string_view key;
  std::string_view value;
};

// "a,b,,c" as "a", "b", "", "c"; "" as one empty piece.
std::vector<std::string_view> SplitSourcePieces(std::string_view text);

// "(seed=N, echoes=R, loop)".
std::string SourceKeyList(std::span<const SourceKey> keys);

// How a kind is written: the kind, then after ':' what must follow (`lead`, such as
// FILE, and the required keys), then the other keys in brackets:
// "sim[:seed=N,...]", "wav:FILE[,loop,...]", "sdr:freq=HZ[,device=ARGS,...]", "msr:FILE".
std::string SourceForm(std::string_view kind, std::string_view lead, std::span<const SourceKey> keys);

// `piece` as key=value with a known key and a value, or a known flag alone; empty,
// with `error` set ("KIND: ... (keys)"), otherwise.
std::optional<SourceOption> ReadSourceOption(std::string_view kind, std::string_view piece,
                                             std::span<const SourceKey> keys, std::string& error);

// Takes one option read by the rules above; false, with the caller's error set, for a bad value.
using SourceOptionTaker = std::function<bool(const SourceOption&)>;

// The options of a live device, whose name may hold commas itself: once `device=` is
// read, each piece that `continues_device` accepts is the rest of the name, appended to
// `device` with its comma. False, with `error` set, at the first bad piece.
bool ReadDeviceOptions(std::string_view kind, std::string_view text, std::span<const SourceKey> keys,
                       const std::function<bool(std::string_view piece)>& continues_device, std::string& device,
                       const SourceOptionTaker& take, std::string& error);

// A file name, which may hold commas, then its options: from the end, the pieces that
// are a flag or hold '=' are options (an unknown key is refused, not taken into the
// name); the first other piece and all before it are the name, which the first piece
// always is. Empty, with `error` set when an option was bad, otherwise the name.
std::optional<std::string> ReadFileAndOptions(std::string_view kind, std::string_view text,
                                              std::span<const SourceKey> keys, const SourceOptionTaker& take,
                                              std::string& error);

// The values the kinds share; each false unless the whole text is one.
bool ReadWholeValue(std::string_view text, std::uint32_t& value);
// Plain decimal notation ("2.5").
bool ReadDecimalValue(std::string_view text, double& value);
// Decimal or scientific notation ("143.049e6"), finite.
bool ReadNumberValue(std::string_view text, double& value);
// "LO-HI" in Hz: LO above 0 and below HI, HI at most HighestBandEdgeHz.
constexpr double HighestBandEdgeHz = 24000.0;
bool ReadBandValue(std::string_view text, AudioBand& band);

}  // namespace quarne
