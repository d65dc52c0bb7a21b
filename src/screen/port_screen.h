#pragma once
// The port screen (which COM port the interface hangs on) and the interface error
// screen shown when the calibration finds no usable signal.

#include <cstdint>
#include <string_view>

#include "station/input_state.h"
#include "station/run_settings.h"

namespace quarne {

// 1..4 when `name` is exactly "COM1".."COM4", else 0.
int PortNumberOfName(std::string_view name);
inline bool IsPortName(std::string_view name) { return PortNumberOfName(name) != 0; }
// The I/O base of a port name, 0 for any other text.
std::uint16_t PortBaseOfName(std::string_view name);

// Waits, with PortName "*", for a port, Quit or Reset. Ends with a port name and
// KeyCode 33, or PortName " " and KeyCode 27 (Quit) or 19 (Reset, Language " ").
// Entered with KeyCode 27 or 45 it returns at once.
void SelectPort(RunSettings& settings, InputState& input);
// The chosen button pressed, PortBase set, Com raised, SamplingCount 0, KeyCode 33.
void ApplyPortChoice(RunSettings& settings, InputState& input);
// The likely causes of a failed calibration; the configuration file is emptied and
// PortName becomes "*". It does not wait.
void ShowInterfaceError(RunSettings& settings, InputState& input);

}  // namespace quarne
