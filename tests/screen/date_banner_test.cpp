#include "screen/date_banner.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/clock.h"
#include "machine/graphics.h"
#include "screen/main_screen.h"
#include "screen/screen_expectations.h"
#include "support/golden_image.h"
#include "support/test_support.h"
#include "control/station_state.h"

namespace quarne {
namespace {

using testing::Picture;

class DateBanner : public ::testing::Test {
 protected:
  void SetUp() override { testing::FreshHeadlessMachine(); }
  StationState state;
};

TEST_F(DateBanner, EveryWeekdayAndMonthInBothLanguages) {
  const struct {
    DosDate date;
    const char *french, *english;
  } cases[] = {
      {{2003, 1, 5, 0}, "Dimanche 05 Janvier 2003", "Sunday junuary 05 2003"},
      {{2003, 2, 10, 1}, "Lundi 10 Février 2003", "Monday february 10 2003"},
      {{2003, 3, 11, 2}, "Mardi 11 Mars 2003", "Tuesday march 11 2003"},
      {{2003, 4, 30, 3}, "Mercredi 30 Avril 2003", "Wednesday april 30 2003"},
      {{2003, 5, 1, 4}, "Jeudi 01 Mai 2003", "Thursday may 01 2003"},
      {{2003, 6, 6, 5}, "Vendredi 06 Juin 2003", "Friday june 06 2003"},
      {{2003, 7, 12, 6}, "Samedi 12 Juillet 2003", "Saturday july 12 2003"},
      {{2003, 8, 14, 4}, "Jeudi 14 Août 2003", "Thursday august 14 2003"},
      {{2003, 9, 9, 2}, "Mardi 09 Septembre 2003", "Tuesday september 09 2003"},
      {{2003, 10, 31, 5}, "Vendredi 31 Octobre 2003", "Friday october 31 2003"},
      {{2003, 11, 2, 0}, "Dimanche 02 Novembre 2003", "Sunday november 02 2003"},
      {{1999, 12, 31, 5}, "Vendredi 31 Décembre 1999", "Friday décember 31 1999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    state.settings.Language = "FR";
    BuildDateBanner(state.day, state.settings, c.date);
    EXPECT_EQ(state.day.DateBanner, c.french);
    for (const char* other : {"GB", "}", ""}) {
      state.settings.Language = other;
      BuildDateBanner(state.day, state.settings, c.date);
      EXPECT_EQ(state.day.DateBanner, c.english);
    }
  }
}

TEST_F(DateBanner, CentredOnTheBandWithOddLengthsFourPixelsFurtherLeft) {
  const struct {
    std::string banner;
    int x;
  } cases[] = {
      {"Dimanche 05 Janvier 2003", 224},   // 24 characters
      {"Dimanche 05 Novembre 2003", 216},  // 25
      {"Lundi 06 Janvier 2003", 232},      // 21
      {"Jeudi 14 Août 2003", 248},         // 18 characters, 19 bytes
      {"Friday décember 31 1999", 224},    // 23
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.banner);
    SetColor(Red);
    VerticalLines(0, 639, 365, 390);
    state.day.DateBanner = c.banner;
    DrawDateBanner(state.day);
    Picture band(608 - 35 + 1, 385 - 370 + 1, LightGrey);
    testing::PaintText(band, c.x - 35, 375 - 370, c.banner, Black);
    EXPECT_TRUE(testing::ScreenShows(35, 370, band));
    EXPECT_TRUE(testing::PixelsEqual(0, 369, 639, 369, Red));
    EXPECT_TRUE(testing::PixelsEqual(0, 386, 639, 386, Red));
    EXPECT_TRUE(testing::PixelsEqual(34, 370, 34, 385, Red));
    EXPECT_TRUE(testing::PixelsEqual(609, 370, 609, 385, Red));
  }
}

}  // namespace
}  // namespace quarne
