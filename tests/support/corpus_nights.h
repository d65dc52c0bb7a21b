#pragma once
// The corpus: generated nights of receiver audio as the station hears it through the
// sound box (WAV) or the radio box (IQ), each with the list of what is really in it.
// Band-limited receiver noise, the transmitter's weak fading carrier at the beat note,
// underdense pings, overdense echoes, clicks and an aircraft. A night is the same for
// a seed, byte for byte, and is written a second at a time.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quarne::testing {

enum class TruthKind { Ping, Overdense, Click, Aircraft };

const char* TruthKindName(TruthKind kind);

struct TruthEvent {
  TruthKind kind = TruthKind::Ping;
  double start_s = 0.0;  // seconds from the box's power-on, which starts the recording
  double end_s = 0.0;    // back down to the noise
  double snr_db = 0.0;   // peak power over the noise in the band the station hears
  double doppler_hz = 0.0;  // from the beat note (for the aircraft, where its drift starts)
  double decay_s = 0.0;  // a ping's e-folding time of its amplitude
};

// The SNR bins of the pings, in dB.
inline constexpr double PingSnrBins[] = {3.0, 6.0, 10.0, 20.0, 30.0};

struct NightPlan {
  std::string name;
  unsigned seed = 1;
  double length_s = 1200.0;
  // Two strong overdense echoes where the first calibration climbs through its counts.
  bool echoes_in_first_calibration = false;
};

struct CorpusNight {
  NightPlan plan;
  std::vector<TruthEvent> events;  // in order of start
  // Seconds free of any event after the power-on, for the first calibration (none
  // when echoes_in_first_calibration).
  double quiet_start_s = 0.0;
};

// The events of a night: after the quiet start, pings (a fifth in each SNR bin) with
// overdense echoes of 1 to 10 s, clicks, and one aircraft in the middle, each
// followed by a gap long enough that no block holds two of them.
CorpusNight PlanNight(const NightPlan& plan);

constexpr double CorpusBeatHz = 1000.0;
constexpr double CorpusWavRateHz = 8000.0;
constexpr double CorpusIqRateHz = 16000.0;
constexpr double CorpusIqCentreHz = 143049000.0;  // tuned 1 kHz below the carrier

// The night as 16-bit PCM mono WAV at CorpusWavRateHz.
void WriteNightWav(const CorpusNight& night, const std::filesystem::path& wav);
// The night as a SigMF cu8 recording `base`.sigmf-meta and .sigmf-data at
// CorpusIqRateHz, the carrier CorpusBeatHz above the centre frequency.
void WriteNightIq(const CorpusNight& night, const std::filesystem::path& base);

// The same night with nothing but the noise and the carrier: what a calibration on a
// quiet sky settles on is the station's full sensitivity.
CorpusNight QuietCopy(const CorpusNight& night, double length_s);

}  // namespace quarne::testing
