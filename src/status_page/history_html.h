#pragma once
// The station's history on the page: its past days (a page each), the month as a
// colorgramme drawn from the day files, the day's last echoes and the index of /files/.

#include <string>
#include <string_view>
#include <vector>

#include "status_page/day_history.h"

namespace quarne {

// The running month's colorgramme: the days of `days` in the month of `day_stamp`
// (DDMMYYYY), each a column of 24 hours; `picture`, when not empty, the station's own
// drawing of it (a file name under /files/) shown beside.
std::string MonthSection(const std::vector<PastDay>& days, std::string_view day_stamp, std::string_view picture);
// Links to the day pages, newest first, and to /days.json and /files/.
std::string PastDaysSection(const std::vector<PastDay>& days);
// The echo log's lines as a table; empty without lines.
std::string EchoTable(const std::vector<std::string>& lines, std::string_view heading, std::string_view id);

// /day/DDMMYYYY: the day's chart, its counts and its echoes.
std::string DayHtml(const PastDay& day, const std::vector<std::string>& echoes);
// /files/: every file a request may fetch.
std::string FilesIndexHtml(const std::vector<std::string>& names);

}  // namespace quarne
