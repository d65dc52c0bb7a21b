#include "screen/date_banner.h"

#include <string>

#include "machine/clock.h"
#include "machine/cp437.h"
#include "machine/graphics.h"
#include "screen/date_banner_texts.h"
#include "screen/layout.h"
#include "screen/main_screen.h"

namespace quarne {

namespace {

namespace texts = date_banner_texts;

constexpr int CellWidth = 8;

// The name of index `index` in `table`, or nothing for a clock value out of range.
template <std::size_t N>
std::string_view NameIn(const RunSettings& settings, const Bilingual (&table)[N], std::size_t index) {
  return index < N ? InLanguage(settings, table[index]) : std::string_view{};
}

std::string TwoDigits(int value) {
  if (value >= 0 && value < 10) return {'0', static_cast<char>('0' + value)};
  return std::to_string(value);
}

}  // namespace

void BuildDateBanner(DayTexts& day, const RunSettings& settings, const DosDate& date) {
  const std::string_view weekday = NameIn(settings, texts::WeekdayNames, date.day_of_week);
  const std::string_view month = NameIn(settings, texts::MonthNames, date.month - 1u);
  const std::string day_of_month = TwoDigits(date.day);
  ShortText banner(weekday);
  banner.Append(" ");
  if (IsFrench(settings)) {
    banner.Append(day_of_month);
    banner.Append(" ");
    banner.Append(month);
  } else {
    banner.Append(month);
    banner.Append(" ");
    banner.Append(day_of_month);
  }
  banner.Append(" ");
  banner.Append(std::to_string(date.year));
  day.DateBanner = banner;
}

void DrawDateBanner(const DayTexts& day) {
  SetColor(LightGrey);
  VerticalLines(DateBannerBand.left, DateBannerBand.right, DateBannerBand.top, DateBannerBand.bottom);
  // Centred by characters as drawn, an odd length rounding the half upwards.
  const int length = static_cast<int>(Utf8ToCp437(day.DateBanner).size());
  const int half = (length + 1) / 2;
  SetColor(Black);
  OutTextXY(DateBannerCentre.x - CellWidth * half, DateBannerCentre.y, day.DateBanner);
}

}  // namespace quarne
