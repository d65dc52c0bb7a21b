#pragma once
// Every text the station shows exists in French and in English; a screen shows the
// French one when Language is "FR" and the English one for any other value.

#include <string_view>

#include "station/station_state.h"

namespace quarne {

struct Bilingual {
  std::string_view french;
  std::string_view english;
};

inline bool IsFrench(const StationState& state) { return state.settings.Language == "FR"; }
inline bool LanguageChosen(const StationState& state) {
  return state.settings.Language == "FR" || state.settings.Language == "GB";
}
inline std::string_view InLanguage(const StationState& state, const Bilingual& text) {
  return IsFrench(state) ? text.french : text.english;
}

}  // namespace quarne
