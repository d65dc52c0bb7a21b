#pragma once
// What every HTML page of the status page starts and ends with: its head, its style
// (made for a phone's width first) and its footer.

#include <string>
#include <string_view>

namespace quarne {

// `refresh_s` 0: the page does not reload itself.
std::string PageStart(std::string_view title, int refresh_s);
std::string PageEnd(std::string_view footer);
// "07".
std::string TwoDigits(int value);

}  // namespace quarne
