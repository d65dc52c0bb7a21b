// Why a calibration search failed, read from the state the search itself left.

#include <gtest/gtest.h>

#include <ostream>

#include "acquisition/calibration.h"
#include "control/station_state.h"

namespace quarne {
namespace {

// The search fed one sample value until it ends; false when it never fails.
bool SearchFails(StationState& state, std::int16_t sample) {
  StartCalibrationSearch(state.calibration, state.settings.SamplingCount);
  for (int window = 0; window < 100000; ++window) {
    while (!CalibrationWindowComplete(state.calibration)) AddCalibrationSample(state.calibration, sample);
    if (!AdjustSamplingCount(state.calibration, state.settings.SamplingCount)) return true;
    if (CalibrationSearchDone(state.calibration)) return false;
  }
  return false;
}

struct FailureCase {
  const char* name;
  std::int16_t sample;
  CalibrationFailure cause;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailedSearch : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedSearch, NamesItsCause) {
  StationState state;
  ASSERT_TRUE(SearchFails(state, GetParam().sample));
  EXPECT_EQ(CalibrationFailureOf(state.calibration, state.settings.SamplingCount), GetParam().cause);
}

INSTANTIATE_TEST_SUITE_P(Samples, FailedSearch,
                         ::testing::Values(FailureCase{"NothingOnThePort", 0, CalibrationFailure::NoSignal},
                                           FailureCase{"AFewPulses", 5, CalibrationFailure::NoSignal},
                                           FailureCase{"AFaintSignal", 40, CalibrationFailure::TooWeak},
                                           FailureCase{"ASaturatedSignal", 255, CalibrationFailure::TooStrong}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CalibrationFailureCause, AStoredCountNoSearchGivesIsADamagedOne) {
  for (const double count : {HighestCalibratedCount + 1.0, 1e20}) {
    StationState state;
    state.settings.SamplingCount = count;
    EXPECT_EQ(CalibrationFailureOf(state.calibration, state.settings.SamplingCount), CalibrationFailure::DamagedCount)
        << count;
  }
  StationState state;
  ASSERT_TRUE(SearchFails(state, 0));
  EXPECT_LE(state.settings.SamplingCount, HighestCalibratedCount)
      << "a failed search is never taken for a damaged count";
}

}  // namespace
}  // namespace quarne
