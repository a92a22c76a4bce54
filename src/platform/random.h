// The game's one source of randomness. It is seeded from the clock at start;
// tests and simulations seed it, and print the seed when they fail.
#pragma once

#include <cstdint>
#include <random>

namespace marupeko {

class GameRandom {
 public:
  explicit GameRandom(std::uint32_t seed) : seed_(seed), engine_(seed) {}
  void Seed(std::uint32_t seed) {
    seed_ = seed;
    engine_.seed(seed);
  }
  std::uint32_t seed() const { return seed_; }
  // A number from 0 to n - 1; 0 when n is 0.
  int Below(int n) { return n <= 0 ? 0 : int(engine_() % std::uint32_t(n)); }

 private:
  std::uint32_t seed_;
  std::mt19937 engine_;
};

}  // namespace marupeko
