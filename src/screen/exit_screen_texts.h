#pragma once
// The texts of the exit screen, French and English side by side where they differ.

#include <string_view>

#include "station/bilingual_text.h"

namespace quarne {

constexpr std::string_view FarewellLine = "BY from QUARNE V 5.1 DOS !";
// Help is the README, wherever the running program finds it: written before its path.
constexpr Bilingual ReadmeLead{"Aide : ", "Help: "};
constexpr std::string_view CreditLine = "QUARNE radio meteor station - see README.md for help and credits";

}  // namespace quarne
