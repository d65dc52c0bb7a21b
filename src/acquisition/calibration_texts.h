#pragma once
// The texts of the calibration screen.

#include "screen/bilingual_text.h"

namespace quarne {

constexpr Bilingual CalibrationWaitText{"Patientez S.V.P", "Wait Please... "};
constexpr Bilingual SamplingAdjustmentLabel{"Réglage de l'échantillonnage (Max 60000) : ",
                                            "Sampling Adjustment           (Max 60000) : "};

}  // namespace quarne
