#include "boxes/iq_replay.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "boxes/iq_receiver.h"
#include "boxes/iq_recording.h"
#include "boxes/sound_replay_feed.h"

namespace quarne {

namespace {

// The recording is read a millisecond at a time, when the box's clock needs it.
constexpr double PieceS = 0.001;
// After the end, this much silence goes through, so that what the receiver's filters
// and the envelope still hold comes out; then nothing more is heard.
constexpr double TailS = 0.1;

class IqReplayedSound final : public ReplayedSound {
 public:
  IqReplayedSound(std::unique_ptr<IqFileReader> reader, std::unique_ptr<IqReceiver> receiver, double input_rate_hz,
                  bool loop)
      : reader_(std::move(reader)),
        receiver_(std::move(receiver)),
        loop_(loop),
        iq_(static_cast<std::size_t>(std::max(1.0, std::round(input_rate_hz * PieceS)))),
        tail_pieces_(static_cast<std::size_t>(std::ceil(TailS / PieceS))) {}

  double rate_hz() const override { return receiver_->audio_rate_hz(); }
  std::size_t max_piece_frames() const override { return receiver_->MaxAudioFrames(iq_.size()); }

  void Restart() override {
    reader_->Rewind();
    receiver_->Reset();
    silent_pieces_ = 0;
  }

  std::size_t NextPiece(float* frames) override {
    ReadPiece();
    return receiver_->Process(iq_.data(), iq_.size(), frames);
  }

  bool Over() const override { return silent_pieces_ >= tail_pieces_; }

 private:
  // After the end: silence, or the recording again from its first sample.
  void ReadPiece() {
    if (silent_pieces_ > 0) {
      std::fill(iq_.begin(), iq_.end(), IqSample{});
      ++silent_pieces_;
      return;
    }
    std::size_t filled = reader_->Read(iq_.data(), iq_.size());
    if (filled < iq_.size() && loop_) {
      reader_->Rewind();
      while (filled < iq_.size()) {
        const std::size_t more = reader_->Read(iq_.data() + filled, iq_.size() - filled);
        if (more == 0) break;
        filled += more;
        if (filled < iq_.size()) reader_->Rewind();
      }
    }
    std::fill(iq_.begin() + static_cast<std::ptrdiff_t>(filled), iq_.end(), IqSample{});
    if (filled < iq_.size()) silent_pieces_ = 1;
  }

  std::unique_ptr<IqFileReader> reader_;
  std::unique_ptr<IqReceiver> receiver_;
  bool loop_;
  std::vector<IqSample> iq_;
  std::size_t tail_pieces_;
  // Pieces of silence given since the end (0: not there yet).
  std::size_t silent_pieces_ = 0;
};

}  // namespace

std::unique_ptr<PulseEdgeFeed> OpenIqReplay(const IqReplaySettings& settings, std::string& reason) {
  const std::optional<IqRecordingInfo> recording =
      FindIqRecording(settings.path, settings.rate_hz, settings.freq_hz, reason);
  if (!recording) return nullptr;
  const double tuned_hz = settings.freq_hz > 0.0 ? settings.freq_hz : recording->centre_hz;
  const IqReceiverSettings receiver_settings{recording->sample_rate_hz, tuned_hz - recording->centre_hz,
                                            settings.chain.band};
  std::unique_ptr<IqReceiver> receiver = IqReceiver::Create(receiver_settings, reason);
  if (!receiver) return nullptr;
  std::unique_ptr<IqFileReader> reader = IqFileReader::Open(*recording, reason);
  if (!reader) return nullptr;
  auto sound = std::make_unique<IqReplayedSound>(std::move(reader), std::move(receiver), recording->sample_rate_hz,
                                                 settings.loop);
  return std::make_unique<SoundReplayFeed>(std::move(sound), settings.chain);
}

}  // namespace quarne
