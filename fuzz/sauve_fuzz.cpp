// "sauve" as the station reads it at every hour start: its first line, any bytes.

#include "files/day_file.h"
#include "fuzz_support.h"

using namespace quarne;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunReader({}, [&] {
    const std::string_view bytes = fuzz::BytesOf(data, size);
    const ShortText day = LastDayFrom(bytes);
    fuzz::Check(day.view().find_first_of("\r\n") == std::string_view::npos);
    fuzz::Check(bytes.starts_with(day.view()));
  });
  return 0;
}
