#pragma once
// The simulated box's own random numbers: one small generator (SplitMix64) whose
// stream depends only on its seed, so a seed gives the same box on every machine
// and with every standard library.

#include <cmath>
#include <cstdint>

namespace quarne {

class SimRandom {
 public:
  explicit SimRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // Uniform in (0, 1): never 0, so its logarithm is finite.
  double Uniform() { return (static_cast<double>(Next() >> 11) + 0.5) * 0x1.0p-53; }
  double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
  // Logarithmically uniform between two positive bounds.
  double LogUniform(double low, double high) { return low * std::pow(high / low, Uniform()); }
  // Exponentially distributed with the given mean.
  double Exponential(double mean) { return -mean * std::log(Uniform()); }
  // Close to a standard normal: the centred sum of four uniforms, scaled to variance 1.
  double RoughNormal() {
    const double sum = Uniform() + Uniform() + Uniform() + Uniform();
    return (sum - 2.0) * 1.7320508075688772;  // sqrt(3): four uniforms have variance 1/3
  }

 private:
  std::uint64_t state_;
};

}  // namespace quarne
