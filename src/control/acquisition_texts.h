#pragma once
// The texts the acquisition loop itself writes.

#include "screen/bilingual_text.h"

namespace quarne {

// In white inside the trace panel during the first block of every acquisition entry.
constexpr Bilingual AcquisitionInProgress{"Acquisition en cours...", "Acquisition in Progress..."};

}  // namespace quarne
