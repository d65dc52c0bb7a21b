#pragma once
// Which rule decides the echoes: the block rule (a block of samples whose dispersion
// is above the threshold holds an echo) or the event rule (each run of samples that
// stands out of the noise is one echo, however many blocks it spans).

#include <optional>
#include <string_view>

namespace quarne {

enum class CountingRule : unsigned char { Blocks, Events };

// "blocks" or "events", exactly.
inline std::optional<CountingRule> CountingRuleNamed(std::string_view name) {
  if (name == "blocks") return CountingRule::Blocks;
  if (name == "events") return CountingRule::Events;
  return std::nullopt;
}

}  // namespace quarne
