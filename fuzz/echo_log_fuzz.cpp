// The echo log as the station reads it back beside its day file: the first byte is
// how many echoes the day file counts, the rest is the log, which an observer may
// have edited. The result is always a header (the block rule's, or the event rule's
// with its three more columns) and CR LF lines, as many counted as the log held but
// never more than the day file counts, and settling it again changes nothing.

#include <algorithm>
#include <string>

#include "files/echo_log.h"
#include "fuzz_support.h"

using namespace quarne;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  DayCounts counts;
  counts.hours[0].count = data[0];
  const std::string_view log = fuzz::BytesOf(data + 1, size - 1);
  fuzz::RunReader({}, [&] {
    const std::string settled = SettledEchoLog(log, counts);
    fuzz::Check(settled.starts_with(EchoLogHeader) || settled.starts_with(EventEchoLogHeader));
    for (std::size_t start = 0, end; start < settled.size(); start = end + 2) {
      end = settled.find("\r\n", start);
      fuzz::Check(end != std::string::npos);
      const std::string_view line = std::string_view(settled).substr(start, end - start);
      fuzz::Check(!line.empty() && line.find_first_of("\r\n") == std::string_view::npos);
    }
    fuzz::Check(EchoLineCount(settled) == std::min<std::size_t>(EchoLineCount(log), data[0]));
    fuzz::Check(SettledEchoLog(settled, counts) == settled);
  });
  return 0;
}
