// SPDX-License-Identifier: GPL-3.0-or-later
#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace art {
namespace {

constexpr int kRate = 22050;

void Put16(QByteArray& b, int v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

QByteArray Wav(const std::vector<double>& samples) {
  QByteArray b;
  const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
  b.append("RIFF");
  Put32(b, 36 + dataBytes);
  b.append("WAVEfmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, kRate);
  Put32(b, kRate * 2);
  Put16(b, 2);
  Put16(b, 16);
  b.append("data");
  Put32(b, dataBytes);
  for (double s : samples) Put16(b, int(std::lround(std::clamp(s, -1.0, 1.0) * 32767)));
  return b;
}

// A fixed pseudo-random sequence: the same bytes on every build.
struct Noise {
  std::uint32_t state = 0x2545F491u;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return double(state) / 2147483648.0 - 1.0;
  }
};

// A soft, low "patter": a short thump with a puff of filtered noise.
std::vector<double> Patter() {
  std::vector<double> out(std::size_t(kRate * 0.09));
  Noise noise;
  double low = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / kRate;
    const double env = std::exp(-t * 55) * std::min(1.0, t * 2000);
    low += 0.18 * (noise.Next() - low);  // one-pole low-pass
    const double thump = std::sin(2 * M_PI * (150 - 600 * t) * t);
    out[i] = 0.7 * env * (0.65 * thump + 0.9 * low);
  }
  return out;
}

// A light wooden "tock" that rises a little: a quicker, brighter step.
std::vector<double> Tock() {
  std::vector<double> out(std::size_t(kRate * 0.11));
  Noise noise;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / kRate;
    const double env = std::exp(-t * 42) * std::min(1.0, t * 3000);
    const double f = 820 + 900 * t;
    const double tone = std::sin(2 * M_PI * f * t) + 0.35 * std::sin(2 * M_PI * 2.7 * f * t);
    const double click = i < 60 ? noise.Next() * (1 - double(i) / 60.0) : 0;
    out[i] = 0.55 * env * tone + 0.3 * click;
  }
  return out;
}

}  // namespace

QByteArray FootstepWav(int which) {
  return Wav(which == 1 ? Patter() : Tock());
}

}  // namespace art
