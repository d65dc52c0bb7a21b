#pragma once
// Text files compared with a golden kept beside the test, and the cells of the hour
// tables the station writes (the monthly report, the upload file) read back.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarne::testing {

// tests/`test_folder`/golden/`name` holds `bytes`. On a mismatch the bytes go to
// NAME-ACTUAL beside it and the first differing line is named; with the environment
// variable QUARNE_UPDATE_GOLDEN=1 the golden is written instead.
::testing::AssertionResult TextMatchesGolden(const std::string& test_folder, const std::string& name,
                                             const std::string& bytes);

// The 24 cells of the row of `day` (1..31) of an hour table, as written between its
// "|"s; fewer when the row is short, none when the table has no such row.
std::vector<std::string> RowCells(const std::string& table, int day);
// Cell `hour` (0..23) of that row; "<no cell>" when there is none.
std::string TableCell(const std::string& table, int day, int hour);

// The whole number a table cell or a day file's count shows, the blanks around it
// aside; none for an unknown hour ("???", "?") or anything but digits.
std::optional<int> CountShown(std::string_view text);

// The cell of `day` and `hour` shows the whole number a day file's `count` holds.
::testing::AssertionResult CellShowsCount(const std::string& table, int day, int hour, const std::string& count);

}  // namespace quarne::testing
