#pragma once
// The event trace (--trace FILE): one line per platform event, "T event", T the
// seconds since the program started.

#include <string_view>

namespace quarne {

void OpenTrace(const char* path);  // run-time error when it cannot be created
void CloseTrace();
bool TraceOpen();
// Writes "T text"; the line is written at once, so it survives any stop.
void TraceEvent(std::string_view text);

}  // namespace quarne
