#include "status_page/page_frame.h"

#include <cstdio>

#include "status_page/text_escapes.h"

namespace quarne {

namespace {

// The chart's texts are in its own units, which a phone's width shrinks to about 0.7:
// its hour labels, every other one there, are 17 of them, 12 px.
constexpr std::string_view Style = R"css(
body{margin:0 auto;max-width:44rem;padding:0.5rem;background:#00003c;color:#eee;font:16px/1.4 sans-serif}
h1{font-size:1.3rem;margin:0.3rem 0}h2{font-size:1.05rem;margin:1rem 0 0.3rem;color:#7ef}
section{background:#0a0a5a;border:1px solid #fff;padding:0.4rem 0.6rem;margin:0.6rem 0}
.big{font-size:3rem;font-weight:bold;margin:0;color:#5f5}.warning{color:#f55;font-weight:bold}
.lost{color:#f55;font-weight:bold}.ok{color:#5f5;font-weight:bold}
dl{display:grid;grid-template-columns:max-content 1fr;gap:0.15rem 0.8rem;margin:0}dt{color:#aaa}dd{margin:0}
img{width:100%;height:auto;image-rendering:pixelated;display:block}
svg{width:100%;height:auto}svg .bar{fill:#5f5}svg .bar.now{fill:#ff5}svg .axis{stroke:#fff}
svg text{font:14px sans-serif;fill:#eee;text-anchor:middle}svg .count{font-size:11px}svg .none{fill:#888}
svg .hour.now{fill:#ff5}svg .cell-none{fill:#333}svg .label{font-size:12px}
ol.hours{display:flex;flex-wrap:wrap;list-style:none;padding:0;margin:0.3rem 0;gap:0.2rem}
ol.hours li{min-width:4.2rem;font-size:0.9rem}ol.hours li.now{color:#ff5}
table{border-collapse:collapse;font-size:0.9rem;max-width:100%}td,th{padding:0.1rem 0.4rem;text-align:right}
th{color:#aaa;font-weight:normal}
ul.days{columns:9rem;padding-left:1.2rem;margin:0.3rem 0}
a{color:#7ef}footer{font-size:0.85rem;color:#aaa}
@media (max-width:560px){svg .count,svg .hour.odd{display:none}svg .hour{font-size:17px}}
)css";

}  // namespace

std::string PageStart(std::string_view title, int refresh_s) {
  const std::string refresh =
      refresh_s > 0 ? "<meta http-equiv=\"refresh\" content=\"" + std::to_string(refresh_s) + "\">" : "";
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">" +
         refresh + "<title>" + HtmlText(title) + "</title><style>" + std::string(Style) + "</style></head>\n<body>\n";
}

std::string PageEnd(std::string_view footer) {
  return "<footer>" + HtmlText(footer) + "</footer>\n</body></html>\n";
}

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace quarne
