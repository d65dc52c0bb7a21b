/*
 * Gives a test a machine in a known state and feeds it scripted events. FreshHeadlessMachine
 * installs the headless backend that QueueScriptForTest then appends to, so it normally runs
 * first.
 */
#include <stdexcept>
#include <string>

#include "machine/backend.h"
#include "machine/graphics.h"
#include "host/headless_driver.h"
#include "machine/keyboard.h"
#include "machine/orderly_end.h"
#include "machine/pointer_driver.h"
#include "machine/serial_port.h"
#include "machine/text_screen.h"
#include "support/test_support.h"

namespace quarne::testing {

void FreshHeadlessMachine(std::time_t start) {
  HeadlessOptions options;
  // Zero stands for the default start, a fixed local time that keeps runs repeatable.
  options.start_local = start != 0 ? start : LocalTime(2003, 1, 5, 10, 30, 0);
  InstallBackend(MakeHeadlessBackend(std::move(options)));
  int driver = 0, mode = 0;
  InitGraph(driver, mode, " ");
  ClearDevice();
  ClearKeyQueue();
  ResetPointerDriver();
  ResetTextScreen();
  RemoveSerialBackends();
  ClearOrderlyEnd();
}

void QueueScriptForTest(const std::string& script_text) {
  std::string error;
  const auto events = ParseScript(script_text, error);
  // A script that cannot be parsed throws before any of its events are queued.
  if (!events) throw std::invalid_argument("test script: " + error);
  if (!AppendHeadlessEvents(*events)) throw std::logic_error("test script: the headless driver is not installed");
}

std::uint64_t VirtualMicroseconds() { return Backend().NowMicroseconds(); }

}  // namespace quarne::testing
