// "horloge" as the station reads it at every hour start: any bytes name one clock,
// and the file the station writes for a clock reads back as that clock.

#include "files/clock_change.h"
#include "fuzz_support.h"

using namespace quarne;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunReader({}, [&] {
    const ClockZone zone = ClockZoneFrom(fuzz::BytesOf(data, size));
    fuzz::Check(zone == ClockZone::Local || zone == ClockZone::Universal);
    fuzz::Check(ClockZoneFrom(ClockFileContent(zone)) == zone);
  });
  return 0;
}
