#pragma once
// Numbers as the station's files write them.

#include <string>

namespace quarne {

// Decimal, no leading spaces or zeros.
std::string DecimalText(long value);
// Rounded to a whole number (halves away from zero), no decimal point, right-aligned
// in `width` characters; a wider number widens the field.
std::string WholeNumberRightAligned(double value, int width);

}  // namespace quarne
