#pragma once
// The main screen's texts, French and English side by side. A label drawn in two
// colours is split into its pieces; each piece is drawn at its own point.

#include <string_view>

#include "station/bilingual_text.h"

namespace quarne::main_screen_texts {

constexpr std::string_view Title = "QUARNE v 5.1";

constexpr Bilingual StatusLabel{"ETAT  :", "STATUS :"};
constexpr Bilingual ThresholdLabel{"Seuil", "Tresh."};

constexpr Bilingual FluxLabel{"Flux       : ", "Flux       : "};
constexpr Bilingual DispersionLabel{"Dispersion : ", "Scattering : "};
constexpr Bilingual EchoLabel{"Echo(s) détecté(s): ", "Detected Echoe(s) : "};

constexpr std::string_view RawLabel = "RAW";
constexpr std::string_view RawMark = "X";  // in the RAW box while recording

constexpr std::string_view HourUnit = "(h)";
constexpr std::string_view UpArrowGlyph = "▲";
constexpr std::string_view DownArrowGlyph = "▼";

// Button labels: the hotkey letter (red) and the rest (white).
constexpr std::string_view QuitHotkey = "Q";
constexpr std::string_view QuitRestRaised = " uit";  // drawn at the hotkey's point
constexpr std::string_view QuitRestPressed = "uit";  // drawn 10 pixels to the right
constexpr std::string_view StartHotkey = "S";
constexpr std::string_view StartRest = "tart";
constexpr std::string_view StopFirst = "S";
constexpr std::string_view StopHotkey = "t";
constexpr std::string_view StopRest = "op";
constexpr std::string_view ComHotkey = "C";
constexpr std::string_view ComRest = " om";
constexpr std::string_view ResetHotkey = "R";
constexpr std::string_view ResetRest = " eset";
constexpr std::string_view PortWord = "Com";
constexpr std::string_view PortDigits[4] = {"   1", "   2", "   3", "   4"};

// The status line and the trace panel while acquiring.
constexpr Bilingual AcquisitionInProgress{"Acquisition en cours...", "Acquisition in Progress..."};
// Followed by the name of the raw file.
constexpr Bilingual RecordingInProgress{"FICHIER en cours ► ", "FILE in Progress ► "};
constexpr Bilingual RecordingOff{"Acquisition sans Enregistrement dans un fichier RAW",
                                 "Acquisition without recording in RAW file          "};
// In light red in the readout panel, and in white inside the cleared trace panel.
constexpr Bilingual SignalLostReadout{"Perte du signal !", "Input signal lost !"};
constexpr Bilingual SignalLostTrace{"PERTE DU SIGNAL !", "Input signal lost ! "};

// The calibration. The legend's first character is code page 437's left-pointing
// triangle, pointing at the reference line.
constexpr Bilingual CalibrationWaitText{"Patientez S.V.P", "Wait Please... "};
constexpr Bilingual SamplingAdjustmentLabel{"Réglage de l'échantillonnage (Max 60000) : ",
                                            "Sampling Adjustment           (Max 60000) : "};
// After a recalibration made during a loud echo, once the echo is gone.
constexpr Bilingual RecalibratingAgain{"Signal retombé après un écho fort : nouveau réglage",
                                       "Signal fell back after a strong echo: adjusting again"};
// After a calibration at a run's start whose search strong echoes misled; short
// enough to stay clear of the count the search shows beside it.
constexpr Bilingual CalibratingAgain{"Réglage faussé par des échos : on reprend",
                                     "Misled by strong echoes: adjusting again"};
constexpr Bilingual ReferenceLegend{"◄ Niveau de Référence", "◄ Reference Level"};

}  // namespace quarne::main_screen_texts
