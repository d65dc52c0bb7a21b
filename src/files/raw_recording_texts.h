#pragma once
// The recording indicator's status line texts, French and English side by side.

#include "screen/bilingual_text.h"

namespace quarne::raw_recording_texts {

// Followed by the name of the raw file.
constexpr Bilingual RecordingInProgress{"FICHIER en cours ► ", "FILE in Progress ► "};
constexpr Bilingual RecordingOff{"Acquisition sans Enregistrement dans un fichier RAW",
                                 "Acquisition without recording in RAW file          "};

}  // namespace quarne::raw_recording_texts
