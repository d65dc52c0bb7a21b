#include "support/golden_text.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "support/test_support.h"

namespace quarne::testing {

::testing::AssertionResult TextMatchesGolden(const std::string& test_folder, const std::string& name,
                                             const std::string& bytes) {
  const std::filesystem::path golden = std::filesystem::path(QUARNE_TEST_SOURCE_DIR) / test_folder / "golden" / name;
  const std::filesystem::path actual =
      golden.parent_path() / (golden.stem().string() + "-ACTUAL" + golden.extension().string());
  const char* update = std::getenv("QUARNE_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(golden.parent_path());
    WriteFile(golden, bytes);
    return ::testing::AssertionSuccess();
  }
  const std::string expected = std::filesystem::exists(golden) ? ReadFile(golden) : std::string{};
  if (!expected.empty() && expected == bytes) {
    std::filesystem::remove(actual);
    return ::testing::AssertionSuccess();
  }
  WriteFile(actual, bytes);
  const auto [at_expected, at_bytes] = std::mismatch(expected.begin(), expected.end(), bytes.begin(), bytes.end());
  const std::size_t first = static_cast<std::size_t>(at_expected - expected.begin());
  const std::size_t line = static_cast<std::size_t>(std::count(expected.begin(), at_expected, '\n')) + 1;
  return ::testing::AssertionFailure() << golden << " differs from byte " << first << " on (line " << line
                                       << "); the bytes written are in " << actual
                                       << " (QUARNE_UPDATE_GOLDEN=1 rewrites the golden)";
}

std::vector<std::string> RowCells(const std::string& table, int day) {
  const std::vector<std::string> lines = SplitCrLfLines(table);
  if (day < 0 || static_cast<std::size_t>(day) >= lines.size()) return {};
  std::vector<std::string> cells;
  const std::string& row = lines[static_cast<std::size_t>(day)];
  // The day's label, then a cell after each "|" but the last.
  for (std::size_t bar = row.find('|'); bar != std::string::npos;) {
    const std::size_t next = row.find('|', bar + 1);
    if (next == std::string::npos) break;
    cells.push_back(row.substr(bar + 1, next - bar - 1));
    bar = next;
  }
  return cells;
}

std::string TableCell(const std::string& table, int day, int hour) {
  const std::vector<std::string> cells = RowCells(table, day);
  return hour >= 0 && static_cast<std::size_t>(hour) < cells.size() ? cells[static_cast<std::size_t>(hour)]
                                                                     : "<no cell>";
}

std::optional<int> CountShown(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view digits = text.substr(first, last - first + 1);
  if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoi(std::string(digits));
}

::testing::AssertionResult CellShowsCount(const std::string& table, int day, int hour, const std::string& count) {
  const std::string cell = TableCell(table, day, hour);
  if (CountShown(cell) && CountShown(cell) == CountShown(count)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "day " << day << " hour " << hour << ": the cell \"" << cell
                                       << "\" for the count \"" << count << "\"";
}

}  // namespace quarne::testing
