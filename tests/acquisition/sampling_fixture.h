#pragma once
// The sampling tests' machine: the main screen built and a status-byte replay on COM1.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "boxes/serial_msr_file.h"
#include "machine/serial_port.h"
#include "screen/main_screen.h"
#include "control/station_state.h"
#include "support/test_support.h"

namespace quarne::testing {

// A machine with the main screen built (its saved images are the trace panel's blank)
// and `status_bytes` replayed on COM1, 1 us a read.
class SamplingTest : public ::testing::Test {
 protected:
  void UseStatusBytes(const std::string& status_bytes) {
    InstallSerialBackend(1, std::make_unique<MsrFilePort>(status_bytes));
    state.settings.PortBase = Com1Base;
  }
  void SetUp() override {
    testing::FreshHeadlessMachine();
    BuildMainScreen();
    UseStatusBytes("\x11");
  }
  StationState state;
};


}  // namespace quarne::testing
