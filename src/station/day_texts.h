#pragma once
// The day's date texts and the names of its files. Owned by files/day_file
// (BuildDateTexts); screen/date_banner builds the banner.

#include "station/short_text.h"

namespace quarne {

constexpr const char* LastDayFileName = "sauve";

struct DayTexts {
  ShortText DayText;        // day of month, two digits
  ShortText MonthText;      // month, two digits
  ShortText YearText;       // year as the clock gives it
  ShortText ShortYearText;  // two digits
  ShortText DayStamp;       // DDMMYYYY
  ShortText DayPrefix;      // DDMMYY
  ShortText DateBanner;
  ShortText DayFile;        // DayStamp + ".sta"
  ShortText BackupFile;     // DayStamp + ".$$$"
  ShortText MonthlyReport;  // "RMOB" + MM + YY + ".txt"
};

}  // namespace quarne
