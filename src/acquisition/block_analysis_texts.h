#pragma once
// The texts of the block analysis: the signal-lost warning.

#include "screen/bilingual_text.h"

namespace quarne {

// In light red in the readout panel.
constexpr Bilingual SignalLostReadout{"Perte du signal !", "Input signal lost !"};
// In white inside the cleared trace panel.
constexpr Bilingual SignalLostTrace{"PERTE DU SIGNAL !", "Input signal lost ! "};

}  // namespace quarne
