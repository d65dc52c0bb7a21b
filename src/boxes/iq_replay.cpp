#include "boxes/iq_replay.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

// The recording's samples a piece at a time; the receiver is the graph's.
class IqReplayedRecording final : public ReplayedIq {
 public:
  IqReplayedRecording(std::unique_ptr<IqFileReader> reader, double input_rate_hz, bool loop)
      : reader_(std::move(reader)),
        rate_hz_(input_rate_hz),
        loop_(loop),
        piece_samples_(static_cast<std::size_t>(std::max(1.0, std::round(input_rate_hz * PieceS)))),
        tail_pieces_(static_cast<std::size_t>(std::ceil(TailS / PieceS))) {}

  double rate_hz() const override { return rate_hz_; }
  std::size_t max_piece_frames() const override { return piece_samples_; }

  void Restart() override {
    reader_->Rewind();
    silent_pieces_ = 0;
  }

  // A whole piece always: after the end, silence, or the recording again from its first sample.
  std::size_t NextPiece(IqSample* iq) override {
    IqSample* const end = iq + piece_samples_;
    if (silent_pieces_ > 0) {
      std::fill(iq, end, IqSample{});
      ++silent_pieces_;
      return piece_samples_;
    }
    std::size_t filled = reader_->Read(iq, piece_samples_);
    if (filled < piece_samples_ && loop_) {
      reader_->Rewind();
      while (filled < piece_samples_) {
        const std::size_t more = reader_->Read(iq + filled, piece_samples_ - filled);
        if (more == 0) break;
        filled += more;
        if (filled < piece_samples_) reader_->Rewind();
      }
    }
    std::fill(iq + filled, end, IqSample{});
    if (filled < piece_samples_) silent_pieces_ = 1;
    return piece_samples_;
  }

  bool Over() const override { return silent_pieces_ >= tail_pieces_; }

 private:
  std::unique_ptr<IqFileReader> reader_;
  double rate_hz_;
  bool loop_;
  std::size_t piece_samples_;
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
  auto samples = std::make_unique<IqReplayedRecording>(std::move(reader), recording->sample_rate_hz, settings.loop);
  PulseChainGraph graph(std::move(receiver), samples->max_piece_frames(), settings.chain);
  return std::make_unique<IqReplayFeed>(std::move(samples), std::move(graph));
}

}  // namespace quarne
