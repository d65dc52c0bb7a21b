#pragma once
// The station's own texts that are settings rather than screen wording: where an
// observer finds help, and the credit line of the exit screen.

#include <string_view>

#include "station/bilingual_text.h"

namespace quarne {

// Help is the README, wherever the running program finds it: the exit screen writes
// this before its path; the interface error screen writes "Support " and the path.
constexpr Bilingual ReadmeLead{"Aide : ", "Help: "};
// The software the network's upload file names.
constexpr std::string_view SoftwareName = "QUARNE 5.1";
constexpr std::string_view CreditLine = "QUARNE radio meteor station - see README.md for help and credits";

}  // namespace quarne
