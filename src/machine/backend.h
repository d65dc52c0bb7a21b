#pragma once
// The seam between the station and the machine: one backend (the window or the
// headless driver) is installed at start-up and serves the keyboard, pointer,
// sound, delay, clock and time services behind the functions the station calls.

#include <cstdint>
#include <memory>

namespace quarne {

// A moment of the wall clock, the same in every time zone: seconds and nanoseconds
// since the epoch (1970-01-01 00:00:00 UT). machine/clock.h turns it into a calendar.
struct WallClockInstant {
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;  // 0..999'999'999
};

// Which service call is being made; backends pump events and present the screen
// at these calls, never inside the register reads of a sample.
enum class ServiceCall { KeyPressed, ReadKey, PointerPoll, Delay };

class PlatformBackend {
 public:
  virtual ~PlatformBackend() = default;

  // Called at the start of every KeyPressed, ReadKey, pointer poll and Delay.
  virtual void OnServiceCall(ServiceCall call) = 0;
  // ReadKey found the queue empty: wait for the next event (a key, a close request).
  virtual void WaitForInput() = 0;
  virtual void Delay(std::uint32_t delay_ms) = 0;

  // Microseconds since the program started, virtual or real.
  virtual std::uint64_t NowMicroseconds() = 0;
  // Serial-register reads that cost `cost_us` in all: move virtual time, or wait
  // real time (sleeping, never spinning, where the backend can).
  virtual void SpendMicroseconds(std::uint64_t cost_us) = 0;
  // The wall clock now: the system's, or the headless start plus virtual time.
  virtual WallClockInstant WallClock() = 0;

  virtual void Sound(unsigned frequency_hz) = 0;
  virtual void NoSound() = 0;

  virtual void PointerVisibilityChanged(bool visible) = 0;
  virtual void PointerPlaced(int x, int y) = 0;

  // Graphics mode ends: the window closes; the text screen takes over.
  virtual void GraphicsClosed() = 0;
  // Last call before the process exits (after the text screen was written).
  virtual void Shutdown() {}
};

// Installs the backend for the rest of the program (the previous one is destroyed).
void InstallBackend(std::unique_ptr<PlatformBackend> backend);
PlatformBackend& Backend();
bool BackendInstalled();

}  // namespace quarne
