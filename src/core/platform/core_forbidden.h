// SPDX-License-Identifier: GPL-3.0-or-later
// Forced into every source file of the core by the build. The core never reads
// a clock and never draws from the C library's random numbers: time comes from
// the Scheduler and chance from GameRandom, so that every race replays from
// its seed on a manual clock.
#pragma once

// The standard headers the core may use come first: some of them name these
// functions themselves, which the poison below would refuse. A standard
// header that fails with "poisoned" in a core file belongs in this list.
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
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

// The C library's clock and random numbers, and the standard library's.
#pragma GCC poison rand srand drand48 time clock clock_gettime gettimeofday timespec_get
#pragma GCC poison random_device system_clock steady_clock high_resolution_clock
