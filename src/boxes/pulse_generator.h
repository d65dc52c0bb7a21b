#pragma once
// The interface box's voltage-to-frequency converter: the envelope of the receiver's
// audio, given as a pulse rate over successive spans of time, becomes the times of
// rising CTS edges. The converter integrates the rate and fires an edge at every
// whole count, so the edges over any stretch follow the rate to within one, and the
// charge left at the end of a span carries into the next. The simulated box pulls
// its edges one at a time; a sound-driven box can push whole spans through Run.

#include <optional>

namespace quarne {

class PulseGenerator {
 public:
  // The first rising edge at or after `from_us` and before `end_us` at a steady
  // `rate_hz`, its count used up; nothing when the span ends first, its charge kept.
  std::optional<double> FirstEdge(double rate_hz, double from_us, double end_us) {
    if (rate_hz <= 0.0 || end_us <= from_us) return std::nullopt;
    const double period_us = 1e6 / rate_hz;
    const double edge_us = from_us + (1.0 - charge_) * period_us;
    if (edge_us < end_us) {
      charge_ = 0.0;
      return edge_us;
    }
    charge_ += (end_us - from_us) / period_us;
    return std::nullopt;
  }

  // Every edge of the span from `start_us` to `end_us`, as on_edge(edge_us), in order.
  template <typename OnEdge>
  void Run(double rate_hz, double start_us, double end_us, OnEdge&& on_edge) {
    double from_us = start_us;
    while (const std::optional<double> edge_us = FirstEdge(rate_hz, from_us, end_us)) {
      on_edge(*edge_us);
      from_us = *edge_us;
    }
  }

  // The share of a count integrated since the last edge, 0 up to 1.
  double charge() const { return charge_; }

 private:
  double charge_ = 0.0;
};

}  // namespace quarne
