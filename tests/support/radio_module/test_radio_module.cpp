// The tests' radio as a SoapySDR module, for tests of the whole program: SoapySDR
// loads it from SOAPY_SDR_PLUGIN_PATH and it registers itself. It sounds a tone
// burst of 0.6 s every 3.3 s from the 10th second (a calibration at read-us=4 is
// over by then), 1000 Hz above the frequency tuned when the station tunes it at
// 250000 S/s (a quarter of the rate below the centre): an echo on the beat note
// in most blocks. Loaded, it complains as radio libraries do when a daemon or a sound
// server is not there: once through SoapySDR's logger, once straight on standard error.

#include <SoapySDR/Logger.hpp>

#include <cstdio>

#include "support/fake_sdr_device.h"

namespace {

struct TestRadioModule {
  TestRadioModule() {
    quarne::testing::FakeSdrRadio& radio = quarne::testing::FakeSdrRadio::Reset();
    radio.SetSignal(quarne::testing::FakeSdrSignal{.noise_rms = 0.01,
                                                   .tone_offset_hz = 1000.0 - 250000.0 / 4.0,
                                                   .tone_amplitude = 0.05,
                                                   .burst_period_s = 3.3,
                                                   .burst_length_s = 0.6,
                                                   .first_burst_s = 10.0});
    SoapySDR::log(SOAPY_SDR_ERROR, "test radio: no daemon to ask for remote radios");
    std::fputs("test radio: no sound server running\n", stderr);
  }
};

const TestRadioModule module;

}  // namespace
