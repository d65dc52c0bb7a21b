#pragma once
// The texts the sampling and trace drawing write.

#include "screen/bilingual_text.h"

namespace quarne {

// The first character is code page 437's left-pointing triangle, pointing at the line.
constexpr Bilingual ReferenceLegend{"◄ Niveau de Référence", "◄ Reference Level"};

}  // namespace quarne
