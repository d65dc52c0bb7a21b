// The option parsers of --com's sim:, audio:, wav:, sdr: and iq: sources on any text
// (the first byte picks the kind). What they accept is in range (a radio's rate= within
// what the receiver takes); a simulated box
// built from what sim: accepts answers its reads.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "boxes/audio_box.h"
#include "boxes/iq_receiver.h"
#include "boxes/radio_box.h"
#include "boxes/sim_box.h"
#include "host/headless_driver.h"
#include "machine/backend.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckSim(std::string_view text) {
  std::string error;
  const auto settings = quarne::ParseSimBoxSettings(text, error);
  Check(settings.has_value() == error.empty());
  if (!settings) return;
  Check(settings->read_cost_us >= 1 && settings->read_cost_us <= 1'000'000);
  Check(settings->floor_rate_hz > 0.0 && settings->floor_rate_hz <= 1e9);
  Check(settings->echoes_per_hour >= 0.0 && settings->echoes_per_hour <= quarne::LargestEchoesPerHour);

  quarne::InstallBackend(quarne::MakeHeadlessBackend({}));
  quarne::SimBox box(*settings);
  box.WriteModemControl(3);
  std::array<std::uint16_t, 256> tally{};
  box.TallyModemStatus(2000, tally.data());
  for (int i = 0; i < 200; ++i) {
    const std::uint8_t status = box.ReadModemStatus();
    Check(status == 0x00 || status == 0x10 || status == 0x11);
  }
  box.WriteModemControl(0);
}

void CheckAudio(std::string_view text, bool from_wav) {
  std::string error;
  const auto settings = quarne::ParseAudioBoxSettings(text, from_wav, error);
  Check(settings.has_value() == error.empty());
  if (!settings) return;
  const quarne::AudioBand band = settings->chain.band;
  Check(band.low_hz > 0.0 && band.low_hz < band.high_hz && band.high_hz <= 24000.0);
  Check(settings->read_cost_us >= 1 && settings->read_cost_us <= 1'000'000);
  Check(settings->chain.floor_rate_hz > 0.0 && settings->chain.floor_rate_hz <= 1e9);
  if (from_wav) Check(!settings->wav_path.empty() && settings->device_name.empty());
  if (!from_wav) Check(settings->wav_path.empty() && !settings->loop);
}

bool BandIsSound(const quarne::AudioBand& band) {
  return band.low_hz > 0.0 && band.low_hz < band.high_hz && band.high_hz <= 24000.0;
}

void CheckRadio(std::string_view text, bool from_recording) {
  std::string error;
  const auto settings = quarne::ParseRadioBoxSettings(text, from_recording, error);
  Check(settings.has_value() == error.empty());
  if (!settings) return;
  Check(BandIsSound(settings->sdr.chain.band) && BandIsSound(settings->iq.chain.band));
  Check(settings->read_cost_us >= 1 && settings->read_cost_us <= 1'000'000);
  Check(settings->beat_hz > 0.0 && settings->beat_hz <= 20000.0);
  if (from_recording) {
    Check(!settings->iq.path.empty());
    Check(settings->iq.rate_hz >= 0.0 && settings->iq.rate_hz <= quarne::HighestIqSampleRateHz);
    Check(settings->iq.freq_hz >= 0.0);
  } else {
    Check(settings->sdr.tuned_hz > 0.0 && settings->sdr.tuned_hz <= 1e11);
    Check(settings->sdr.rate_hz >= 0.0 && settings->sdr.rate_hz <= quarne::HighestIqSampleRateHz);
    Check(std::abs(settings->sdr.ppm) <= 1000.0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0: CheckSim(text); break;
    case 1: CheckAudio(text, false); break;
    case 2: CheckAudio(text, true); break;
    case 3: CheckRadio(text, false); break;
    default: CheckRadio(text, true); break;
  }
  return 0;
}
