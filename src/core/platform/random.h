// SPDX-License-Identifier: GPL-3.0-or-later
// The game's one source of randomness. It is seeded from the clock at start;
// tests and simulations seed it, and print the seed when they fail.
#pragma once

#include <cstdint>
#include <random>
#include <sstream>
#include <string>

namespace marupeko {

class GameRandom {
 public:
  explicit GameRandom(std::uint32_t seed) : seed_(seed), engine_(seed) {}
  void Seed(std::uint32_t seed) {
    seed_ = seed;
    engine_.seed(seed);
  }
  std::uint32_t seed() const { return seed_; }
  // The engine's whole state, in the standard text form of its engine.
  std::string SaveState() const {
    std::ostringstream out;
    out << engine_;
    return out.str();
  }
  // Takes back a state SaveState gave; false, with nothing changed, for a
  // text that is not one.
  bool RestoreState(const std::string& state) {
    std::istringstream in(state);
    std::mt19937 engine;
    in >> engine;
    if (in.fail()) return false;
    in >> std::ws;
    if (!in.eof()) return false;
    engine_ = engine;
    return true;
  }
  // A number from 0 to n - 1; 0 when n is 0.
  int Below(int n) { return n <= 0 ? 0 : int(engine_() % std::uint32_t(n)); }

 private:
  std::uint32_t seed_;
  std::mt19937 engine_;
};

}  // namespace marupeko
