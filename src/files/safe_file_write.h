#pragma once
// Every file the station rewrites whole goes through here, so that a power cut or a
// crash in the middle of a write leaves the old file or the new one, never a part.

#include <string>
#include <string_view>

namespace quarne {

// `name` (in the current folder) holds `bytes` afterwards. They are written to a
// temporary file beside it, flushed to disk, renamed over the old file, and the
// folder is flushed. A failure stops the program with the run-time error that fits,
// naming `name`; the old file is then untouched and the temporary file removed.
void ReplaceFile(std::string_view name, std::string_view bytes);

// The temporary file ReplaceFile writes for `name`.
std::string TemporaryNameFor(std::string_view name);

}  // namespace quarne
