#pragma once
// The station's own texts that are settings rather than screen wording: where an
// observer finds help, and the credit line of the exit screen.

#include <string_view>

namespace quarne {

// Shown on the exit screen and, after "Support ", on the interface error screen.
constexpr std::string_view SupportWebAddress = "README.md in your QUARNE folder";
// The software the network's upload file names.
constexpr std::string_view SoftwareName = "QUARNE 5.1";
constexpr std::string_view CreditLine = "QUARNE radio meteor station - see README.md for help and credits";

}  // namespace quarne
