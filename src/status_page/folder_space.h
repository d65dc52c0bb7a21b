#pragma once
// The disk space left where the station keeps its files.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quarne {

// The bytes an unprivileged writer can still use on the folder's file system; none
// when the folder cannot be asked.
std::optional<std::uint64_t> FreeBytesIn(const std::filesystem::path& folder);
// "512 B", "12.3 kB", "4.1 GB" (powers of 1000).
std::string ByteCountText(std::uint64_t bytes);

}  // namespace quarne
