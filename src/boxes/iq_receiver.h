#pragma once
// The receiver in software, upper sideband: IQ samples around a centre frequency in,
// the audio of a receiver tuned `tuning_offset_hz` from that centre out. What lies
// F Hz above the frequency tuned is heard at F Hz; its mirror F Hz below is rejected.
// The audio then goes to the sound box's pulse chain as a sound card's would.

#include <cstddef>
#include <memory>
#include <string>

#include "boxes/audio_envelope.h"
#include "boxes/iq_samples.h"

namespace quarne {

struct IqReceiverSettings {
  double input_rate_hz = 0.0;
  // The frequency tuned minus the centre frequency of the samples.
  double tuning_offset_hz = 0.0;
  // What is heard, in Hz of audio above the frequency tuned.
  AudioBand band;
};

// The lowest a band heard may start: nearer 0 Hz it lies too close to its own
// mirror (twice its low edge away) for the receiver to tell them apart.
constexpr double LowestIqBandLowHz = 100.0;

// The highest input rate taken, from a radio, rate= or a recording's metadata: the
// resampler down to the audio rate has no more halving stages than that needs.
constexpr double HighestIqSampleRateHz = 1e8;

// The audio rate for a band: 8000 Hz, or more when the band's top needs it (the
// least multiple of 8000 Hz that is at least 2.5 times the top).
double IqAudioRateHz(const AudioBand& band);

// Whether samples at that rate (above 0, at most HighestIqSampleRateHz) carry the
// band tuned there (both its edges within 45 % of the rate from the centre, and its
// low edge at 100 Hz or more, where the mirror can be kept out); `reason` says why not.
bool IqReceiverSettingsFit(const IqReceiverSettings& settings, std::string& reason);

// What turns IQ into audio ahead of the pulse chain (boxes/pulse_chain_graph), seen
// through virtual calls: the receiver's code is the SDR plug-in's, and the program
// that holds a chain must not need it.
class IqToAudio {
 public:
  virtual ~IqToAudio() = default;
  virtual double audio_rate_hz() const = 0;
  virtual void Reset() = 0;
  virtual std::size_t MaxAudioFrames(std::size_t iq_count) const = 0;
  virtual std::size_t Process(const IqSample* iq, std::size_t count, float* audio) = 0;
};

class IqReceiver final : public IqToAudio {
 public:
  // A receiver for `settings`; null, with `reason`, when they do not fit or the DSP
  // library refuses one of the stages.
  static std::unique_ptr<IqReceiver> Create(const IqReceiverSettings& settings, std::string& reason);
  // `settings` fit (IqReceiverSettingsFit); throws std::invalid_argument, naming the
  // stage, when the DSP library refuses one all the same.
  explicit IqReceiver(const IqReceiverSettings& settings);
  ~IqReceiver() override;
  IqReceiver(const IqReceiver&) = delete;
  IqReceiver& operator=(const IqReceiver&) = delete;

  double audio_rate_hz() const override;
  // As just built, without designing the filters again (which takes tens of ms).
  void Reset() override;
  // The most audio frames one Process call gives for `iq_count` samples.
  std::size_t MaxAudioFrames(std::size_t iq_count) const override;

  // Turns `count` samples into audio frames written to `audio` (room for
  // MaxAudioFrames(count)); returns how many. Never allocates.
  std::size_t Process(const IqSample* iq, std::size_t count, float* audio) override;

 private:
  struct Stages;
  std::unique_ptr<Stages> stages_;
};

}  // namespace quarne
