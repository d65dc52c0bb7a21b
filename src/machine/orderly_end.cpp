#include "machine/orderly_end.h"

#include <csignal>
#include <initializer_list>

namespace quarne {

namespace {
volatile std::sig_atomic_t orderly_end_requested = 0;

extern "C" void OnEndSignal(int) { orderly_end_requested = 1; }
}  // namespace

void RequestOrderlyEnd() { orderly_end_requested = 1; }
bool OrderlyEndRequested() { return orderly_end_requested != 0; }
void ClearOrderlyEnd() { orderly_end_requested = 0; }

void InstallOrderlyEndSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // Restarted system calls keep file writes and waits from failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

}  // namespace quarne
