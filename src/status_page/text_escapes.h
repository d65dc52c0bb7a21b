#pragma once
// Station texts made safe for the page's HTML and JSON.

#include <string>
#include <string_view>

namespace quarne {

// The text inside HTML elements and quoted attributes: & < > " ' escaped.
std::string HtmlText(std::string_view text);
// A JSON string with its quotes. Bytes from 0x80 up (code page 437 from the files)
// are written as the code point of the same number, so the result is always valid.
std::string JsonString(std::string_view text);

}  // namespace quarne
