// A day file as the hour chart reads it: any number of lines, any bytes in them.

#include <algorithm>

#include "files/day_file.h"
#include "fuzz_support.h"

using namespace quarne;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunReader({}, [&] {
    const DayCounts counts = DayCountsFrom(fuzz::BytesOf(data, size), "05012003.sta");
    for (const auto& hour : counts.hours) fuzz::Check(hour.count <= counts.highest);
  });
  return 0;
}
