#pragma once
// Every text the station shows exists in French and in English; a screen shows the
// French one when Language is "FR" and the English one for any other value.

#include <string_view>

#include "station/run_settings.h"

namespace quarne {

struct Bilingual {
  std::string_view french;
  std::string_view english;
};

inline bool IsFrench(const RunSettings& settings) { return settings.Language == "FR"; }
inline bool LanguageChosen(const RunSettings& settings) {
  return settings.Language == "FR" || settings.Language == "GB";
}
inline std::string_view InLanguage(const RunSettings& settings, const Bilingual& text) {
  return IsFrench(settings) ? text.french : text.english;
}

}  // namespace quarne
