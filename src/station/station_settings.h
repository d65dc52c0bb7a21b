#pragma once
// The station's own texts that are settings rather than screen wording.

#include <string_view>

#include "station/bilingual_text.h"

namespace quarne {

// The software the network's upload file names.
constexpr std::string_view SoftwareName = "QUARNE 5.1";

}  // namespace quarne
