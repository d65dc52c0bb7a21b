// The day file as WriteCountToDayFile repairs it: the first two bytes pick the hour and
// the count, the rest is the file. The result is always 24 lines with the hour's
// count in place, and repairing it again changes nothing.

#include <string>

#include "files/day_file.h"
#include "files/number_text.h"
#include "fuzz_support.h"

using namespace quarne;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int hour = data[0] % HoursPerDay;
  const int count = data[1] * 40;  // 0 to 10200: past the four characters a count keeps
  const std::string_view file = fuzz::BytesOf(data + 2, size - 2);
  fuzz::RunReader({}, [&] {
    const std::string repaired = DayFileWithCount(file, "05012003.sta", hour, count);
    std::size_t lines = 0, start = 0;
    for (std::size_t end; (end = repaired.find("\r\n", start)) != std::string::npos; start = end + 2, ++lines) {
      const std::string_view line = std::string_view(repaired).substr(start, end - start);
      fuzz::Check(!line.empty() && line.find_first_of("\r\n") == std::string_view::npos);
      if (static_cast<int>(lines) == hour) fuzz::Check(line == DecimalText(hour) + ";" + DecimalText(count));
    }
    fuzz::Check(lines == HoursPerDay && start == repaired.size());
    fuzz::Check(DayFileWithCount(repaired, "05012003.sta", hour, count) == repaired);
    const DayCounts counts = DayCountsFrom(repaired, "05012003.sta");
    if (count <= 9999) fuzz::Check(counts.hours[static_cast<std::size_t>(hour)].count == count);
  });
  return 0;
}
