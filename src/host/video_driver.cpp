/*
 * Decides from names alone whether a driver may serve the window. VideoDriverAcceptable refuses a
 * driver on the fixed list unless the request string names it, and both tests compare through
 * SameNameIgnoringCase.
 */
#include "host/video_driver.h"

#include <array>

namespace quarne {

namespace {

constexpr std::array<std::string_view, 3> DriversThatShowNothing = {"offscreen", "dummy", "evdev"};

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Folds only A to Z, so the result does not depend on the locale.
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string_view TrimmedSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

bool VideoDriverShowsNothing(std::string_view driver) {
  for (const std::string_view name : DriversThatShowNothing)
    if (SameNameIgnoringCase(driver, name)) return true;
  return false;
}

bool VideoDriverRequested(std::string_view driver, std::string_view requested) {
  while (!requested.empty()) {
    const std::size_t comma = requested.find(',');
    // For "x11, Dummy" the second round sees " Dummy", which is trimmed and matches dummy.
    if (SameNameIgnoringCase(TrimmedSpaces(requested.substr(0, comma)), driver)) return true;
    // Adding 1 to npos would wrap to 0 and remove nothing, so the last name has to end the loop
    // here.
    if (comma == std::string_view::npos) break;
    requested.remove_prefix(comma + 1);
  }
  return false;
}

bool VideoDriverAcceptable(std::string_view driver, std::string_view requested) {
  return !VideoDriverShowsNothing(driver) || VideoDriverRequested(driver, requested);
}

}  // namespace quarne
