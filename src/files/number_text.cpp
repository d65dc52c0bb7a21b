#include "files/number_text.h"

#include <cmath>
#include <cstdio>

namespace quarne {

std::string DecimalText(long value) { return std::to_string(value); }

std::string WholeNumberRightAligned(double value, int width) {
  double whole = std::round(value);
  if (whole == 0.0) whole = 0.0;  // no "-0" for a small negative value
  const int length = std::snprintf(nullptr, 0, "%*.0f", width, whole);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%*.0f", width, whole);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace quarne
