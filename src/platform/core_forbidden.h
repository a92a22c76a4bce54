// Forced into every source file of the core by the build. The core never reads
// a clock and never draws from the C library's random numbers: time comes from
// the Scheduler and chance from GameRandom, so that every race replays from
// its seed on a manual clock.
#pragma once

// The standard headers the core uses come first: some of them name these
// functions themselves, which the poison below would refuse.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#pragma GCC poison rand srand time clock
