#pragma once
// The network's upload file <Observer>_<MMYYYY>rmob.TXT: a month's hourly table like
// the monthly report's, with every cell a number or "???", and the station's lines
// after it. Plain ASCII, CR LF.

#include <optional>
#include <string>
#include <string_view>

#include "station/month_counts.h"
#include "station/station_record.h"

namespace quarne {

// "Dupont_122026rmob.TXT" for observer "Dupont", December 2026: the code as written,
// the two-digit month, the four-digit year.
std::string NetworkReportName(std::string_view observer, int month, int year);

// The file's bytes. The table has 31 day rows of 24 cells "000 " to "9999" (counts
// above 9999 written 9999, so that the columns hold) or "??? " where the month gives
// no count. `software` is the [Soft FTP] line's value, e.g. "QUARNE 5.1". A byte of
// the record outside printable ASCII is written "?"; a coordinate that is none, not
// finite or beyond 360 degrees leaves its two lines' values empty.
std::string NetworkReportBytes(const MonthCounts& counts, const StationRecord& record, std::string_view software);

struct NetworkReportFile {
  std::string name;
  std::string bytes;
};
// Writes the file in the current folder through ReplaceFile and gives what it wrote;
// nothing, and nothing written, when the record's observer is no observer code.
std::optional<NetworkReportFile> WriteNetworkReport(const MonthCounts& counts, const StationRecord& record,
                                                    std::string_view software);

// Degrees, minutes and seconds to the nearest second: "004d5008 E" for 4.8356 and
// 'E', 'W'; the letter of the negative side only when the rounded angle is not zero.
std::string DegreesMinutesSeconds(double degrees, char positive, char negative);
// Signed decimal degrees with four decimals: "4.8356", "-0.5792"; never "-0.0000".
std::string DecimalDegrees(double degrees);

}  // namespace quarne
